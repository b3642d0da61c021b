/*
 * Checks the pure functions that decide where the till shows an open cart line: beside the cart in
 * a wide window, or on a page of its own in a narrow one. Both tests are tables of input and
 * expected result.
 */
#include "features/pos/services/till_drawer_view.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

TEST(TillDrawerView, TheDrawerFollowsTheLineAndTheWindowsWidth)
{
    const CartItem flatWhite{.id = QStringLiteral("l1"), .name = QStringLiteral("Flat white")};
    struct Case {
        const char* name;
        std::optional<CartItem> line;
        std::optional<QString> product;
        bool wide;
        TillDrawerView view;
    };
    // The first key stays the same across widths, while the second adds the presentation and so
    // changes with it. The last value, a line id, is set only for an existing line shown beside
    // the cart; a new line goes by its product id.
    const Case cases[] = {
        {"nothing open", std::nullopt, std::nullopt, true, {}},
        {"a line, wide", flatWhite, std::nullopt, true, {DrawerPresentation::beside, "line-l1", "line-l1/beside", "l1"}},
        {"a line, narrow", flatWhite, std::nullopt, false, {DrawerPresentation::page, "line-l1", "line-l1/page", std::nullopt}},
        {"a new line, wide", std::nullopt, "p9", true, {DrawerPresentation::beside, "line-p9", "line-p9/beside", std::nullopt}},
        {"a new line, narrow", std::nullopt, "p9", false, {DrawerPresentation::page, "line-p9", "line-p9/page", std::nullopt}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tillDrawerViewOf(c.line, c.product, c.wide), c.view) << c.name;
}

TEST(TillDrawerView, ThePanelsPageFollowsTheWidthOnlyBetweenTheCartAndTheLine)
{
    struct Case {
        SidePanelRoute route;
        bool wide;
        SidePanelRoute after;
    };
    // Only cart and item give way to each other as the width changes; history and payments stay
    // open.
    const Case cases[] = {
        {SidePanelRoute::item, true, SidePanelRoute::cart},     {SidePanelRoute::cart, false, SidePanelRoute::item},
        {SidePanelRoute::cart, true, SidePanelRoute::cart},     {SidePanelRoute::item, false, SidePanelRoute::item},
        {SidePanelRoute::history, false, SidePanelRoute::history}, {SidePanelRoute::payments, true, SidePanelRoute::payments},
    };
    for (const Case& c : cases)
        EXPECT_EQ(routeFollowingWidth(c.route, c.wide), c.after) << int(c.route) << c.wide;
    EXPECT_EQ(routeOpeningLine(true), SidePanelRoute::cart);
    EXPECT_EQ(routeOpeningLine(false), SidePanelRoute::item);
}

}  // namespace
