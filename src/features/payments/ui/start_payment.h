#pragma once

// The one way into taking payment: a register that may sell is chosen and opened, then the
// payment page shows.

#include "base/di/provider_container.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// The site's registers that are on, and those switched off but still open, in site order.
QList<Register> registersToSellOn(const std::optional<Site>& site);

// `balance` is the amount due; below zero money goes back and needs the refund right.
QCoro::Task<void> startPayment(QWidget* context, ProviderContainer& container, double balance);

}  // namespace brelvo
