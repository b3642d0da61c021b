#pragma once

// The side panel's pages as the till and the orders list both keep them: one stacked page per
// `SidePanelRoute`, in route order.

#include "features/pos/model/cart.h"
#include "features/pos/ui/till_hooks.h"

#include <optional>

class QStackedWidget;
class QWidget;

namespace brelvo {

// Puts `page` in the place of `route` (the old page goes); none gives the plain page of that
// route ("No cart selected" for the history). The panel goes on showing `shown`.
void setSidePanelPage(QStackedWidget& panel, SidePanelRoute route, QWidget* page, SidePanelRoute shown);

// Whether the cart still holds the line the editor has open.
bool cartHoldsLine(const std::optional<Cart>& cart, const CartItem& line);

}  // namespace brelvo
