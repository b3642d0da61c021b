#pragma once

// The screen of the routes "products/add" and "products/:id/edit": a blank new product at once,
// or the stored product of that id once it loads ("Product not found" when there is none).

#include "base/di/provider_consumer.h"
#include "features/products/model/product.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace brelvo {

class ProductEditFormView;

class ProductEditScreen : public QWidget {
    Q_OBJECT
public:
    using Leading = std::function<QWidget*(QWidget* screen)>;

    ProductEditScreen(ProviderContainer& container, std::optional<QString> productId, Leading leading = {},
                      QWidget* parent = nullptr);

    // The form once it is shown; none while the product loads, fails or is not found.
    ProductEditFormView* form() const;
    // Whether Back may leave now; a changed form asks first, and leaves itself on "Discard".
    bool mayClose() const;

private:
    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
};

}  // namespace brelvo
