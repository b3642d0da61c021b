/*
 * Checks when a finished sale leads back to the tables, which table's panel then reopens, and when
 * the menu offers the tables at all. The decision is tested first as a plain function of four
 * inputs. It is then tested through the providers, where the navigation is replaced by a list that
 * records each move.
 */
#include "features/tables/services/table_flow.h"

#include "base/di/provider_container.h"
#include "layout/app_menu_contents.h"
#include "layout/app_menu_providers.h"

#include "floor_plans.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

TEST(TableFlow, ReturnsToTablesWhenTheRegisterWorksFromThemOrTheCartWasOpenedThereForItsTable)
{
    struct Case {
        const char* name;
        std::optional<QString> tableId;
        std::optional<QString> openedFrom;
        bool shopHasTables;
        bool opensOnTables;
        bool back;
    };
    // The rows follow the order of the rules. Without tables nothing leads back, even for a
    // register that opens on them. Such a register otherwise goes back whatever the cart holds.
    // For other registers the cart must still be on the table it was opened from.
    const Case cases[] = {
        {"no tables, whatever the register", "5", "5", false, true, false},
        {"register on tables, cart without a table", std::nullopt, std::nullopt, true, true, true},
        {"opened from its own table", "5", "5", true, false, true},
        {"moved to another table", "6", "5", true, false, false},
        {"not opened from the tables", "5", std::nullopt, true, false, false},
    };
    for (const Case& row : cases)
        EXPECT_EQ(returnsToTables(row.tableId, row.openedFrom, row.shopHasTables, row.opensOnTables), row.back)
            << row.name;
}

TEST(TableFlow, AfterASaleTheOpenedFromTableIsForgottenAndAPaidOneReopensItsPanel)
{
    struct Case {
        const char* name;
        QString cartTable;
        bool paid;
        QStringList went;
        std::optional<QString> reopen;
    };
    // Payment decides only whether the panel reopens: an order that was sent but not paid goes
    // back without it. A cart moved to table 6 does neither, yet the opened-from table is still
    // cleared.
    const Case cases[] = {
        {"paid at its own table", "5", true, {"tableView"}, QString("5")},
        {"sent from its own table", "5", false, {"tableView"}, std::nullopt},
        {"moved to table 6, then paid", "6", true, {}, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The navigation override holds a reference to this list, so it is declared before the
        // container and outlives it.
        QStringList went;
        RestaurantTable five;
        five.id = "5";
        five.name = "5";
        Register till{.id = "r1", .name = "Front"};
        // The plan holding table 5 makes the shop one with tables. Without it none of the rows
        // would lead back.
        ProviderContainer container({
            test::plansHolding({five}),
            registerOrNullProvider.overrideWithValue(std::optional<Register>(till)),
            tablesNavigationProvider.overrideWithValue(
                TablesNavigation{.goInArea = [&went](const QString& name) { went.append(name); }}),
        });
        // Stands for opening table 5 from the tables, and has to be set before the sale finishes.
        container.read(openedFromTablesProvider.notifier()).set(QString("5"));
        Cart cart;
        cart.table = RestaurantTable{.id = row.cartTable, .name = row.cartTable};

        afterSaleFinished(container, cart, row.paid);
        EXPECT_EQ(went, row.went);
        EXPECT_EQ(container.read(reopenTableProvider), row.reopen);
        EXPECT_FALSE(container.read(openedFromTablesProvider).has_value());
    }
}

TEST(ShopHasTables, OnlyAPlanHoldingATableBringsTheTablesEntry)
{
    // Looks through the groups the menu really builds, so the test covers the entry itself as well
    // as the provider behind it.
    const auto menuLists = [](ProviderContainer& container, const QString& label) {
        for (const MenuGroup& group : menuGroups(container.read(menuInputsProvider)))
            for (const MenuItem& item : group.items)
                if (item.label == label)
                    return true;
        return false;
    };
    // A plan with a shape and a label but no table, which is not enough for the menu entry.
    Layout drawn{.id = "p1", .name = "Patio"};
    drawn.objects = {LayoutObject{.id = "o1", .name = "Bar"}};
    drawn.labels = {LayoutLabel{.id = "l1", .text = "Garden"}};
    Layout seated = drawn;
    seated.id = "p2";
    seated.tables = {RestaurantTable{.id = "t1", .name = "1"}};

    ProviderContainer shapesOnly({layoutsListProvider.overrideWithValue(LayoutsSnapshot{.layouts = {drawn}})});
    EXPECT_FALSE(shapesOnly.read(shopHasTablesProvider));
    EXPECT_FALSE(menuLists(shapesOnly, "Tables"));

    // One plan with a table is enough, even when it comes after one that has none.
    ProviderContainer withATable({layoutsListProvider.overrideWithValue(LayoutsSnapshot{.layouts = {drawn, seated}})});
    EXPECT_TRUE(withATable.read(shopHasTablesProvider));
    EXPECT_TRUE(menuLists(withATable, "Tables"));
}

}  // namespace
