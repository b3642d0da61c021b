#pragma once

// Where the till shows the line being edited: the drawer beside the cart from a wide window, else
// the side panel's item page, keyed by the line so a different line gets a fresh drawer.

#include "features/pos/model/cart_item.h"

#include <QString>

#include <optional>

namespace brelvo {

// The till's side panel pages, in the order they lie side by side.
enum class SidePanelRoute { cart, item, history, payments };

// Where the line drawer lies: over the product area next to the cart panel, or as the side
// panel's `item` page on a narrow window.
enum class DrawerPresentation { beside, page };

struct TillDrawerView {
    std::optional<DrawerPresentation> presentation;  // none while no line is open
    QString name;                                    // the drawer's, by its line or the product of a new one
    QString key;                                     // the name and where it lies
    std::optional<QString> selectedLine;             // the cart's line marked beside its drawer
    bool operator==(const TillDrawerView&) const = default;
};

// `openLine` is a line of the cart being edited, `newLineProduct` the product of one being made.
TillDrawerView tillDrawerViewOf(const std::optional<CartItem>& openLine, const std::optional<QString>& newLineProduct,
                                bool wide);

// The panel's page for a line that opens, and the page after the window's width changed.
SidePanelRoute routeOpeningLine(bool wide);
SidePanelRoute routeFollowingWidth(SidePanelRoute route, bool wide);

}  // namespace brelvo
