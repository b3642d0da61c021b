/*
 * Checks what a kitchen docket has to say after a cart changed: docketDelta() compares the cart's
 * lines with the copies last sent and gives the quantities to add and to cancel. Lines are matched
 * by id. The table of cases runs that comparison alone, while the later tests chain it with
 * kitchenCopy() and sentAfter(), so that the copy left by one print becomes the input of the next
 * delta.
 */
#include "features/pos/model/docket_delta.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Every line is a "Burger", so only the id tells them apart. A missing quantity is priced as one,
// 12 x 1, but stays unset on the line, which lets the tests see how the delta reads it.
CartItem kitchenLine(const QString& id, std::optional<double> quantity, std::optional<QString> note = std::nullopt)
{
    return CartItem{.id = id, .productId = QStringLiteral("p-") + id, .name = QStringLiteral("Burger"), .note = note,
                    .basePrice = 12, .price = 12 * quantity.value_or(1), .quantity = quantity};
}

struct DeltaCase {
    const char* what;
    QList<CartItem> items;
    QList<CartItem> sent;
    QList<std::pair<QString, double>> added;       // id, quantity
    QList<std::pair<QString, double>> cancelled;
    // GoogleTest finds this by argument lookup and prints the case's description in place of its
    // raw bytes.
    friend void PrintTo(const DeltaCase& c, std::ostream* os) { *os << c.what; }
};
class DocketDeltaCases : public ::testing::TestWithParam<DeltaCase> {};

// A missing quantity becomes -1, which no expectation uses, so a line that should carry an
// explicit quantity cannot pass without one.
QList<std::pair<QString, double>> idsAndQuantities(const QList<CartItem>& lines)
{
    QList<std::pair<QString, double>> result;
    for (const CartItem& line : lines)
        result.append({line.id.value_or(QString()), line.quantity.value_or(-1)});
    return result;
}

}  // namespace

TEST_P(DocketDeltaCases, SendsOnlyWhatChanged)
{
    const DocketDelta delta = docketDelta(GetParam().items, GetParam().sent);
    EXPECT_EQ(idsAndQuantities(delta.added), GetParam().added) << GetParam().what;
    EXPECT_EQ(idsAndQuantities(delta.cancelled), GetParam().cancelled) << GetParam().what;
}

// With a changed note the difference in quantity no longer counts: the 2 sent are cancelled and
// all 3 made again, not 1 added. System products are held back only on the way in: "s" is not
// added, yet "r", already among the sent lines, is still cancelled.
INSTANTIATE_TEST_SUITE_P(Cases, DocketDeltaCases, ::testing::Values(
    DeltaCase{"nothing sent yet", {kitchenLine("a", 2), kitchenLine("b", 0)}, {}, {{"a", 2}}, {}},
    DeltaCase{"2 raised to 3 adds 1", {kitchenLine("a", 3)}, {kitchenCopy(kitchenLine("a", 2))}, {{"a", 1}}, {}},
    DeltaCase{"3 lowered to 1 cancels 2", {kitchenLine("a", 1)}, {kitchenCopy(kitchenLine("a", 3))}, {}, {{"a", 2}}},
    DeltaCase{"a change of 0.004 rounds to nothing", {kitchenLine("a", 1.004)}, {kitchenCopy(kitchenLine("a", 1))},
              {}, {}},
    DeltaCase{"a changed note cancels the old and makes the new in full", {kitchenLine("a", 3, QStringLiteral("no onion"))},
              {kitchenCopy(kitchenLine("a", 2))}, {{"a", 3}}, {{"a", 2}}},
    DeltaCase{"set to 0 after sending 2", {kitchenLine("a", 0)}, {kitchenCopy(kitchenLine("a", 2))}, {}, {{"a", 2}}},
    DeltaCase{"removed lines sent with 1 and with 0", {}, {kitchenCopy(kitchenLine("a", 1)), kitchenCopy(kitchenLine("b", 0))},
              {}, {{"a", 1}}},
    DeltaCase{"a line without quantity is one", {kitchenLine("a", std::nullopt)}, {}, {{"a", 1}}, {}},
    DeltaCase{"system products never reach the kitchen",
              {CartItem{.id = "s", .productId = "SYS#DELIVERY", .quantity = 1}},
              {CartItem{.id = "r", .productId = "SYS#REFUND", .quantity = 1}}, {}, {{"r", 1}}}));

TEST(DocketDelta, TheKitchenCopyKeepsOnlyWhatTheKitchenReads)
{
    // Without a quantity here, the 1 expected below can come only from kitchenCopy().
    CartItem line = kitchenLine("a", std::nullopt);
    line.options = {{"o", "Cheese", "CHZ", 1.5}};
    line.adjustments = {{"Sunday", 10}};
    line.course = Course::main;
    const CartItem copy = kitchenCopy(line);
    EXPECT_EQ(copy.quantity, 1);   // explicit, so a reloaded copy does not send the line again
    EXPECT_FALSE(copy.price.has_value());
    EXPECT_FALSE(copy.basePrice.has_value());
    EXPECT_TRUE(copy.adjustments.isEmpty());
    ASSERT_EQ(copy.options.size(), 1);
    EXPECT_FALSE(copy.options[0].price.has_value());
    EXPECT_EQ(copy.course, Course::main);
    EXPECT_EQ(kitchenWords(copy), kitchenWords(line));
    // The words are the name, the course and the option's code "CHZ" rather than "Cheese", each
    // closed by a zero character. The missing note leaves no empty place. The zeros are added as
    // QChar because a zero inside a plain literal would end the text.
    EXPECT_EQ(kitchenWords(line), QStringLiteral("Burger") + QChar(u'\0') + "main" + QChar(u'\0') + "CHZ" + QChar(u'\0'));
}

TEST(DocketDelta, AfterAFullPrintTheNextDeltaIsEmpty)
{
    const QList<CartItem> items{kitchenLine("a", 2), kitchenLine("b", std::nullopt), kitchenLine("c", 0),
                                CartItem{.id = "s", .productId = "SYS#GIFT_VOUCHER", .quantity = 1}};
    // The arguments are the ids whose docket failed, the cart's lines and the earlier copy. With
    // none failed, "c" at 0 and the system product stay out of the copy, and "b" gains its
    // explicit 1.
    const QList<CartItem> sent = sentAfter({}, items, {});
    EXPECT_EQ(idsAndQuantities(sent), (QList<std::pair<QString, double>>{{"a", 2}, {"b", 1}}));
    EXPECT_TRUE(docketDelta(items, sent).isEmpty());

    // Through the stored form too: the explicit quantity survives a reload.
    QList<CartItem> reloaded;
    for (const CartItem& line : sent)
        reloaded.append(CartItem::fromMap(line.toMap()));
    EXPECT_TRUE(docketDelta(items, reloaded).isEmpty());
}

TEST(DocketDelta, ALineWhoseDocketFailedKeepsItsOldStateAndComesBack)
{
    // "gone" is in the sent copy but no longer in the cart, so its docket was a cancellation.
    const QList<CartItem> before{kitchenCopy(kitchenLine("a", 1)), kitchenCopy(kitchenLine("gone", 1))};
    const QList<CartItem> items{kitchenLine("a", 3), kitchenLine("new", 1)};
    // All three failed: "a" stays at 1, "new" is not recorded and "gone" is kept. The next delta
    // then asks for 3 - 1 = 2 of "a", all of "new" and the cancellation again.
    const QList<CartItem> sent = sentAfter({"a", "new", "gone"}, items, before);
    EXPECT_EQ(idsAndQuantities(sent), (QList<std::pair<QString, double>>{{"a", 1}, {"gone", 1}}));
    const DocketDelta again = docketDelta(items, sent);
    EXPECT_EQ(idsAndQuantities(again.added), (QList<std::pair<QString, double>>{{"a", 2}, {"new", 1}}));
    EXPECT_EQ(idsAndQuantities(again.cancelled), (QList<std::pair<QString, double>>{{"gone", 1}}));

    // Once the cancellation printed, the removed line leaves the copy.
    EXPECT_EQ(idsAndQuantities(sentAfter({}, items, sent)), (QList<std::pair<QString, double>>{{"a", 3}, {"new", 1}}));
}
