/*
 * Checks what the form for amending a closed cash-up shows and when it lets the user save. The
 * form's start values come from the recorded cash-up, a case changes some of them as typed text,
 * and the view works out differences against the expected figures, the pending amendment and
 * whether saving is allowed. Differences and pending changes have separate bases: the first
 * compare with what was expected, the second with what was recorded.
 */
#include "fake_clock.h"

#include "features/settings/services/cashup_amend_view.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Counted 515.00 cash, 200.00 float and 400.00 on cards, as expected; a note on the record.
Cashup closedCashup(bool expected = true)
{
    Cashup made;
    made.id = "c1";
    // The arguments are card, fees, drawer, float and petty cash. Cash comes to 515 - 200 + 0 =
    // 315 and cards to 400.
    made.counts = CashupCounts::fromInputs(400, 0, 515, 200, 0);
    if (expected)
        made.expected = CashupCounts{515, 200, 0, 315, 400, 0, 400};
    // 10 x 50 + 3 x 5 = 515, in agreement with the drawer figure.
    made.cash = {{50, 10}, {5, 3}};
    made.note = "late";
    return made;
}

TEST(CashupAmendView, WhatIsTypedGivesTheDifferencesTheRecordAndWhetherItSaves)
{
    test::FakeClock clock;
    // Starts from the recorded values, so a case differs from the record only in the fields it
    // touches.
    const auto typed = [](auto change) {
        CashupAmendStart start = cashupAmendStart(closedCashup());
        change(start);
        return start;
    };
    const struct {
        const char* what;
        CashupAmendStart typed;
        bool expected;
        bool saving;
        QStringList differences;  // Cash drawer, Less float, TOTAL Cash, Cards, TOTAL Cards, TOTAL
        QString totalCounted;
        QString pending;
        bool canSave;
    } cases[] = {
        {"as recorded", typed([](auto&) {}), true, false, {"", "", "", "", "", ""}, "715.00", "", false},
        {"a reason alone corrects nothing",
         typed([](auto& t) { t.reason = "slip"; }),
         true,
         false,
         {"", "", "", "", "", ""},
         "715.00",
         "",
         false},
        {"more on cards, with a reason",
         typed([](auto& t) {
             // 410 against the expected 400 gives 10.00 in the card row, the card total and the
             // grand total, which becomes 315 + 410 = 725.
             t.card = "410";
             t.reason = "slip";
         }),
         true,
         false,
         {"", "", "", "10.00", "10.00", "10.00"},
         "725.00",
         "Cards 400.00 -> 410.00",
         true},
        {"a change without a reason",
         typed([](auto& t) {
             t.card = "410";
             // Spaces alone are no reason, so the change is listed but cannot be saved.
             t.reason = "  ";
         }),
         true,
         false,
         {"", "", "", "10.00", "10.00", "10.00"},
         "725.00",
         "Cards 400.00 -> 410.00",
         false},
        {"while saving",
         typed([](auto& t) {
             // Same input as the case that saves; the save already under way is what blocks it.
             t.card = "410";
             t.reason = "slip";
         }),
         true,
         true,
         {"", "", "", "10.00", "10.00", "10.00"},
         "725.00",
         "Cards 400.00 -> 410.00",
         false},
        {"more float is less cash",
         typed([](auto& t) { t.floatAmount = "210"; }),
         true,
         false,
         {"", "-10.00", "-10.00", "", "", "-10.00"},
         "705.00",
         "Less float 200.00 -> 210.00",
         false},
        {"the comma is the point",
         typed([](auto& t) {
             // Read as 512.30: 2.70 under the expected 515, with cash at 312.30 and the total at
             // 712.30.
             t.cash = "512,3";
             t.reason = "r";
         }),
         true,
         false,
         {"-2.70", "", "-2.70", "", "", "-2.70"},
         "712.30",
         "Cash drawer 515.00 -> 512.30",
         true},
        {"only the note",
         typed([](auto& t) {
             // A changed note is a correction in its own right, although no figure moves.
             t.note = "short";
             t.reason = "r";
         }),
         true,
         false,
         {"", "", "", "", "", ""},
         "715.00",
         "Note late -> short",
         true},
        {"nothing expected shows no difference",
         typed([](auto& t) {
             // The change still counts against the record; only the comparison with expected
             // figures has nothing to go by.
             t.card = "410";
             t.reason = "r";
         }),
         false,
         false,
         {"", "", "", "", "", ""},
         "725.00",
         "Cards 400.00 -> 410.00",
         true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const CashupAmendView view = CashupAmendView::of(closedCashup(item.expected), item.typed, item.saving, clock);
        QStringList differences;
        for (const char* label : {"Cash drawer", "Less float", "TOTAL Cash", "Cards", "TOTAL Cards", "TOTAL"}) {
            const CashupAmendRow* row = view.row(label);
            ASSERT_NE(row, nullptr) << label;
            differences.append(row->difference.text);
            // The sign is kept beside the text, so the two must agree; blank differences are left
            // out.
            if (!row->difference.text.isEmpty())
                EXPECT_EQ(row->difference.sign, row->difference.text.startsWith('-') ? -1 : 1) << label;
        }
        EXPECT_EQ(differences, item.differences);
        EXPECT_EQ(view.row("TOTAL")->counted, item.totalCounted);
        // No pending amendment is compared as empty text, which lets the table use "" for it.
        EXPECT_EQ(view.pending ? view.pending->summary() : QString(), item.pending);
        EXPECT_EQ(view.canSave, item.canSave);
    }
}

TEST(CashupAmendView, ShowsTheExpectedFiguresByRowAndCountsOnlyTheTotals)
{
    test::FakeClock clock;
    const Cashup cashup = closedCashup();
    const CashupAmendView view = CashupAmendView::of(cashup, cashupAmendStart(cashup), false, clock);
    QStringList labels, expected, counted;
    for (const CashupAmendRow& row : view.rows) {
        labels.append(row.label);
        expected.append(row.expected);
        counted.append(row.counted);
        // A row is a total exactly when it carries a counted figure, so the counts of single rows
        // are not repeated here.
        EXPECT_EQ(row.total, !row.counted.isEmpty()) << row.label.toStdString();
    }
    EXPECT_EQ(labels, (QStringList{"Cash drawer", "Less float", "Plus petty cash", "TOTAL Cash", "Cards", "Card fees",
                                   "TOTAL Cards", "TOTAL"}));
    // Zero petty cash is shown as a blank, while zero card fees are shown as 0.00.
    EXPECT_EQ(expected, (QStringList{"515.00", "200.00", "", "315.00", "400.00", "0.00", "400.00", "715.00"}));
    EXPECT_EQ(counted, (QStringList{"", "", "", "315.00", "", "", "400.00", "715.00"}));
    EXPECT_EQ(view.row("Tips"), nullptr);
}

}  // namespace
}  // namespace brelvo
