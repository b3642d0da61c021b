#pragma once

// The catalogue's writes that touch many products or create one: quick add, filing under a
// category, listing online, deleting, and sharing every shop-private product with the account's
// shops. Each works one product after another through the product repository and stops at the
// first failure; the lists are read again afterwards, after a failure too. The screens learn
// only whether it is busy and, from each call, how many products were done.

#include "base/di/notifier_provider.h"
#include "features/products/model/product.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

namespace brelvo {

struct CatalogueControllerState {
    enum class Kind { idle, busy, failed };
    Kind kind = Kind::idle;
    std::exception_ptr error;  // with `failed` only

    bool isBusy() const { return kind == Kind::busy; }
    bool isFailed() const { return kind == Kind::failed; }
};

class ProductsCatalogController : public Notifier<CatalogueControllerState> {
public:
    using Write = std::function<QCoro::Task<void>(Product)>;

    // The new product, or none when it could not be stored (the state holds why).
    QCoro::Task<std::optional<Product>> quickAdd(QString categoryId, QString name, QString priceText);
    QCoro::Task<int> setCategory(QList<Product> products, QString categoryId);
    // A product sold in sizes is never listed online: those are passed over, not written and not
    // counted.
    QCoro::Task<int> setVisibleOnline(QList<Product> products);
    QCoro::Task<int> deleteAll(QList<Product> products);
    // One cloud transaction per product; 0 without touching the state in a one-shop account.
    QCoro::Task<int> shareAllPrivateProducts();
    // The site's products that no other shop carries and that are of no special kind; a failed
    // read of the list passes on.
    QCoro::Task<QList<Product>> privateProducts();

protected:
    CatalogueControllerState build(Ref& ref) override;

private:
    QCoro::Task<int> writeEach(QList<Product> products, Write write);
    void refreshLists();

    ProviderContainer* m_container = nullptr;
};

inline const NotifierProvider<ProductsCatalogController> productsCatalogControllerProvider{AutoDispose};

// The price a quick add stores: the trimmed text with "," read as "."; none when it is no number.
std::optional<double> quickAddPrice(const QString& text);

}  // namespace brelvo
