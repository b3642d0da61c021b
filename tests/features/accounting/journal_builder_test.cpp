/*
 * Builds a day's journal from carts, cashups and wastage and compares its lines, in order, with
 * amounts worked out by hand. Debits are positive and credits negative, so the lines of a balanced
 * journal add up to zero. journalOf() builds the journal and linesOf() turns it into text; the
 * kDays table feeds one parameterised test through both, and separate tests take the longer cases.
 * The last tests carry finished journals further, into the kept export records and the rows and
 * notes of the journal page.
 */
#include "features/accounting/journal_days.h"

#include "features/accounting/model/journal_export.h"
#include "features/accounting/services/journal_builder.h"
#include "features/accounting/services/journal_presentation.h"
#include "utils/currency_formatter.h"
#include "utils/double_extensions.h"

#include <gtest/gtest.h>

#include <functional>

namespace brelvo::test {
namespace {


// Each line as "Account Name: amount", in journal order.
QStringList linesOf(const DailySummaryJournal& journal)
{
    QStringList lines;
    for (const JournalLine& line : journal.lines)
        lines << QStringLiteral("%1: %2").arg(line.accountName, twoDecimalText(line.amount));
    return lines;
}

// `day` decides what is booked; it comes last here but third in build(). The default mapping is
// why Sales is 200 and Cash Clearing 090 in the checks.
DailySummaryJournal journalOf(const QList<Cart>& carts, const QList<Cashup>& cashups = {},
                              const QList<WastageLog>& wastage = {}, const QDateTime& day = kExampleDay)
{
    return JournalBuilder::build(carts, cashups, day, AccountMapping{}, QStringLiteral("s1"), wastage);
}

TEST(DailyJournal, TheWorkedExampleGivesItsEightLinesInBalance)
{
    const DailySummaryJournal journal = journalOf(workedExample());
    EXPECT_EQ(linesOf(journal), (QStringList{"Sales: -38.02", "GST: -5.70", "Cash Clearing: 61.50", "Card Clearing: 23.35",
                                             "Card Surcharge Income: -0.35", "Accounts Receivable Clearing: 9.20",
                                             "Gift Voucher Clearing: -50.00", "Rounding: 0.02"}));
    EXPECT_EQ(journal.lines[0].accountCode, "200");
    EXPECT_EQ(journal.lines[0].description, "Sales income (gross, ex GST)");
    EXPECT_EQ(journal.lines[2].accountCode, "090");
    // 61.50 + 23.35 + 9.20 + 0.02 is 94.07 of debits, and 38.02 + 5.70 + 0.35 + 50.00 is 94.07 of
    // credits.
    EXPECT_DOUBLE_EQ(journal.totalDebit(), 94.07);
    EXPECT_DOUBLE_EQ(journal.totalCredit(), 94.07);
    EXPECT_TRUE(journal.isBalanced());
    EXPECT_EQ(journal.settled, 4);
    EXPECT_EQ(journal.fallbackTotals, 4);
    EXPECT_EQ(journal.carveOuts, 1);
    EXPECT_EQ(journal.cashups, 0);
    EXPECT_EQ(journal.date, kExampleDay);
    EXPECT_EQ(journal.siteId, "s1");
}

TEST(DailyJournal, ACashupCountReplacesTheCashAndPostsTheDifferenceAsOverShort)
{
    // 61.60 was counted where the orders give 61.50. The count goes to Cash Clearing and the extra
    // 0.10 is credited to Cash Over/Short, which raises both sides from 94.07 to 94.17; a shortage
    // would be a debit.
    const DailySummaryJournal journal = journalOf(workedExample(), {cashupCounting(61.60)});
    const QStringList lines = linesOf(journal);
    EXPECT_TRUE(lines.contains("Cash Clearing: 61.60"));
    EXPECT_EQ(lines.mid(lines.indexOf("Rounding: 0.02"), 2), (QStringList{"Rounding: 0.02", "Cash Over/Short: -0.10"}));
    EXPECT_DOUBLE_EQ(journal.totalDebit(), 94.17);
    EXPECT_DOUBLE_EQ(journal.totalCredit(), 94.17);
    EXPECT_EQ(journal.cashups, 1);
}

struct DayCase {
    const char* name;
    std::function<QList<Cart>()> carts;
    QList<Cashup> cashups;
    QList<WastageLog> wastage;
    QStringList lines;
    std::function<void(const DailySummaryJournal&)> check = {};
};

class JournalDays : public testing::TestWithParam<DayCase> {};

TEST_P(JournalDays, GiveTheirLinesInBalance)
{
    const DayCase& day = GetParam();
    const DailySummaryJournal journal = journalOf(day.carts(), day.cashups, day.wastage);
    EXPECT_EQ(linesOf(journal), day.lines);
    // A journal has to add up to zero whatever it leaves out. The account top-up case, for one, is
    // 20.00 of cash against -20.00 of receivables with no Sales or GST line.
    EXPECT_TRUE(journal.isBalanced()) << journal.toString().toStdString();
    if (day.check)
        day.check(journal);
}

Cart withStatus(Cart cart, OrderStatus status)
{
    cart.status = status;
    return cart;
}

Cart owing(double balance)
{
    // The stored balance, not the 10.00 paid, decides whether this order counts as settled. With
    // 1.30 of the 10.00 as tax, 8.70 is left for Sales.
    Cart cart = order({line(10)}, {paid(PaymentType::cash, 10)});
    cart.total = CartTotals{.sale = 10, .tax = 1.30, .balance = balance};
    return cart;
}

CartPayment cardWithCashout()
{
    CartPayment card = paid(PaymentType::card, 43);  // the sale's 23.00 and the cash handed over
    card.cashout = 20;
    card.cardFee = 0.50;
    return card;
}

const DayCase kDays[] = {
    {"Empty",
     [] { return QList<Cart>{}; },
     {},
     {},
     {},
     [](const DailySummaryJournal& journal) {
         EXPECT_EQ(journal.settled, 0);
         EXPECT_EQ(journal.totalDebit(), 0);
         EXPECT_EQ(journal.totalCredit(), 0);
     }},
    {"CancelledAndUnpaidCountsOnlyAsCancelled",
     [] {
         // Neither order was paid, yet neither counts as unsettled: the status decides first, and
         // rejected counts as cancelled.
         return QList<Cart>{withStatus(order({line(10)}, {}), OrderStatus::cancelled),
                            withStatus(order({line(5)}, {}), OrderStatus::rejected)};
     },
     {},
     {},
     {},
     [](const DailySummaryJournal& journal) {
         EXPECT_EQ(journal.excludedCancelled, 2);
         EXPECT_EQ(journal.excludedUnsettled, 0);
     }},
    // The unsettled order's money is taken today and held until its sale completes.
    {"ABalanceOfFourTenthsOfACentIsSettledAndHalfACentIsNot",
     [] {
         // Both tens of cash are booked, 20.00 in all. The first order becomes 8.70 of Sales and
         // 1.30 of GST; the second, 0.005 short, waits as 10.00 in Layby Deposits although it was
         // paid in plain cash.
         return QList<Cart>{owing(0.004), owing(0.005)};
     },
     {},
     {},
     {"Sales: -8.70", "GST: -1.30", "Cash Clearing: 20.00", "Layby Deposits: -10.00"},
     [](const DailySummaryJournal& journal) {
         EXPECT_EQ(journal.settled, 1);
         EXPECT_EQ(journal.excludedUnsettled, 1);
         EXPECT_EQ(journal.fallbackTotals, 0);
     }},
    {"LaybyMoneyIsCashAndOnlineIsCard",
     [] {
         return QList<Cart>{order({line(23)},
                                  {paid(PaymentType::laybyDeposit, 11.5), paid(PaymentType::laybyPayment, 11.5)}),
                            order({line(23)}, {paid(PaymentType::online, 23)})};
     },
     {},
     {},
     {"Sales: -40.00", "GST: -6.00", "Cash Clearing: 23.00", "Card Clearing: 23.00"}},
    {"ACardCashoutLowersCashAndRaisesCardByReceivedAndFee",
     [] {
         Cart cart = order({line(23)}, {cardWithCashout()});
         // Handed out with no cash taken in, so Cash Clearing ends at -20.00. The card gets the
         // 43.00 and the 0.50 fee on top of it, which is 43.50.
         cart.cashout = 20;
         return QList<Cart>{cart};
     },
     {},
     {},
     {"Sales: -20.00", "GST: -3.00", "Cash Clearing: -20.00", "Card Clearing: 43.50", "Card Surcharge Income: -0.50"}},
    {"ACashupWithinFourTenthsOfACentHasNoOverShortButItsCount",
     [] { return QList<Cart>{order({line(23)}, {paid(PaymentType::cash, 23)})}; },
     {cashupCounting(23.004)},
     {},
     {"Sales: -20.00", "GST: -3.00", "Cash Clearing: 23.00"}},
    {"TwoCashupsAreOneCount",
     [] { return QList<Cart>{order({line(23)}, {paid(PaymentType::cash, 23)})}; },
     {cashupCounting(10), cashupCounting(13.50)},
     {},
     {"Sales: -20.00", "GST: -3.00", "Cash Clearing: 23.50", "Cash Over/Short: -0.50"},
     [](const DailySummaryJournal& journal) { EXPECT_EQ(journal.cashups, 2); }},
    {"AnAccountTopUpIsNeitherIncomeNorTaxed",
     [] { return QList<Cart>{order({line(20, std::nullopt, "SYS#ACCOUNT_CREDIT")}, {paid(PaymentType::cash, 20)})}; },
     {},
     {},
     {"Cash Clearing: 20.00", "Accounts Receivable Clearing: -20.00"},
     [](const DailySummaryJournal& journal) { EXPECT_EQ(journal.carveOuts, 1); }},
    {"WastageHasALinePerReasonInTheReasonsOrderAndOneOffset",
     [] { return QList<Cart>{}; },
     {},
     {wasted(MovementReason::staffMeal, 4.25), wasted(MovementReason::expired, 2.10),
      wasted(MovementReason::expired, 1.00)},
     {"Wastage: 3.10", "Wastage: 4.25", "Wastage Offset (COGS): -7.35"},
     [](const DailySummaryJournal& journal) {
         // The entries go in as Staff Meal, Expired, Expired and come out by reason: 2.10 + 1.00 =
         // 3.10 first, then 4.25, with 7.35 offset. Both lines are named Wastage, so the
         // description is what tells the reasons apart.
         EXPECT_EQ(journal.lines[0].description, "Wastage - Expired (at cost)");
         EXPECT_EQ(journal.lines[0].accountCode, "315");
         EXPECT_EQ(journal.lines[1].description, "Wastage - Staff Meal (at cost)");
         EXPECT_EQ(journal.lines[2].accountCode, "310");
         EXPECT_EQ(journal.wastageEntries, 3);
     }},
    {"DiscountsAndLoyaltyAreDebitsExGstAddedBackToSales",
     [] {
         // 46.00 less 4.60 and 6.90 leaves the 34.50 paid, with 4.50 of GST in it. Without tax the
         // two reductions are 4.00 and 6.00; added to the net 30.00 they make Sales 40.00.
         Cart cart = order({line(23), line(23)}, {paid(PaymentType::card, 34.50)});
         cart.discount = 4.60;
         cart.discountType = DiscountType::amount;
         cart.loyaltyRewards = {CartLoyaltyReward{.amount = 6.90}};
         return QList<Cart>{cart};
     },
     {},
     {},
     {"Sales: -40.00", "Discounts Given: 4.00", "Loyalty Rewards Redeemed: 6.00", "GST: -4.50",
      "Card Clearing: 34.50"}},
    {"OtherDaysAndUnreadableTimesAreLeftOut",
     [] {
         Cart unreadable = order({line(5)}, {paid(PaymentType::cash, 5)});
         unreadable.timestamp = QStringLiteral("soon");
         // This order, the cashup and the wastage are of the 13th, a day before the one built. The
         // wastage time is in UTC, but 09:00Z is 22:00 on the 13th at +13:00, so either reading
         // leaves it out.
         return QList<Cart>{order({line(5)}, {paid(PaymentType::cash, 5)}, "12:00:00+13:00", QDate(2026, 12, 13)),
                            unreadable};
     },
     {cashupCounting(5, "2026-12-13T17:00:00.000+13:00")},
     {wasted(MovementReason::dropped, 3, "2026-12-13T09:00:00.000Z")},
     {},
     [](const DailySummaryJournal& journal) {
         EXPECT_EQ(journal.settled, 0);
         EXPECT_EQ(journal.cashups, 0);
         EXPECT_EQ(journal.wastageEntries, 0);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, JournalDays, testing::ValuesIn(kDays),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DailyJournal, AnOrderFallsOnTheWallClockDayWrittenInItsStampWhateverTheDevicesOffset)
{
    // Made at 23:30 in winter time, read by a device now at +13:00: 11:30 UTC is the next morning there.
    const QDateTime onDevice(QDate(2026, 12, 14), QTime(0, 0), QTimeZone(13 * 3600));
    const QList<Cart> carts{order({line(23)}, {paid(PaymentType::cash, 23)}, "23:30:00+12:00")};
    // 11:30 UTC is 00:30 on the 15th at +13:00, so converting the time would book the order a day
    // late. The written date, the 14th, takes it and the 15th does not.
    EXPECT_EQ(journalOf(carts, {}, {}, onDevice).settled, 1);
    EXPECT_EQ(journalOf(carts, {}, {}, onDevice.addDays(1)).settled, 0);
}

// A 57.50 layby begun on the 14th with a 20.00 deposit and paid off on the 15th: each day books
// the money taken that day, the sale on the day it completes, and the 14th is the same after.
TEST(DailyJournal, ALaybyPaidOverTwoDaysBooksEachDaysMoneyAndTheSaleWhenItCompletes)
{
    const auto takenAt = [](PaymentType type, double amount, const char* stamp) {
        CartPayment payment = paid(type, amount);
        payment.id = QString::fromUtf8(stamp);
        payment.timestamp = QString::fromUtf8(stamp);
        return payment;
    };
    Cart layby = order({line(57.50)}, {takenAt(PaymentType::laybyDeposit, 20, "2026-12-14T10:00:00.000+13:00")});
    layby.laybyId = QStringLiteral("lb1");
    const QDateTime nextDay = kExampleDay.addDays(1);
    const QStringList firstDay{"Cash Clearing: 20.00", "Layby Deposits: -20.00"};
    EXPECT_EQ(linesOf(journalOf({layby})), firstDay);
    EXPECT_EQ(journalOf({layby}).excludedUnsettled, 1);

    layby.payments.append(takenAt(PaymentType::laybyPayment, 37.50, "2026-12-15T16:00:00.000+13:00"));
    // The cart is now paid in full, but the 14th still books just what was paid on it; otherwise a
    // day already exported would change afterwards.
    EXPECT_EQ(linesOf(journalOf({layby})), firstDay);
    // 57.50 is 50.00 of Sales and 7.50 of GST. It is covered by the 37.50 taken this day and the
    // 20.00 of deposit, now debited to clear the credit of the 14th.
    const DailySummaryJournal completed = journalOf({layby}, {}, {}, nextDay);
    EXPECT_EQ(linesOf(completed),
              (QStringList{"Sales: -50.00", "GST: -7.50", "Cash Clearing: 37.50", "Layby Deposits: 20.00"}));
    EXPECT_TRUE(completed.isBalanced());
    EXPECT_EQ(completed.excludedUnsettled, 0);
}

TEST(DailyJournal, StoredTotalsAreTakenAsStoredAndOnlyMissingOnesFallBack)
{
    Cart stored = order({line(99)}, {paid(PaymentType::cash, 11.50)});
    // These totals disagree with the cart: its line is 99.00, and 11.50 would hold 1.50 of GST,
    // not 1.45. Sales is 11.50 - 1.45 = 10.05, so neither figure was worked out again.
    stored.total = CartTotals{.sale = 11.50, .discount = 0, .tax = 1.45, .balance = 0};
    const DailySummaryJournal journal = journalOf({stored});
    EXPECT_EQ(linesOf(journal), (QStringList{"Sales: -10.05", "GST: -1.45", "Cash Clearing: 11.50"}));
    EXPECT_EQ(journal.fallbackTotals, 0);
}

TEST(JournalExports, ADayExportedAgainReplacesItsRecordAndOnlyTheNewestDaysAreKept)
{
    QList<JournalExport> kept;
    // Days go in from the newest to the oldest, three more than are kept. The last three added are
    // older than the rest, so they are the ones dropped: age decides, not the order of adding.
    for (int day = 1; day <= kKeptJournalExports + 3; ++day)
        kept = withExport(kept, JournalExport{kExampleDay.date().addDays(-day), {"090 1.00"}});
    ASSERT_EQ(kept.size(), kKeptJournalExports);
    EXPECT_EQ(kept.first().day, kExampleDay.date().addDays(-1));
    EXPECT_EQ(kept.last().day, kExampleDay.date().addDays(-kKeptJournalExports));

    const DailySummaryJournal journal = journalOf(workedExample());
    EXPECT_FALSE(changedSinceExport(journal, kept));  // its lines differ, but it was never exported
    kept = withExport(kept, JournalExport::of(journal));
    EXPECT_EQ(kept.size(), kKeptJournalExports);
    EXPECT_EQ(kept.first().day, kExampleDay.date());
    kept = withExport(kept, JournalExport::of(journal));  // exported again: one record of the day
    // A second record of the same day would sit here and push the day before it to index 2.
    EXPECT_EQ(kept[1].day, kExampleDay.date().addDays(-1));
    EXPECT_FALSE(changedSinceExport(journal, kept));
    EXPECT_TRUE(changedSinceExport(journalOf(workedExample(), {cashupCounting(60)}), kept));
}

TEST(JournalRounding, CentRoundingTakesHalvesDownWhereToCentsTakesThemAway)
{
    // 1.125 is exact in binary, so these are true halves. Down means towards minus infinity: 1.125
    // becomes 1.12 and -1.125 becomes -1.13, while toTwoDecimals gives 1.13 for the positive one.
    EXPECT_DOUBLE_EQ(roundToPrecision01(1.125), 1.12);
    EXPECT_DOUBLE_EQ(roundToPrecision01(-1.125), -1.13);
    EXPECT_DOUBLE_EQ(toTwoDecimals(1.125), 1.13);
}

// What the page shows of a day's journal: export only for a balanced day with lines, the reason
// otherwise, and "Changed since export" only for a day whose lines moved since its export.
TEST(JournalPageViews, EachDayShowsItsRowsBalanceAndExport)
{
    const DailySummaryJournal worked = journalOf(workedExample());
    DailySummaryJournal moved = worked;
    // A dollar more on both sides: the journal differs from its export but still balances, so it
    // can be exported again.
    moved.lines[0].amount -= 1;
    moved.lines[2].amount += 1;
    const DailySummaryJournal quiet{.date = kExampleDay, .cashups = 2};
    const DailySummaryJournal unbalanced{.date = kExampleDay,
                                         .lines = {{"090", "Cash Clearing", "Cash", 10.01},
                                                   {"200", "Sales", "Sales", -10}},
                                         .settled = 1,
                                         .cashups = 1};
    const QList<JournalExport> exported{JournalExport::of(worked)};
    struct Case {
        const char* what;
        DailySummaryJournal journal;
        QList<JournalExport> exports;
        bool changed;
        bool balanced;
        // The journal's lines and a Totals row, 8 + 1 for the worked example; a journal with no
        // lines has no Totals row either.
        qsizetype rows;
        bool canExport;
        std::optional<QString> note;
    };
    const Case cases[] = {
        {"worked example", worked, {}, false, true, 9, true, std::nullopt},
        {"exported, unchanged", worked, exported, false, true, 9, true, std::nullopt},
        {"exported, moved since", moved, exported, true, true, 9, true, std::nullopt},
        {"no sales", quiet, {}, false, true, 0, false, "Nothing to export \u2014 no settled sales this day."},
        {"unbalanced",
         unbalanced,
         {},
         false,
         false,
         3,
         false,
         "Journal is unbalanced by $0.01 \u2014 fix the underlying data before exporting."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const JournalPageView view = JournalPageView::of(c.journal, c.exports, CurrencyFormatter());
        EXPECT_EQ(!view.badges.isEmpty() && view.badges.last().text == "Changed since export", c.changed);
        EXPECT_EQ(view.balanced, c.balanced);
        EXPECT_EQ(view.rows.size(), c.rows);
        EXPECT_EQ(view.canExport, c.canExport);
        EXPECT_EQ(view.exportNote, c.note);
    }
    const JournalPageView shown = JournalPageView::of(unbalanced, {}, CurrencyFormatter());
    // The sign picks the column: 10.01 goes under debit and -10 under credit as $10.00, without
    // its minus. The totals differ by the 0.01 named in the text below.
    EXPECT_EQ(shown.rows, (QList<QStringList>{{"090", "Cash Clearing", "Cash", "$10.01", ""},
                                              {"200", "Sales", "Sales", "", "$10.00"},
                                              {"", "Totals", "", "$10.01", "$10.00"}}));
    EXPECT_EQ(shown.balanceText, "Unbalanced \u2014 residual $0.01 (debit $10.01, credit $10.00)");
}

}  // namespace
}  // namespace brelvo::test
