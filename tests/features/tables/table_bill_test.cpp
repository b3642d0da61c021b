#include "features/pos/services/table_bill_providers.h"
#include "features/tables/model/table_bill.h"

#include <gtest/gtest.h>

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
    line.price = line.totalPrice();
    made.items = {line};
    return made;
}

Cart paid(Cart cart, PaymentType type)
{
    cart.payments = {CartPayment{.timestamp = cart.timestamp, .type = type, .amount = cart.totalDue()}};
    return cart;
}

QStringList ids(const QList<Cart>& carts)
{
    QStringList found;
    for (const Cart& cart : carts)
        found.append(cart.id);
    return found;
}

TEST(TableBill, KeepsTheTablesOpenOrdersOldestFirstByTheirInstant)
{
    Cart rejected = order("rejected", "t1", 3);
    rejected.status = OrderStatus::rejected;
    Cart cancelled = order("cancelled", "t1", 3);
    cancelled.status = OrderStatus::cancelled;
    Cart waiting = order("waiting", "t1", 3);
    waiting.source = OrderSource::online;
    waiting.status = OrderStatus::submitted;
    Cart refunded = paid(order("refunded", "t1", 3), PaymentType::cash);
    refunded.refundedAmount = 3;
    Cart empty = order("empty", "t1", 3);
    empty.items.clear();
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
    const TableBill bill = TableBill::from(carts, "t1");
    // Owed either way counts; settled, closed, waiting and empty carts do not.
    EXPECT_EQ(ids(bill.orders), (QStringList{"overpaid", "early", "late", "later"}));
    EXPECT_TRUE(bill.paidOnline.isEmpty());
    EXPECT_EQ(ids(bill.besides("late")), (QStringList{"overpaid", "early", "later"}));
    EXPECT_EQ(bill.tab()->id, QString("overpaid"));
}

TEST(TableBill, ListsOrdersPaidOnlineOnlyBesideOpenOnesAndTheTabIsNeverAnOnlineOrder)
{
    const Cart unpaid = order("unpaid", "t1", 6, "2026-03-01T09:00:00.000+13:00");
    const Cart online = paid(order("online", "t1", 8), PaymentType::online);
    EXPECT_EQ(ids(TableBill::from({online, unpaid}, "t1").paidOnline), QStringList{"online"});
    EXPECT_TRUE(TableBill::from({online}, "t1").isEmpty());
    EXPECT_TRUE(TableBill::from({online}, "t1").paidOnline.isEmpty());

    Cart accepted = order("accepted", "t1", 5, "2026-03-01T08:00:00.000+13:00");
    accepted.source = OrderSource::online;
    accepted.status = OrderStatus::accepted;
    EXPECT_EQ(ids(TableBill::from({accepted}, "t1").orders), QStringList{"accepted"});
    EXPECT_FALSE(TableBill::from({accepted}, "t1").tab().has_value());
    EXPECT_EQ(TableBill::from({accepted, unpaid}, "t1").tab()->id, QString("unpaid"));
}

TEST(TodaysOrders, TheCurrentCartStandsInForItsStoredCopyOrJoinsTheListWithLines)
{
    const Cart stored = order("a", "t1", 5);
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

}  // namespace
