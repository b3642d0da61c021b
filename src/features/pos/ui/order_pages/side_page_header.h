#pragma once

#include "common_widgets/pos_icon.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace brelvo {

class Clock;

// The head of the order's side pages: the back arrow "Back to cart", the title and, when there is
// one, the order id to copy.
QWidget* orderSidePageHeader(const QString& title, const QString& orderId, std::function<void()> onBack, Clock& clock);

QWidget* orderSidePageDivider();

// What a page shows when it has nothing: a large muted icon over the text, with 64 of space above
// and below.
QWidget* orderSidePageEmpty(PosIcon icon, const QString& text, const QString& objectName);

}  // namespace brelvo
