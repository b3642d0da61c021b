#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace brelvo {

class Clock;

// The head of the order's side pages: the back arrow "Back to cart", the title and, when there is
// one, the order id to copy.
QWidget* orderSidePageHeader(const QString& title, const QString& orderId, std::function<void()> onBack, Clock& clock);

QWidget* orderSidePageDivider();

}  // namespace brelvo
