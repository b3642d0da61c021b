#pragma once

// "Code from an ad": staff type the code a customer brings, or pick a running campaign; the code
// is redeemed in the cloud and put on the current cart. It also shows and removes the code
// already on the sale.

#include "features/pos/model/cart.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace brelvo {

class ProviderContainer;

// Ends when the dialog closes, after the code was applied or removed, or on Cancel. `cart` is
// read once, when the dialog is built.
QCoro::Task<void> showCodeDialog(ProviderContainer& container, QWidget* context, Cart cart);

}  // namespace brelvo
