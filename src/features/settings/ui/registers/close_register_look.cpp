/*
 * Turns the texts typed into the close form and the session's expected takings into the strings
 * and signs to show. closeFormLook sets each field against its own expected amount, takes the
 * typed totals from typedCounts, and passes the differences through closeDifference. typedCounts
 * and expectedCounts also give the figures a close stores. Nothing here keeps state, so it can run
 * again on every change of the form.
 */
#include "features/settings/ui/registers/close_register_look.h"

#include "features/settings/ui/registers/cash_count_form.h"

#include "utils/double_extensions.h"

namespace brelvo {

namespace {

// Rounds before the test for zero: 0.1 + 0.2 - 0.3 leaves a tiny remainder in a double, which
// would otherwise show as a coloured zero.
DifferenceLook closeDifference(double value)
{
    const double shown = round2(value);
    if (shown == 0)
        return {};
    return {moneyText(shown), shown < 0 ? -1 : 1};
}

}  // namespace

double round2(double value)
{
    return toTwoDecimals(value);
}

CashupCounts typedCounts(const CloseFormTexts& typed)
{
    return CashupCounts::fromInputs(readMoneyText(typed.card), readMoneyText(typed.fees), readMoneyText(typed.cash),
                                    readMoneyText(typed.floatAmount), readMoneyText(typed.petty));
}

// No petty cash is ever expected. With 500 cash in and 20 cashed out, totalCash is 480.
CashupCounts expectedCounts(const PaymentsSummary& expected)
{
    return CashupCounts{.cash = expected.drawer,
                        .floatAmount = expected.floatAmount,
                        .pettyCash = 0,
                        .totalCash = round2(expected.cashIn - expected.cashout),
                        .card = expected.cardIn,
                        .cardFees = expected.cardFee,
                        .totalCard = round2(expected.cardIn + expected.cardFee)};
}

bool isEmptyClose(const CloseFormTexts& typed)
{
    // Float and petty are left out on purpose: the page fills in the float itself, so counting it
    // would make an untouched form look filled.
    return typed.cash.isEmpty() && typed.card.isEmpty() && typed.fees.isEmpty() && typed.note.trimmed().isEmpty();
}

CloseFormLook closeFormLook(const PaymentsSummary& expected, const CloseFormTexts& typed)
{
    // Fees alone do not bring out the drawer, card and fees differences; cash or card must be
    // typed first.
    const bool showDiffs = !typed.cash.isEmpty() || !typed.card.isEmpty();
    const CashupCounts counts = typedCounts(typed);
    const auto fieldRow = [&](double expectedAmount, const QString& field, bool follows, double sign = 1) {
        FigureRowLook row{.expected = moneyText(expectedAmount), .actual = {}, .difference = {}};
        if (!field.isEmpty() && (!follows || showDiffs))
            row.difference = closeDifference(sign * (readMoneyText(field) - expectedAmount));
        return row;
    };
    CloseFormLook look;
    look.drawer = fieldRow(expected.drawer, typed.cash, true);
    // The sign is turned because the float is taken off the cash: 120 typed against 100 expected
    // shows as -20.
    look.floatAmount = fieldRow(expected.floatAmount, typed.floatAmount, false, -1);
    look.petty = fieldRow(0, typed.petty, false);
    // fieldRow wrote a zero here; the difference against that zero stays.
    look.petty.expected.clear();
    look.card = fieldRow(expected.cardIn, typed.card, true);
    look.fees = fieldRow(expected.cardFee, typed.fees, true);

    const double cashExpected = expected.cashIn - expected.cashout;
    const double cardExpected = expected.cardIn + expected.cardFee;
    const bool cashTyped = !typed.cash.isEmpty();
    const bool cardTyped = !typed.card.isEmpty();
    look.cashTotal = {moneyText(cashExpected), cashTyped ? moneyText(counts.totalCash) : QString(),
                      showDiffs && cashTyped ? closeDifference(counts.totalCash - cashExpected) : DifferenceLook{}};
    look.cardTotal = {moneyText(cardExpected), cardTyped ? moneyText(counts.totalCard) : QString(),
                      showDiffs && cardTyped ? closeDifference(counts.totalCard - cardExpected) : DifferenceLook{}};
    const bool both = cashTyped && cardTyped;
    look.received = {moneyText(cashExpected + cardExpected), both ? moneyText(counts.totalCash + counts.totalCard) : QString(),
                     showDiffs && both ? closeDifference(counts.totalCash + counts.totalCard - cashExpected - cardExpected)
                                       : DifferenceLook{}};
    look.onAccount = moneyText(expected.accountDr);
    look.vouchers = moneyText(expected.vouchersIn);
    return look;
}

}  // namespace brelvo
