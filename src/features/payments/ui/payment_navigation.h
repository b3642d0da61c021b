#pragma once

// How the payment screens move between pages. The shell provides the real moves (its module
// overrides this); without it they do nothing.

#include "base/di/provider.h"

#include <QWidget>

#include <functional>

namespace brelvo {

struct PaymentNavigation {
    std::function<void(const QWidget* context)> goToPay = [](const QWidget*) {};
    std::function<void(const QWidget* context)> closePaymentPage = [](const QWidget*) {};
};

inline const Provider<PaymentNavigation> paymentNavigationProvider{[](Ref&) { return PaymentNavigation(); }};

}  // namespace brelvo
