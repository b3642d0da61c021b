#pragma once

// What the till's bar shows and does that belongs to features above the catalogue. The shell
// fills the hooks when it builds the bar (layout/till_app_bar.cpp): the current order's line
// count and what opening the day's orders or a new order changes (the till's), and the register
// choice (the settings screens'). Each left empty does nothing.

#include "base/di/provider.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

namespace brelvo {

struct HomeAppBarHooks {
    const Provider<int>* orderLinesCount = nullptr;  // none: the cart icon shows no count
    // Called before the bar goes to the day's orders, and to a new order.
    std::function<void()> onOpenOrders;
    std::function<void()> onNewOrder;
    // Offers the registers this device may sell as.
    std::function<QCoro::Task<void>(QWidget* context)> pickRegister;
};

}  // namespace brelvo
