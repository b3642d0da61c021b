/*
 * Decides from the window's width and the open line where the line drawer lies and which side
 * panel page fits. The functions keep no state, so callers ask again when the width or the line
 * changes.
 */
#include "features/pos/services/till_drawer_view.h"

namespace brelvo {

TillDrawerView tillDrawerViewOf(const std::optional<CartItem>& openLine, const std::optional<QString>& newLineProduct,
                                bool wide)
{
    if (!openLine && !newLineProduct)
        return {};
    const DrawerPresentation presentation = wide ? DrawerPresentation::beside : DrawerPresentation::page;
    // An existing line wins over a new product. A line with id "7" on a wide window gives the name
    // "line-7" and the key "line-7/beside", so a width change alters the key alone.
    const QString name = QStringLiteral("line-") + (openLine ? openLine->id.value_or(QString()) : *newLineProduct);
    return {
        .presentation = presentation,
        .name = name,
        .key = name + (wide ? QStringLiteral("/beside") : QStringLiteral("/page")),
        .selectedLine = wide && openLine ? openLine->id : std::nullopt,
    };
}

SidePanelRoute routeOpeningLine(bool wide)
{
    return wide ? SidePanelRoute::cart : SidePanelRoute::item;
}

SidePanelRoute routeFollowingWidth(SidePanelRoute route, bool wide)
{
    if (wide && route == SidePanelRoute::item)
        return SidePanelRoute::cart;
    // History and payments match neither case and stay open at both widths.
    if (!wide && route == SidePanelRoute::cart)
        return SidePanelRoute::item;
    return route;
}

}  // namespace brelvo
