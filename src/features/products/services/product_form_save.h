#pragma once

// The product form's Save: the sections' half-typed values committed, every section with a
// problem marked and opened, the fields checked, barcodes already in use refused, the product
// written through the edit controller, and then what belongs to its stock: its stock item, the
// stock items of its sizes and its opening count. The form closes only once all of it is stored;
// when a stock write fails, the form stays open with the failure shown and a second Save writes
// the product again as an update and retries what failed.

#include "base/async/cancellation_token.h"
#include "features/products/services/product_edit_form.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

class ProviderContainer;

// What the form's screen lends the save.
struct ProductSaveHooks {
    // The sizes section commits what is typed in its add boxes; empty when it is not on screen.
    std::function<void()> commitTypedSizes;
    // The ingredients section's own judgement; empty, or none, when it is not on screen.
    std::function<std::optional<bool>()> ingredientsHaveError;
    // A short message for staff, in the order the steps give them.
    std::function<void(const QString&)> say;
};

enum class ProductSaveOutcome {
    stopped,  // nothing written: a field, a barcode or the product write refused it
    partly,   // the product is written, a stock write failed: the form stays open
    saved,    // everything is stored: the form closes
};

// Runs one save of `form`; a second call while one runs does nothing. Stops quietly once `alive`
// is cancelled (the screen went).
QCoro::Task<ProductSaveOutcome> saveProductForm(ProviderContainer& container, std::shared_ptr<ProductEditForm> form,
                                                ProductSaveHooks hooks, CancellationToken alive);

// The first barcode problem of the sizes: the same code on two sizes, or a code another product
// or stock item carries; none when there is none.
QCoro::Task<std::optional<QString>> sizeBarcodeProblem(ProviderContainer& container, Product loaded,
                                                       QList<ProductVariant> sizes);
// The same test, for the product's own barcode, of a product sold without sizes.
QCoro::Task<std::optional<QString>> ownBarcodeProblem(ProviderContainer& container, Product loaded,
                                                      QList<ProductVariant> sizes, QString barcode);

}  // namespace brelvo
