#include "features/tables/services/table_flow.h"

#include "base/di/provider_container.h"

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
    const Case cases[] = {
        {"paid at its own table", "5", true, {"tableView"}, QString("5")},
        {"sent from its own table", "5", false, {"tableView"}, std::nullopt},
        {"moved to table 6, then paid", "6", true, {}, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QStringList went;
        RestaurantTable five;
        five.id = "5";
        five.name = "5";
        Register till{.id = "r1", .name = "Front"};
        ProviderContainer container({
            floorTablesProvider.overrideWithValue(QList<RestaurantTable>{five}),
            registerOrNullProvider.overrideWithValue(std::optional<Register>(till)),
            tablesNavigationProvider.overrideWithValue(
                TablesNavigation{.goInArea = [&went](const QString& name) { went.append(name); }}),
        });
        container.read(openedFromTablesProvider.notifier()).set(QString("5"));
        Cart cart;
        cart.table = RestaurantTable{.id = row.cartTable, .name = row.cartTable};

        afterSaleFinished(container, cart, row.paid);
        EXPECT_EQ(went, row.went);
        EXPECT_EQ(container.read(reopenTableProvider), row.reopen);
        EXPECT_FALSE(container.read(openedFromTablesProvider).has_value());
    }
}

}  // namespace
