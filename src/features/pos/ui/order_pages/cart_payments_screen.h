#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/pos/model/cart_payment.h"

#include <QWidget>

#include <functional>

namespace brelvo {

// The payments and refunds of the current order, newest first, as a page of a side panel; a
// payment opens its receipt. It follows the current cart, so a payment the terminal completes
// redraws it.
class CartPaymentsScreen : public QWidget {
    Q_OBJECT
public:
    CartPaymentsScreen(ProviderContainer& container, std::function<void()> onBack, QWidget* parent = nullptr);

    // The receipt of one payment of the current cart.
    void openReceipt(const CartPayment& payment);

private:
    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;
};

}  // namespace brelvo
