#pragma once

// The parts of the cart panel that other screens of the till build, standing in until they
// land: each shows what it is, or takes no space, and changes nothing.

#include "features/pos/model/cart.h"

#include <QLabel>
#include <QToolButton>
#include <QWidget>

namespace brelvo {

// The channel, status and pickup, delivery or table details of an order; nothing for now.
class OrderFulfilmentCard : public QWidget {
    Q_OBJECT
public:
    explicit OrderFulfilmentCard(QWidget* parent = nullptr);
};

// The table control and the actions menu of the header, disabled until they land.
QToolButton* cartTableControlStandIn();
QToolButton* cartActionsMenuStandIn();

// The totals, payments and buttons below the lines.
QWidget* cartFooterStandIn();

}  // namespace brelvo
