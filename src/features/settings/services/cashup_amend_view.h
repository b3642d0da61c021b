#pragma once

// What the correction of a closed cash-up shows for what is typed in it: the expected figures
// beside the counted ones with their differences, by row, what saving would record, and whether
// it may be saved (something changed, a reason given, no save running).

#include "base/clock.h"
#include "features/settings/model/cashup.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// The correction's working values, started from the cash-up.
struct CashupAmendStart {
    QString cash, floatAmount, petty, card, fees;
    QString note;
    QString reason;
    CashCounts cashUnits;
    bool operator==(const CashupAmendStart&) const = default;
};
CashupAmendStart cashupAmendStart(const Cashup& cashup);
CashupCounts amendCounts(const CashupAmendStart& typed);

// A difference of the correction form: counted less expected (expected less counted for the
// float), two decimals, no plus sign; empty when it rounds to zero or nothing was expected.
struct AmendDifference {
    QString text;
    int sign = 0;
    bool operator==(const AmendDifference&) const = default;
};
AmendDifference amendDifference(double counted, std::optional<double> expected, bool turnedRound = false);

struct CashupAmendRow {
    QString label;  // "Cash drawer", "Less float", ..., "TOTAL"
    bool total = false;
    QString expected;  // empty when nothing was expected
    QString counted;   // totals only: the sum of what is typed
    AmendDifference difference;
    bool operator==(const CashupAmendRow&) const = default;
};

struct CashupAmendView {
    QList<CashupAmendRow> rows;  // in the form's order
    std::optional<CashupAmendment> pending;
    bool canSave = false;

    const CashupAmendRow* row(const QString& label) const;
    static CashupAmendView of(const Cashup& cashup, const CashupAmendStart& typed, bool saving, const Clock& clock);
};

}  // namespace brelvo
