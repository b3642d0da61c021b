/*
 * Checks the arithmetic of a cash-up, the record kept of its amendments, and the summary of a
 * session's payments. Counts are derived from typed inputs, an amendment lists the differences
 * between stored and new values, and the summary turns payments plus a float into takings and a
 * drawer figure. Rounding differs by place: cash-up totals go to cents, while each cash payment
 * goes to tenths before it is added up.
 */
#include "fake_clock.h"

#include "features/settings/model/cashup.h"
#include "features/settings/model/payments_summary.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Puts the drawer first for easier reading, whereas `fromInputs` wants card and fees first. All
// five are doubles, so the compiler would not notice a swap.
CashupCounts countsOf(double cash, double floatAmount, double petty, double card, double fees)
{
    return CashupCounts::fromInputs(card, fees, cash, floatAmount, petty);
}

// Totals derived here: cash 362 - 200 + 10 = 172, cards 480.5 + 7.2 = 487.7. The counted units,
// 162, are the drawer less its float.
Cashup closedTillCashup()
{
    return Cashup{.id = QStringLiteral("20260305040500#abcdEFGH"),
                  .siteId = QStringLiteral("s1"),
                  .name = QStringLiteral("Till A"),
                  .timestamp = QStringLiteral("2026-03-05T17:05:00.000+13:00"),
                  .note = QStringLiteral("late"),
                  .cash = {{50, 2}, {20, 3}, {0.5, 4}},   // 162.00
                  .counts = countsOf(362, 200, 10, 480.5, 7.2)};
}

// Empty `keys` mean the amendment must leave the cash-up equal to the stored one.
struct AmendCase {
    const char* what;
    CashCounts cash;
    CashupCounts counts;
    QString note;
    QStringList keys;      // the changes recorded, in order
    QString summary;
};

TEST(CashupAmend, RecordsOnlyWhatDiffersInTheFieldsOrder)
{
    const Cashup stored = closedTillCashup();
    const CashupCounts same = stored.counts;
    CashupCounts feesOnly = same;
    // Setting a field does not derive the totals again, so the card total is set by hand: 480.5 +
    // 7.5 = 488. Only the fee is expected in the record, not the total that follows from it.
    feesOnly.cardFees = 7.5;
    feesOnly.totalCard = 488;
    CashupCounts floatAndCash = same;
    // Float and drawer both rise by 20, so the cash total stays 382 - 220 + 10 = 172 and needs no
    // change.
    floatAndCash.floatAmount = 220;
    floatAndCash.cash = 382;
    // Cash units are compared by their sum: 1 x 50 + 5 x 20 + 12 x 1 is 162 again and records
    // nothing, whereas 3 x 50 + 3 x 20 + 4 x 0.5 gives 212 and does.
    const AmendCase cases[] = {
        {"the stored values", stored.cash, same, QStringLiteral("late"), {}, {}},
        {"counts moved between denominations", {{50, 1}, {20, 5}, {1, 12}}, same, QStringLiteral("late"), {}, {}},
        {"an emptied note", stored.cash, same, QString(), {"note"}, QStringLiteral("Note late -> (blank)")},
        {"only the card fees", stored.cash, feesOnly, QStringLiteral("late"), {"fees"},
         QStringLiteral("Card fees 7.20 -> 7.50")},
        {"float, drawer and count", {{50, 3}, {20, 3}, {0.5, 4}}, floatAndCash, QStringLiteral("late"),
         {"cash", "float", "cashUnits"},
         QStringLiteral("Cash drawer 362.00 -> 382.00; Less float 200.00 -> 220.00; Cash count 162.00 -> 212.00")},
    };
    test::FakeClock clock;
    for (const AmendCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Cashup amended = stored.amend("u1", "Sam", c.cash, c.counts, c.note, "recount", QStringLiteral("st1"), clock);
        // Without a difference no amendment is added, even though a reason was given.
        if (c.keys.isEmpty()) {
            EXPECT_EQ(amended, stored);
            continue;
        }
        ASSERT_EQ(amended.amendments.size(), 1);
        const CashupAmendment& amendment = amended.amendments.first();
        QStringList keys;
        // The changes are a sequence of pairs, so this checks their order too: figures in field
        // order, then note or cash count.
        for (const auto& [key, change] : amendment.changes)
            keys.append(key);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(amendment.summary(), c.summary);
        EXPECT_EQ(amendment.byStaffId, QStringLiteral("st1"));
        EXPECT_EQ(amended.counts, c.counts);
        EXPECT_EQ(amended.note, c.note);   // an emptied note stays, as empty text
        EXPECT_EQ(amended.id, stored.id);
        EXPECT_EQ(amended.timestamp, stored.timestamp);
    }
}

TEST(CashupAmend, AnEmptyNoteOverNoneIsNoChangeAndAFirstNoteShowsBlankBefore)
{
    Cashup stored = closedTillCashup();
    // A note that was never written and an emptied one are different values, but amending one into
    // the other is no change.
    stored.note = std::nullopt;
    EXPECT_EQ(stored.amend("u1", "Sam", stored.cash, stored.counts, QString(), "r"), stored);
    CashupCounts raised = stored.counts;
    raised.floatAmount = 220;
    const Cashup amended = stored.amend("u1", "Sam", stored.cash, raised, "counted twice", "r");
    EXPECT_EQ(amended.amendments.first().summary(),
              QStringLiteral("Less float 200.00 -> 220.00; Note (blank) -> counted twice"));
    EXPECT_TRUE(amended.isAmended());
}

TEST(CashupAmend, AFigureThatIsNoNumberCountsAsChangedAndAnUnknownKeyShowsItself)
{
    const Cashup stored = closedTillCashup();
    CashupCounts odd = stored.counts;
    // NaN makes every ordered comparison false, so a test such as "differs by more than a cent"
    // would miss it; it has to count as a change all the same.
    odd.pettyCash = std::nan("");
    const Cashup amended = stored.amend("u1", "Sam", stored.cash, odd, "late", "r");
    ASSERT_EQ(amended.amendments.size(), 1);
    EXPECT_EQ(amended.amendments.first().changes.first().first, QStringLiteral("petty"));
    // A key without a label is printed as it is, and a missing old value prints as nothing, which
    // leaves two spaces before the arrow.
    const CashupAmendment foreign{.changes = {{"tips", CashupChange{std::monostate{}, QStringLiteral("5")}}}};
    EXPECT_EQ(foreign.summary(), QStringLiteral("tips  -> 5"));
}

TEST(CashupCounts, FromInputsDerivesTheTotalsToCentsAndKeepsTheInputs)
{
    // Cash is 320.456 - 200 + 10 = 130.456, rounded to 130.46; with cards at 51.5 the total is
    // 181.96. The drawer input itself keeps its third decimal.
    const CashupCounts counts = CashupCounts::fromInputs(50, 1.5, 320.456, 200, 10);
    EXPECT_DOUBLE_EQ(counts.totalCash, 130.46);
    EXPECT_DOUBLE_EQ(counts.totalCard, 51.5);
    EXPECT_DOUBLE_EQ(counts.cash, 320.456);
    EXPECT_DOUBLE_EQ(counts.total(), 181.96);
    EXPECT_DOUBLE_EQ(sumCashUnits({{0.1, 3}, {0.2, 1}}), 0.5);
}

CartPayment payment(PaymentType type, double amount, std::optional<double> received = std::nullopt)
{
    CartPayment made{.type = type, .amount = amount};
    made.received = received;
    return made;
}

TEST(PaymentsSummary, TheWorkedSessionGivesItsFigures)
{
    // The amount leaves the fee out: 20.00 for the sale, 20.50 received with the 0.50 on top.
    CartPayment card = payment(PaymentType::card, 20.00, 20.50);
    card.cardFee = 0.50;
    const QList<CartPayment> payments{payment(PaymentType::cash, 12.34), payment(PaymentType::cash, 7.85), card,
                                      payment(PaymentType::account, 15.00), payment(PaymentType::giftVoucher, 8.00)};
    const PaymentsSummary summary = PaymentsSummary::fromPayments(payments, 200);
    // 12.34 becomes 12.30 and 7.85 becomes 7.80, together 20.10. Rounding the sum of 20.19 once
    // would give 20.20 instead.
    EXPECT_DOUBLE_EQ(summary.cashIn, 20.10);
    EXPECT_DOUBLE_EQ(summary.cardIn, 20.50);
    EXPECT_DOUBLE_EQ(summary.merch, 20.50);
    EXPECT_DOUBLE_EQ(summary.accountDr, 15.00);
    EXPECT_DOUBLE_EQ(summary.vouchersIn, 8.00);
    EXPECT_DOUBLE_EQ(summary.cardFee, 0.50);
    // Sales add the unrounded amounts without the card fee: 12.34 + 7.85 + 20 + 15 + 8.
    EXPECT_DOUBLE_EQ(summary.sales, 63.19);
    EXPECT_DOUBLE_EQ(summary.drawer, 220.10);
    EXPECT_EQ(summary.payments, payments);
}

TEST(PaymentsSummary, CashTakingsRoundToTenthsWithMidpointsDown)
{
    // Down means towards the smaller number, so 7.85 goes to 7.80 and -7.85 to -7.90. Layby
    // payments and deposits count as cash takings; vouchers and online payments do not, though
    // they stay in the sales.
    const struct {
        PaymentType type;
        double amount;
        double cashIn;
    } cases[] = {
        {PaymentType::cash, 7.85, 7.80},          {PaymentType::cash, 7.86, 7.90},
        {PaymentType::cash, 7.75, 7.70},          {PaymentType::cash, -7.85, -7.90},   // a refund: the half goes down too
        {PaymentType::laybyPayment, 10.05, 10.00}, {PaymentType::laybyDeposit, 10.05, 10.00},
        {PaymentType::giftVoucher, 10.05, 0},      {PaymentType::online, 10.05, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        const PaymentsSummary summary = PaymentsSummary::fromPayments({payment(c.type, c.amount)}, 0);
        EXPECT_DOUBLE_EQ(summary.cashIn, c.cashIn);
        EXPECT_DOUBLE_EQ(summary.sales, c.amount);
    }
}

TEST(PaymentsSummary, CashOutLowersTheDrawerWhateverTheTypeAndNoPaymentsLeaveTheFloat)
{
    CartPayment withCashout = payment(PaymentType::card, 30, 50);
    // The card payment brings no cash in, but 20 leaves the drawer: 150 - 20 = 130.
    withCashout.cashout = 20;
    const PaymentsSummary summary = PaymentsSummary::fromPayments({withCashout}, 150);
    EXPECT_DOUBLE_EQ(summary.drawer, 130);
    EXPECT_DOUBLE_EQ(summary.cashout, 20);

    // The float is rounded to cents as well, before it becomes the drawer figure.
    const PaymentsSummary empty = PaymentsSummary::fromPayments({}, 200.005);
    EXPECT_DOUBLE_EQ(empty.floatAmount, 200.0);
    EXPECT_DOUBLE_EQ(empty.drawer, 200.0);
    EXPECT_EQ(empty.cashIn + empty.cardIn + empty.sales + empty.accountDr + empty.cashout + empty.rounding, 0);
    EXPECT_TRUE(empty.toString().startsWith(QStringLiteral("Summary (0 payments): \n  Cash in            0.00\n")));
}

}  // namespace
