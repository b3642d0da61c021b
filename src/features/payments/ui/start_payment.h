#pragma once

// The one way into taking payment: a register that may sell is chosen and opened, then the
// payment page shows.

#include "base/di/provider_container.h"
#include "features/pos/ui/till_hooks.h"

#include <QWidget>

#include <QCoro/QCoroTask>

namespace brelvo {

// `balance` is the amount due; below zero money goes back and needs the refund right.
QCoro::Task<void> startPayment(QWidget* context, ProviderContainer& container, double balance);

// How the till takes a payment and re-checks a card payment here (`tillPaymentsProvider`).
TillPayments tillPaymentsOf(ProviderContainer& container);

}  // namespace brelvo
