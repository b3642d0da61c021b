#pragma once

// How busy the shop has been: distinct orders per ISO weekday (1 = Monday) and local hour,
// summed over the counted weeks, and the reads the coverage view shades from.

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace brelvo {

struct CoverageAxis;

enum class BusyLevel { quiet, busy, veryBusy };
QString label(BusyLevel level);   // "Quiet", "Busy", "Very busy"

struct DemandCurve {
    QMap<int, QMap<int, int>> byWeekdayHour{};   // only the weekday hours that sold
    int weeks = 4;

    int peak() const;
    bool isEmpty() const { return peak() == 0; }
    int ordersOn(int weekday, int hour) const;
    // Summed over the weekdays.
    int ordersAt(int hour) const;
    // None below 4 orders; else by the share of the peak, from two thirds very busy, from one third busy.
    std::optional<BusyLevel> levelOn(int weekday, int hour) const;
    // From the first to the end of the last hour with at least 4 orders over the week; none without one.
    std::optional<CoverageAxis> tradingAxis() const;

    bool operator==(const DemandCurve&) const = default;
};

// The orders per weekday and hour sold from `from` (included) to `to` (excluded).
QString rosterDemandSql(const QDate& from, const QDate& to);
// Rows of "weekday", "hour" and "orders"; a row that is not whole numbers in range is skipped.
DemandCurve demandCurveFromRows(const QList<QJsonObject>& rows);

}  // namespace brelvo
