#pragma once

// The arithmetic under the coverage view, free of drawing: the stretch of day it spans, lanes for
// overlapping shifts, busy hours nobody is rostered for, and each staff member's colour. Shifts
// with a problem take part in nothing here.

#include "core/theme/swatch.h"
#include "features/roster/model/demand_curve.h"
#include "features/roster/model/shift.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

struct CoverageAxis {
    int startMinute = 360;   // from midnight
    int endMinute = 1080;    // at most 1440

    CoverageAxis unite(const std::optional<CoverageAxis>& other) const;
    // 0 at the start, 1 at the end, clamped; 0 on an empty axis.
    double fractionOf(int minute) const;
    // Rows of 30 minutes, the last one cut short.
    int rowCount() const;
    QString toString() const;

    bool operator==(const CoverageAxis&) const = default;
};

struct CoverageBar {
    Shift shift;
    int lane = 0;
    int laneCount = 1;
    int cluster = 0;

    bool operator==(const CoverageBar&) const = default;
};

struct BusyGap {
    QDate day;
    int hour = 0;

    bool operator==(const BusyGap&) const = default;
};

// The demand's trading hours widened to every valid shift, to whole hours; 06:00-18:00 without either.
CoverageAxis coverageAxis(const std::optional<DemandCurve>& curve, const QList<Shift>& shifts);
// One day's shifts in clusters of overlaps, each in the lowest lane free at its start.
QList<CoverageBar> layoutLanes(const QList<Shift>& shifts);
bool coverageRowIsEmpty(const CoverageAxis& axis, int row, const QList<MinuteSpan>& spans);
// Busy and very busy hours of today and later days of `days` that no shift covers; a shift past
// midnight covers the next listed day's first hours.
QList<BusyGap> busyGaps(const std::optional<DemandCurve>& curve, const QList<QDate>& days, const QList<Shift>& shifts,
                        const QDateTime& now);
// "HH:MM" of a minute, taken round the clock.
QString wallClockAt(int minute);
// The palette without its neutrals.
const QList<Swatch>& staffSwatches();
// The same colour on every device: FNV-1a of the id's UTF-16 units; stone for an open shift ("").
const Swatch& swatchForStaff(const QString& staffId);
std::optional<QColor> busyShade(std::optional<BusyLevel> level);

}  // namespace brelvo
