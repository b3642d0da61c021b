#pragma once

// What the register close form shows for the texts typed so far against the session's expected
// takings, and the figures a close stores: a pure function of both.

#include "features/settings/model/cashup.h"
#include "features/settings/model/payments_summary.h"

#include <QString>

namespace brelvo {

// The six texts of the form as typed.
struct CloseFormTexts {
    QString cash;
    QString floatAmount;
    QString petty;
    QString card;
    QString fees;
    QString note;
};

// A difference as shown: empty when none is shown; `sign` picks its colour (below zero danger,
// above zero success).
struct DifferenceLook {
    QString text;
    int sign = 0;
    bool operator==(const DifferenceLook&) const = default;
};

struct FigureRowLook {
    QString expected;   // empty: no expected amount shown
    QString actual;     // the totals' typed figures; the field rows show their fields instead
    DifferenceLook difference;
    bool operator==(const FigureRowLook&) const = default;
};

struct CloseFormLook {
    FigureRowLook drawer, floatAmount, petty, card, fees;
    FigureRowLook cashTotal, cardTotal, received;
    QString onAccount;
    QString vouchers;
};

CloseFormLook closeFormLook(const PaymentsSummary& expected, const CloseFormTexts& typed);

// The typed figures (empty or unreadable as 0, the comma as the point) and the expected ones a
// close stores.
CashupCounts typedCounts(const CloseFormTexts& typed);
CashupCounts expectedCounts(const PaymentsSummary& expected);

// Nothing in the drawer, cards and fees fields and a blank note: a close with no data.
bool isEmptyClose(const CloseFormTexts& typed);

// Two decimals rounded half away from zero, as the totals are stored.
double round2(double value);

}  // namespace brelvo
