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
    // `viaRelay`: this till reaches the table through its relay, which the test may cut.
    explicit TwoTills(bool viaRelay = false) : here{table, clock, QStringLiteral("u1"), viaRelay, tillOverrides()} {}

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
    void makeCurrent(const Cart& order)
    {
        ProviderContainer& container = *here.container;
        test::runTask(container.read(cartServiceProvider).resetCurrentCart(order.id));
        ASSERT_TRUE(test::waitUntil([&] {
            const std::optional<Cart> now = currentCartNow(container);
            return now && now->id == order.id;
        }));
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
    test::OnlineTill here;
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
        if (current)
            tills.makeCurrent(order);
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

TEST(TablesPay, TheCurrentOrderPaysItsUnsentCopyFirstAndTheDevicesCopyWhileOffline)
{
    struct Case {
        const char* name;
        bool unsentLine;   // this till added a line it has not sent yet; else the cloud is cut
        double charged;
    };
    const Case cases[] = {{"an unsent line of this till's", true, 15}, {"nothing unsent", false, 12}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TwoTills tills(true);
        const Cart order = tills.seatOrder();
        tills.makeCurrent(order);
        tills.addLineElsewhere(order.id, 5);
        tills.here.relay.cut();
        ProviderContainer& container = *tills.here.container;
        if (row.unsentLine) {
            // Added offline; the cloud is back before the queue sends it.
            test::runTask(container.read(cartServiceProvider).addItem(orderLine("Coffee", 3)));
            ASSERT_TRUE(test::waitUntil([&] { return currentCartNow(container)->items.size() == 2; }));
            tills.here.relay.restore();
        }
        auto* screen = new TablesViewScreen(container, {}, &tills.window);
        bool paid = false;
        const auto paying = [](TablesViewScreen* on, Cart cart, bool& done) -> QCoro::Task<void> {
            co_await on->pay(std::move(cart));
            done = true;
        };
        QCoro::Task<void> running = paying(screen, order, paid);
        // The till's read of the cloud gives up on the clock.
        ASSERT_TRUE(test::waitUntil([&] {
            tills.clock.advance(1s);
            return paid;
        }, 30s));
        EXPECT_EQ(tills.charged, QList<double>{row.charged});
        EXPECT_EQ(currentCartNow(container)->totalBalance(), row.charged);
        delete screen;
    }
}

}  // namespace tablespay
