/*
 * Swaps one page of the stacked side panel without moving the others, and matches an open line to
 * its cart by id.
 */
#include "features/pos/ui/side_panel_pages.h"

#include "common_widgets/scrolling_side_panel.h"

#include <QLabel>
#include <QStackedWidget>

#include <algorithm>

namespace brelvo {

void setSidePanelPage(QStackedWidget& panel, SidePanelRoute route, QWidget* page, SidePanelRoute shown)
{
    if (!page) {
        if (route == SidePanelRoute::history) {
            auto* none = new QLabel(QStringLiteral("No cart selected"));
            none->setAlignment(Qt::AlignCenter);
            page = new ScrollingSidePanel({{nullptr, 1}, {none, 0}, {nullptr, 1}});
        } else {
            page = new QWidget;
        }
    }
    const int index = static_cast<int>(route);
    QWidget* old = panel.widget(index);
    // The new page pushes the old one up by one: for `item` it takes index 1 and the old page sits
    // at 2 until it is removed, which brings the later pages back to their route's index.
    panel.insertWidget(index, page);
    if (old) {
        panel.removeWidget(old);
        // Removal from the stack does not delete the page; deferring the deletion lets a handler
        // of that page finish first.
        old->deleteLater();
    }
    panel.setCurrentIndex(static_cast<int>(shown));
}

bool cartHoldsLine(const std::optional<Cart>& cart, const CartItem& line)
{
    return cart && std::any_of(cart->items.begin(), cart->items.end(),
                               [&line](const CartItem& item) { return item.id == line.id; });
}

}  // namespace brelvo
