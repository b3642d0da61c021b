#pragma once

// What the chosen cash-up's detail shows: its close day, the corrected chip, who opened and closed
// it and when (the stored wall clock, whatever the device's zone), the cash count by unit, the
// counted figures against the expected ones with signed differences, and the corrections.

#include "features/settings/model/cashup.h"
#include "features/settings/services/money_text.h"
#include "utils/date_extensions.h"
#include "utils/double_extensions.h"

#include <QList>
#include <QString>
#include <QTimeZone>

#include <algorithm>
#include <optional>

namespace brelvo {

// A difference of the detail: counted less expected to cents, "+" above zero; `sign` picks
// success, danger or the muted tone at zero.
struct CashupSignedLook {
    QString text;
    int sign = 0;
    bool operator==(const CashupSignedLook&) const = default;
};
inline CashupSignedLook cashupSigned(double counted, double expected)
{
    const double d = toTwoDecimals(counted - expected);
    if (d == 0)
        return CashupSignedLook{.text = moneyText(0), .sign = 0};
    return CashupSignedLook{.text = (d > 0 ? QStringLiteral("+") : QString()) + moneyText(d), .sign = d > 0 ? 1 : -1};
}

// "Corrected", "Corrected 3 times"; empty for a cash-up never corrected.
inline QString cashupCorrectedChip(const Cashup& cashup)
{
    const qsizetype times = cashup.amendments.size();
    if (times == 0)
        return {};
    return times == 1 ? QStringLiteral("Corrected") : QStringLiteral("Corrected %1 times").arg(times);
}

// A stored time as its own wall clock, whatever the device's zone; the text itself when unreadable.
inline QString cashupWallClock(const QString& stored, const QString& pattern, const QTimeZone& zone)
{
    try {
        return formatDate(DateTimeTz::parseToSame(stored, zone), pattern);
    } catch (...) {
        return stored;
    }
}

struct CashupUnitRow {
    QString unit;
    QString count;
    QString amount;
    bool operator==(const CashupUnitRow&) const = default;
};

struct CashupCompareRow {
    QString label;
    QString counted;
    std::optional<QString> expected{};  // "exp 20.00"; none where nothing was expected
    CashupSignedLook difference{};
    bool total = false;
    bool ruleAfter = false;
    bool operator==(const CashupCompareRow&) const = default;
};

struct CashupCorrectionLook {
    QString when;  // the stored wall clock and who corrected it
    QString summary;
    QString reason;
    bool operator==(const CashupCorrectionLook&) const = default;
};

struct CashupDetailView {
    QString date;
    QString correctedChip;
    QString opened;
    QString closed;
    QString user;
    QString note;
    QString countTitle;
    QList<CashupUnitRow> units;  // largest unit first
    QString unitsTotal;
    QString compareCaption;
    bool expectedRecorded = false;
    QList<CashupCompareRow> compare;
    QString correctionsTitle;  // empty when never corrected
    QList<CashupCorrectionLook> corrections;

    static CashupDetailView of(const Cashup& cashup, const QTimeZone& zone)
    {
        CashupDetailView view;
        view.date = cashupWallClock(cashup.timestamp, QStringLiteral("EEE, d MMM yyyy"), zone);
        view.correctedChip = cashupCorrectedChip(cashup);
        view.opened = cashupWallClock(cashup.openDate, QStringLiteral("dd MMM yyyy HH:mm"), zone);
        view.closed = cashupWallClock(cashup.timestamp, QStringLiteral("dd MMM yyyy HH:mm"), zone);
        // Named, never by the account's raw id.
        view.user = cashup.username.isEmpty() ? QStringLiteral("Unknown") : cashup.username;
        view.note = cashup.note.value_or(QString());
        view.countTitle =
            QStringLiteral("Cash count ") + (cashup.cash.isEmpty() ? QStringLiteral("(none)") : QString());
        CashCounts sorted = cashup.cash;
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [unit, count] : sorted)
            view.units.append({moneyText(unit), QString::number(count), moneyText(unit * static_cast<double>(count))});
        view.unitsTotal = moneyText(cashup.totalCashUnits());
        const std::optional<CashupCounts>& expected = cashup.expected;
        view.expectedRecorded = expected.has_value();
        view.compareCaption = expected ? QStringLiteral("Counted amount, with expected / difference below")
                                       : QStringLiteral("Expected figures were not recorded for this cashup.");
        const CashupCounts& counted = cashup.counts;
        const auto row = [&](const char* label, double value, std::optional<double> expectedValue, bool total,
                             bool ruleAfter = false) {
            CashupCompareRow shown{.label = QString::fromUtf8(label),
                                   .counted = moneyText(value),
                                   .total = total,
                                   .ruleAfter = ruleAfter};
            if (expectedValue) {
                shown.expected = QStringLiteral("exp ") + moneyText(*expectedValue);
                shown.difference = cashupSigned(value, *expectedValue);
            }
            view.compare.append(shown);
        };
        const auto exp = [&](double CashupCounts::*field) -> std::optional<double> {
            return expected ? std::optional<double>((*expected).*field) : std::nullopt;
        };
        row("Cash drawer", counted.cash, exp(&CashupCounts::cash), false);
        row("Less float", counted.floatAmount, exp(&CashupCounts::floatAmount), false);
        row("Plus petty cash", counted.pettyCash, std::nullopt, false);
        row("TOTAL Cash", counted.totalCash, exp(&CashupCounts::totalCash), true, true);
        row("Cards", counted.card, exp(&CashupCounts::card), false);
        row("Card fees", counted.cardFees, exp(&CashupCounts::cardFees), false);
        row("TOTAL Cards", counted.totalCard, exp(&CashupCounts::totalCard), true, true);
        row("TOTAL", toTwoDecimals(counted.totalCash + counted.totalCard),
            expected ? std::optional<double>(toTwoDecimals(expected->totalCash + expected->totalCard)) : std::nullopt,
            true);
        if (cashup.isAmended())
            view.correctionsTitle = QStringLiteral("Corrections (%1)").arg(cashup.amendments.size());
        for (const CashupAmendment& amendment : cashup.amendments)
            view.corrections.append({cashupWallClock(amendment.at, QStringLiteral("d MMM yyyy, HH:mm"), zone)
                                         + QStringLiteral(" \u00b7 ") + amendment.byName,
                                     amendment.summary(), QStringLiteral("Reason: ") + amendment.reason});
        return view;
    }
};

}  // namespace brelvo
