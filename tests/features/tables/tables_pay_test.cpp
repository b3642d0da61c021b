#include "features/pos/online_till.h"
#include "floor_plans.h"

#include "features/pos/pos_module.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/services/payment_cart.h"
#include "features/pos/ui/till_hooks.h"
#include "features/tables/services/shop_has_tables_provider.h"
#include "features/tables/ui/table_panel.h"
#include "features/tables/ui/tables_view_screen.h"
#include "utils/date_extensions.h"

#include <QApplication>
#include <QPushButton>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <chrono>

using namespace brelvo;
using namespace std::chrono_literals;

// Named, as a unity batch joins the anonymous namespaces of the area's tests.
namespace tablespay {

const RestaurantTable kT1{.id = "t1", .name = "T1", .x = 400, .y = 400, .width = 110, .height = 80};

CartItem orderLine(const QString& name, double price)
{
    CartItem made{.id = name, .name = name, .basePrice = price, .quantity = 1};
    made.price = made.totalPrice();
    return made;
}

// Two tills of site A on one table; the first sells from the tables view, bound as the app
// binds it, and takes payments into `charged`.
struct TwoTills {
    std::vector<Override> tillOverrides()
    {
        std::vector<Override> overrides;
        posModule.addOverrides(overrides);
        overrides.push_back(test::plansHolding({kT1}));
        overrides.push_back(tillPaymentsProvider.overrideWithValue(TillPayments{
            .startPayment = [this](QWidget*, double balance) -> QCoro::Task<void> {
                charged.append(balance);
                co_return;
            },
            .checkPendingPayment = [](QWidget*, CartPayment) -> QCoro::Task<void> { co_return; },
        }));
        return overrides;
    }

    // T1's order of 12.00, stored by this till.
    Cart seatOrder()
    {
        Cart sale;
        sale.id = QStringLiteral("%1#TABLEORD").arg(clock.nowUtc().toString("yyyyMMddhhmmss"));
        sale.timestamp = toIso8601WithTz(clock.now());
        sale.table = kT1;
        sale.customer = kT1.name;
        sale.items = {orderLine("Fish and chips", 12)};
        return test::runTask(here.cloud().upsertCart(sale, std::nullopt, {}, QStringLiteral("A")));
    }
    // The other till adds a line to the order as the cloud has it.
    void addLineElsewhere(const QString& orderId, double price)
    {
        Cart stored = *test::runTask(there.cloud().fetchCart(orderId));
        stored.items.append(orderLine("Dessert", price));
        test::runTask(there.cloud().upsertCart(stored, std::nullopt, {}, QStringLiteral("A")));
    }
    TablePanel* panel()
    {
        for (TablePanel* shown : window.findChildren<TablePanel*>())
            if (shown->isVisible())
                return shown;
        return nullptr;
    }

    test::TestTable table;
    test::FakeClock clock{QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone("Pacific/Auckland"))};
    QList<double> charged;
    test::OnlineTill here{table, clock, QStringLiteral("u1"), false, tillOverrides()};
    test::OnlineTill there{table, clock, QStringLiteral("u2")};
    QWidget window;
};

TEST(TablesPay, PayChargesWhatTheOrderOwesNowWhenAnotherTillAddedToItSinceTheLastPoll)
{
    for (const bool current : {false, true}) {
        SCOPED_TRACE(current ? "already the current cart" : "not the current cart");
        TwoTills tills;
        const Cart order = tills.seatOrder();
        ProviderContainer& container = *tills.here.container;
        if (current) {
            test::runTask(container.read(cartServiceProvider).resetCurrentCart(order.id));
            ASSERT_TRUE(test::waitUntil([&] {
                const std::optional<Cart> now = currentCartNow(container);
                return now && now->id == order.id;
            }));
        }
        tills.window.resize(1000, 700);
        auto* screen = new TablesViewScreen(container, {}, &tills.window);
        screen->resize(tills.window.size());
        tills.window.show();
        screen->openTable(kT1);
        // The panel has the order as the last poll read it.
        ASSERT_TRUE(test::waitUntil(
            [&] {
                TablePanel* shown = tills.panel();
                return shown && shown->cards().size() == 1 && shown->cards()[0]->title() == "$12.00";
            },
            15s));

        tills.addLineElsewhere(order.id, 5);
        tills.panel()->payButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return !tills.charged.isEmpty(); }, 15s));
        EXPECT_EQ(tills.charged, QList<double>{17});
        const std::optional<Cart> now = currentCartNow(container);
        ASSERT_TRUE(now);
        EXPECT_EQ(now->id, order.id);
        EXPECT_EQ(now->items.size(), 2);
        EXPECT_EQ(container.read(openedFromTablesProvider), std::optional<QString>("t1"));
        delete screen;
    }
}

}  // namespace tablespay
