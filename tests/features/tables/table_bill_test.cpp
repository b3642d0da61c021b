/*
 * Checks how a table's orders are picked, sorted, totalled and worded, first on plain lists of
 * carts and then through the live providers. The small builders make carts whose status, source
 * and payments decide whether they count as owed, waiting or settled. One group of tests looks at
 * the bill of a single table, another at the statuses of all tables at once. The fixture at the
 * end swaps in a fake clock and a stored list, so that the range of days each view asks for can be
 * watched as midnight passes.
 */
#include "fake_clock.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/carts_list_providers.h"
#include "features/pos/services/table_bill_providers.h"
#include "features/tables/model/table_bill.h"
#include "utils/date_extensions.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

using namespace brelvo;

namespace {

RestaurantTable table(const QString& id)
{
    RestaurantTable made;
    made.id = id;
    made.name = id.toUpper();
    return made;
}

// An order at `tableId` of one line of `price`, started at `at`.
Cart order(const QString& id, const QString& tableId, double price, const QString& at = "2026-03-01T09:00:00.000+13:00")
{
    Cart made;
    made.id = id;
    made.timestamp = at;
    made.table = table(tableId);
    CartItem line{.id = id + "-1", .name = id, .basePrice = price, .quantity = 1};
    // The line's price comes from its own total, so this has to follow the base price and
    // quantity.
    line.price = line.totalPrice();
    made.items = {line};
    return made;
}

// Settles the cart with one payment of exactly what is due, replacing earlier payments. The cart
// is taken by value, so the caller's stays unpaid. The payment type matters: only an online one
// can put the order among those paid online.
Cart paid(Cart cart, PaymentType type)
{
    cart.payments = {CartPayment{.timestamp = cart.timestamp, .type = type, .amount = cart.totalDue()}};
    return cart;
}

// Keeps the order of the carts, so comparing the result checks the sorting as well as the
// selection.
QStringList ids(const QList<Cart>& carts)
{
    QStringList found;
    for (const Cart& cart : carts)
        found.append(cart.id);
    return found;
}

TEST(TableBill, KeepsTheTablesOpenOrdersOldestFirstByTheirInstant)
{
    // This cart still owes 3, so it is its status alone that keeps it off the bill.
    Cart rejected = order("rejected", "t1", 3);
    rejected.status = OrderStatus::rejected;
    Cart cancelled = order("cancelled", "t1", 3);
    cancelled.status = OrderStatus::cancelled;
    Cart waiting = order("waiting", "t1", 3);
    // Online and only submitted means the order still waits to be accepted, so it is not on the
    // bill yet.
    waiting.source = OrderSource::online;
    waiting.status = OrderStatus::submitted;
    Cart refunded = paid(order("refunded", "t1", 3), PaymentType::cash);
    refunded.refundedAmount = 3;
    Cart empty = order("empty", "t1", 3);
    empty.items.clear();
    // Paid 5 on a price of 3, the balance is 2 the other way. Its 07:00 start makes it the oldest
    // order on the table.
    Cart overpaid = order("overpaid", "t1", 3, "2026-03-01T07:00:00.000+13:00");
    overpaid.payments = {CartPayment{.timestamp = overpaid.timestamp, .type = PaymentType::cash, .amount = 5}};
    const QList<Cart> carts{
        order("late", "t1", 12.5, "2026-03-01T10:00:00.000+13:00"),
        // 09:30 at +12:00 is 10:30 at +13:00: after "late", though its text sorts first.
        order("later", "t1", 2, "2026-03-01T09:30:00.000+12:00"),
        paid(order("cash", "t1", 4), PaymentType::cash),
        order("elsewhere", "t2", 9),
        rejected, cancelled, waiting, refunded, empty, overpaid,
        order("early", "t1", 1, "2026-03-01T08:00:00.000+13:00"),
    };
    // The starting times come out as 07:00, 08:00, 10:00 and 10:30 at +13:00, although the list
    // holds them in another order.
    const TableBill bill = TableBill::from(carts, "t1");
    // Owed either way counts; settled, closed, waiting and empty carts do not.
    EXPECT_EQ(ids(bill.orders), (QStringList{"overpaid", "early", "late", "later"}));
    EXPECT_TRUE(bill.paidOnline.isEmpty());
    EXPECT_EQ(ids(bill.besides("late")), (QStringList{"overpaid", "early", "later"}));
    // The tab is the oldest order here, even though that one is overpaid rather than unpaid.
    EXPECT_EQ(bill.tab()->id, QString("overpaid"));
}

TEST(TableBill, ListsOrdersPaidOnlineOnlyBesideOpenOnesAndTheTabIsNeverAnOnlineOrder)
{
    const Cart unpaid = order("unpaid", "t1", 6, "2026-03-01T09:00:00.000+13:00");
    const Cart online = paid(order("online", "t1", 8), PaymentType::online);
    // The paid order appears only because an unpaid one keeps the table open. On its own, as in
    // the next two checks, it leaves the bill empty.
    EXPECT_EQ(ids(TableBill::from({online, unpaid}, "t1").paidOnline), QStringList{"online"});
    EXPECT_TRUE(TableBill::from({online}, "t1").isEmpty());
    EXPECT_TRUE(TableBill::from({online}, "t1").paidOnline.isEmpty());

    // An accepted online order is owed like an order taken at the till, but it cannot serve as the
    // tab.
    Cart accepted = order("accepted", "t1", 5, "2026-03-01T08:00:00.000+13:00");
    accepted.source = OrderSource::online;
    accepted.status = OrderStatus::accepted;
    EXPECT_EQ(ids(TableBill::from({accepted}, "t1").orders), QStringList{"accepted"});
    EXPECT_FALSE(TableBill::from({accepted}, "t1").tab().has_value());
    // The accepted order started at 08:00, an hour before the unpaid one, and is still passed
    // over.
    EXPECT_EQ(TableBill::from({accepted, unpaid}, "t1").tab()->id, QString("unpaid"));
}

TEST(TablePanelText, AgesReadInMinutesThenHoursAndCardsListAtMostSixLines)
{
    // Negative ages, as when an order's time is ahead of the clock, read as zero. Whole hours drop
    // the minutes, and 150 splits into 2 hours and 30 minutes.
    const std::pair<qint64, const char*> ages[] = {
        {-3, "0 min"}, {0, "0 min"}, {59, "59 min"}, {60, "1 h"}, {61, "1 h 1 min"}, {150, "2 h 30 min"}};
    for (const auto& [minutes, text] : ages)
        EXPECT_EQ(tableMinutes(minutes), text) << minutes;

    // The first item has quantity 2 and the second 0.25, so one card shows a whole count, a
    // fraction with three decimals, and single items without a count.
    const auto cartOf = [](int lines) {
        Cart cart;
        for (int i = 1; i <= lines; ++i)
            cart.items.append(CartItem{.name = QString("Item %1").arg(i), .quantity = i == 1 ? 2.0 : i == 2 ? 0.25 : 1.0});
        return cart;
    };
    const QTimeZone auckland("Pacific/Auckland");
    const QDateTime now(QDate(2026, 3, 1), QTime(13, 25), auckland);
    // The default locale belongs to the whole process. It is kept here and put back after the
    // header checks, or later tests would run with the New Zealand one.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::NewZealand));
    // Held in UTC this is 23:05 on 28 February, yet the header has to show 12:05 PM. From there to
    // 13:25 is 80 minutes, or 1 h 20 min.
    const TableStatus two{.owed = 12, .openOrders = 2, .oldestOrder = QDateTime(QDate(2026, 3, 1), QTime(12, 5), auckland).toUTC()};
    // Thirty seconds before 13:25 is 13:24:30, so the clock time reads 1:24 PM while the age is
    // still 0 minutes.
    const TableStatus one{.owed = 4, .openOrders = 1, .oldestOrder = now.addSecs(-30)};
    // With no open order counted, a waiting online order alone still leaves the header at "Free".
    const TableStatus waiting{.waitingOnline = 1};
    EXPECT_EQ(tableHeaderLine(false, &two, now), "2 orders, since 12:05 PM (1 h 20 min)");
    EXPECT_EQ(tableHeaderLine(false, &one, now), "1 order, since 1:24 PM (0 min)");
    EXPECT_EQ(tableHeaderLine(false, &waiting, now), "Free");
    EXPECT_EQ(tableHeaderLine(false, nullptr, now), "Free");
    // The first argument wins over a status that is already there.
    EXPECT_EQ(tableHeaderLine(true, &two, now), "Checking orders");
    QLocale::setDefault(before);

    EXPECT_EQ(orderCardLines(cartOf(0)), QStringList{"Nothing ordered yet"});
    EXPECT_EQ(orderCardLines(cartOf(6)),
              (QStringList{"2 x Item 1", "0.250 x Item 2", "Item 3", "Item 4", "Item 5", "Item 6"}));
    // Six lines fit in full. With eight, five are listed and the sixth line counts the other
    // three, so the card never grows past six.
    EXPECT_EQ(orderCardLines(cartOf(8)),
              (QStringList{"2 x Item 1", "0.250 x Item 2", "Item 3", "Item 4", "Item 5", "and 3 more"}));
}

TEST(TodaysOrders, TheCurrentCartStandsInForItsStoredCopyOrJoinsTheListWithLines)
{
    const Cart stored = order("a", "t1", 5);
    // The copy keeps the id "a" but gets a second line. Whole carts are compared below, since
    // their ids could not tell the stored copy from the current one.
    Cart current = stored;
    current.items.append(current.items.first());
    Cart fresh = order("b", "t1", 3);
    Cart empty = order("c", "t1", 0);
    empty.items.clear();
    struct Case {
        const char* name;
        std::optional<Cart> current;
        QList<Cart> expected;
    };
    const Case cases[] = {
        {"none", std::nullopt, {stored}},
        {"in place of its copy", current, {current}},
        {"appended", fresh, {stored, fresh}},
        {"empty, left out", empty, {stored}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(withCurrentCart({stored}, row.current), row.expected);
    }
}

TEST(TableStatuses, EachTableOwesItsUnpaidCartsAndCountsItsWaitingOnlineOrders)
{
    Cart waiting = order("waiting", "t3", 7, "2026-03-01T08:30:00.000+13:00");
    waiting.source = OrderSource::online;
    waiting.status = OrderStatus::submitted;
    Cart rejected = order("rejected", "t5", 3);
    rejected.status = OrderStatus::rejected;
    Cart overpaid = order("overpaid", "t6", 3);
    overpaid.payments = {CartPayment{.timestamp = overpaid.timestamp, .type = PaymentType::cash, .amount = 5}};
    // Paying 2.996 of 3 leaves 0.004, less than half a cent, which counts as settled.
    Cart nearlyPaid = order("nearly", "t6", 3);
    nearlyPaid.payments = {CartPayment{.timestamp = overpaid.timestamp, .type = PaymentType::cash, .amount = 2.996}};
    Cart refunded = paid(order("refunded", "t5", 3), PaymentType::cash);
    refunded.refundedAmount = 3;
    Cart empty = order("empty", "t5", 3);
    empty.items.clear();
    const QList<Cart> carts{
        order("a", "t1", 12.5, "2026-03-01T10:00:00.000+13:00"),
        paid(order("cash", "t1", 4), PaymentType::cash),
        order("b", "t2", 0.1, "2026-03-01T09:15:00.000+13:00"),
        order("c", "t2", 0.2, "2026-03-01T09:05:00.000+13:00"),
        waiting,
        paid(order("online", "t4", 8), PaymentType::online),
        rejected, overpaid, nearlyPaid, refunded, empty,
    };
    const TableStatuses statuses = tableStatuses(carts);
    // Table t4 has only an order paid online, t5 only rejected, refunded and empty ones, and t6 an
    // overpaid and a nearly paid one. None of them gets a status, although the bill of a single
    // table does keep an overpaid order.
    EXPECT_EQ(statuses.tableIds, (QStringList{"t1", "t2", "t3"}));
    // Expected times go through the same parsing as the carts' own timestamps, so equal stamps
    // give equal values.
    const auto at = [](const char* stamp) {
        Cart stamped;
        stamped.timestamp = stamp;
        return orderTimeOf(stamped);
    };
    EXPECT_EQ(*statuses.find("t1"), (TableStatus{.owed = 12.5, .openOrders = 1, .oldestOrder = at("2026-03-01T10:00:00.000+13:00")}));
    // In doubles 0.1 + 0.2 is slightly more than 0.3, so the sum has to be rounded or compared
    // with a tolerance. The oldest order is the 09:05 one, though it comes second in the list.
    EXPECT_EQ(*statuses.find("t2"), (TableStatus{.owed = 0.3, .openOrders = 2, .oldestOrder = at("2026-03-01T09:05:00.000+13:00")}));
    // The waiting order counts as open and sets the oldest time, but its 7 is not part of what is
    // owed.
    EXPECT_EQ(*statuses.find("t3"),
              (TableStatus{.openOrders = 1, .waitingOnline = 1, .oldestOrder = at("2026-03-01T08:30:00.000+13:00")}));
    EXPECT_EQ(statuses.find("t4"), nullptr);
}

// Today's orders of site s1 on a fake clock in Auckland, from a stored list the test changes and
// then polls, as the orders list does every 10 seconds.
class TablesOverMidnight : public testing::Test {
protected:
    TablesOverMidnight()
    {
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        // The clock is a member of the fixture, so the shared pointer handed out gets a deleter
        // that does nothing.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            cartProvider.overrideWithValue(std::optional<Cart>()),
            todaysOrdersProvider.overrideWith(&tillTodaysOrders),
            cartsListStreamProvider.overrideWith([this](Ref&, const OrdersRange& range) -> CartListStream {
                // Each subscription sends the matching carts at once and again on each poll. It
                // keeps the range it was opened with, and both ends of that range count as inside.
                return [this, range](CartListListener listener) {
                    auto live = std::make_shared<std::function<void()>>([this, range, listener] {
                        QList<Cart> within;
                        for (const Cart& cart : stored)
                            if (const auto time = orderTimeOf(cart); time && range.from <= *time && *time <= range.to)
                                within.append(cart);
                        listener.onData(within);
                    });
                    // The list holds only a weak pointer. The subscriber owns the callback through
                    // the returned handle, so dropping the handle stops its updates.
                    polls.append(live);
                    (*live)();
                    return std::shared_ptr<void>(live);
                };
            }),
        });
        container->read(currentSiteIdProvider.notifier()).set(QString("s1"));
    }
    void poll()
    {
        for (const std::weak_ptr<std::function<void()>>& each : polls)
            if (const auto live = each.lock())
                (*live)();
    }
    static QString at(int day, int hour, int minute)
    {
        return toIso8601WithTz(QDateTime(QDate(2026, 3, day), QTime(hour, minute), QTimeZone("Pacific/Auckland")));
    }
    // An unloaded list gives a marker text, so it cannot pass for a day without orders.
    QStringList today()
    {
        const AsyncValue<QList<Cart>> orders = container->read(todaysOrdersProvider);
        return orders.hasValue() ? ids(orders.value()) : QStringList{"(not loaded)"};
    }

    // Members are destroyed in reverse order. The container comes last, so it goes first, while
    // the clock and the lists its overrides reach through the fixture still exist.
    test::FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(23, 0), QTimeZone("Pacific/Auckland"))};
    QList<Cart> stored;
    QList<std::weak_ptr<std::function<void()>>> polls;
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(TablesOverMidnight, AnOrderLeftUnpaidLastNightKeepsItsTableAndANewDaysOrderJoinsARunningView)
{
    // At 00:10 on the 14th the unpaid order of 23:30 the evening before stays. The one paid that
    // evening drops out, and so does the one from the 12th, though it is still unpaid.
    stored = {order("unpaid", "t1", 20, at(13, 23, 30)), paid(order("paid", "t2", 9, at(13, 22, 0)), PaymentType::cash),
              order("old", "t3", 5, at(12, 21, 0))};
    clock.setNow(QDateTime(QDate(2026, 3, 14), QTime(0, 10), QTimeZone("Pacific/Auckland")));
    {
        // This subscription ends with the block, before the clock is set to 23:00 for the second
        // part.
        const ProviderSubscription view = container->listen(tableStatusesProvider, [](const TableStatuses&) {});
        EXPECT_EQ(today(), QStringList{"unpaid"});
        EXPECT_EQ(container->read(tableStatusesProvider).tableIds, QStringList{"t1"});
    }

    // A view opened at 23:00 is still running after midnight when a new order is seated.
    clock.setNow(QDateTime(QDate(2026, 3, 14), QTime(23, 0), QTimeZone("Pacific/Auckland")));
    stored = {order("tonight", "t1", 12, at(14, 22, 0))};
    const ProviderSubscription view = container->listen(tableStatusesProvider, [](const TableStatuses&) {});
    EXPECT_EQ(today(), QStringList{"tonight"});
    // Seventy minutes after 23:00 on the 14th is 00:10 on the 15th, the very minute at which the
    // next order starts.
    clock.advance(std::chrono::minutes(70));
    stored.append(order("after", "t2", 7, at(15, 0, 10)));
    // A stream opened for a range that ends before 00:10 filters the new order out on each poll.
    // The wait succeeds only once the running view has a stream whose range reaches past midnight.
    ASSERT_TRUE(test::waitUntil([&] {
        poll();
        return container->read(tableStatusesProvider).tableIds == QStringList{"t1", "t2"};
    }));
    EXPECT_EQ(today(), (QStringList{"tonight", "after"}));
}

}  // namespace
