/*
 * Checks the page stack that goInArea() leaves after a jump to a page, which may lie in another
 * area. From the bottom up it holds the site home, the root of the target's area where there is
 * one, and the target, with no page laid twice. The tests make one jump on a router over the app's
 * route table, then compare page names or step back with pop().
 */
#include "routing/app_route_table.h"
#include "routing/area_navigation.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

QStringList stackOf(const Router& router)
{
    QStringList names;
    for (const Page& page : router.pages())
        names << page.state.name;
    return names;
}

struct AreaCase {
    const char* label;
    std::optional<QString> siteHome;
    QString target;
    PathParameters pathParameters;
    QStringList expected;
};

void PrintTo(const AreaCase& c, std::ostream* out)
{
    *out << c.label;
}

class AreaNavigation : public testing::TestWithParam<AreaCase> {};

TEST_P(AreaNavigation, LeavesTheOtherAreasRootAndTheSiteHomeBeneathTheTarget)
{
    const AreaCase& c = GetParam();
    // The router starts on the customer list, so a stack that kept the old page would fail
    // wherever customers is not expected.
    Router router(appRouteTable(), {}, notFoundScreen, QStringLiteral("/customers"));
    goInArea(router, c.siteHome, c.target, c.pathParameters);
    EXPECT_EQ(stackOf(router), c.expected);
}

// For a food-safety site the target home ends as sell on top of foodSafety, since the till is not
// the home there.
INSTANTIATE_TEST_SUITE_P(AreaNavigation, AreaNavigation, testing::Values(
    AreaCase{"till site, a customer", "home", "customer", {{"id", "c1"}}, {"home", "customers", "customer"}},
    AreaCase{"till site, the forms list", "home", "foodSafetyForms", {}, {"home", "foodSafety", "foodSafetyForms"}},
    AreaCase{"till site, the food-safety home", "home", "foodSafety", {}, {"home", "foodSafety"}},
    AreaCase{"food-safety site, the payment page", "foodSafety", "pay", {}, {"foodSafety", "sell", "pay"}},
    AreaCase{"food-safety site, the till", "foodSafety", "home", {}, {"foodSafety", "sell"}},
    AreaCase{"food-safety site, the stock list", "foodSafety", "inventoryStock", {}, {"foodSafety", "inventoryStock"}},
    AreaCase{"food-safety site, its own area", "foodSafety", "foodSafetyEntries", {}, {"foodSafety", "foodSafetyEntries"}},
    AreaCase{"no site home yet", std::nullopt, "foodSafetyForms", {}, {"foodSafety", "foodSafetyForms"}}));

TEST(AreaNavigation, BackFromTheTargetLeadsToTheAreasRootAndThenTheSiteHome)
{
    Router router(appRouteTable(), {}, notFoundScreen);
    goInArea(router, QStringLiteral("foodSafety"), QStringLiteral("pay"));
    router.pop();
    EXPECT_EQ(router.location(), "/sell");
    router.pop();
    EXPECT_EQ(router.location(), "/food-safety");
    // Two pops have taken pay and sell off the three pages, so the site home is the bottom.
    EXPECT_FALSE(router.canPop());
}

}  // namespace
}  // namespace brelvo
