#pragma once

// The current cart as the payment screens read it, through the cart service's providers.

#include "base/di/provider_consumer.h"
#include "base/di/provider_container.h"
#include "features/pos/model/cart.h"
#include "features/pos/model/split_payment.h"
#include "features/products/model/product_type.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

// Whether a line of the cart is that kind of product.
bool cartSells(const Cart& cart, ProductType type);
// A line of the payment screens' trace in the debug log.
void logPaymentLine(ProviderContainer& container, const QString& line);

// The cart as last read from the local store; none while it loads.
std::optional<Cart> currentCartNow(ProviderContainer& container);
// Waits for the first read when it has not arrived yet.
QCoro::Task<std::optional<Cart>> currentCartLoaded(ProviderContainer& container);
double cartBalanceNow(ProviderContainer& container);
double cartBalancePaymentNow(ProviderContainer& container);
std::optional<SplitPayment> splitPaymentNow(ProviderContainer& container);
bool keepOrderOpenNow(ProviderContainer& container);
void setKeepOrderOpen(ProviderContainer& container, bool keep);
void setCartScreenLocked(ProviderContainer& container, bool locked);
void startSplitByPeople(ProviderContainer& container, const Cart& cart, int people);
void startSplitByItems(ProviderContainer& container, const QString& cartId);
void dropSplit(ProviderContainer& container);
void clearSplitSelection(ProviderContainer& container);
QCoro::Task<void> startNewCart(ProviderContainer& container);
void notifyPaymentStarted(ProviderContainer& container, const QString& cartId, double amount);

// Calls `changed` whenever the current cart, its balance, the split or the keep-open flag change.
void watchPaymentState(ProviderConsumer& consumer, std::function<void()> changed);

}  // namespace brelvo
