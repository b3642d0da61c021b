#include "features/roster/model/coverage_layout.h"

#include "core/theme/oklch.h"
#include "features/food_safety/model/day_key.h"

#include <algorithm>

namespace brelvo {

CoverageAxis CoverageAxis::unite(const std::optional<CoverageAxis>& other) const
{
    if (!other)
        return *this;
    return CoverageAxis{std::min(startMinute, other->startMinute), std::max(endMinute, other->endMinute)};
}

double CoverageAxis::fractionOf(int minute) const
{
    if (endMinute <= startMinute)
        return 0.0;
    const double fraction = static_cast<double>(minute - startMinute) / (endMinute - startMinute);
    return std::clamp(fraction, 0.0, 1.0);
}

int CoverageAxis::rowCount() const
{
    const int length = endMinute - startMinute;
    return length <= 0 ? 0 : (length + 29) / 30;
}

QString CoverageAxis::toString() const
{
    return QStringLiteral("CoverageAxis(%1-%2)").arg(startMinute).arg(endMinute);
}

namespace {

QList<Shift> coverageValid(const QList<Shift>& shifts)
{
    QList<Shift> valid;
    for (const Shift& shift : shifts)
        if (!shift.problem())
            valid.append(shift);
    return valid;
}

}  // namespace

CoverageAxis coverageAxis(const std::optional<DemandCurve>& curve, const QList<Shift>& shifts)
{
    std::optional<int> low;
    std::optional<int> high;
    if (curve) {
        if (const std::optional<CoverageAxis> trading = curve->tradingAxis()) {
            low = trading->startMinute;
            high = trading->endMinute;
        }
    }
    for (const Shift& shift : coverageValid(shifts)) {
        const MinuteSpan span = shift.span();
        const int start = span.start - span.start % 60;
        const int end = span.end > 1440 ? 1440 : (span.end + 59) / 60 * 60;
        low = low ? std::min(*low, start) : start;
        high = high ? std::max(*high, end) : end;
    }
    if (!low || !high || *low >= *high)
        return CoverageAxis{};
    return CoverageAxis{*low, *high};
}

QList<CoverageBar> layoutLanes(const QList<Shift>& shifts)
{
    QList<Shift> sorted = coverageValid(shifts);
    std::stable_sort(sorted.begin(), sorted.end(), [](const Shift& a, const Shift& b) {
        const MinuteSpan x = a.span();
        const MinuteSpan y = b.span();
        if (x.start != y.start)
            return x.start < y.start;
        if (x.end != y.end)
            return x.end < y.end;
        return a.id < b.id;
    });
    QList<CoverageBar> bars;
    qsizetype clusterStart = 0;
    int clusterEnd = 0;
    int cluster = -1;
    QList<int> laneEnds;
    const auto closeCluster = [&](qsizetype until) {
        for (qsizetype i = clusterStart; i < until; ++i)
            bars[i].laneCount = static_cast<int>(laneEnds.size());
    };
    for (const Shift& shift : sorted) {
        const MinuteSpan span = shift.span();
        if (cluster < 0 || span.start >= clusterEnd) {
            if (cluster >= 0)
                closeCluster(bars.size());
            ++cluster;
            clusterStart = bars.size();
            clusterEnd = span.end;
            laneEnds.clear();
        } else {
            clusterEnd = std::max(clusterEnd, span.end);
        }
        int lane = 0;
        while (lane < laneEnds.size() && laneEnds[lane] > span.start)
            ++lane;
        if (lane == laneEnds.size())
            laneEnds.append(span.end);
        else
            laneEnds[lane] = span.end;
        bars.append(CoverageBar{shift, lane, 1, cluster});
    }
    if (cluster >= 0)
        closeCluster(bars.size());
    return bars;
}

bool coverageRowIsEmpty(const CoverageAxis& axis, int row, const QList<MinuteSpan>& spans)
{
    const MinuteSpan rowSpan{axis.startMinute + 30 * row, axis.startMinute + 30 * row + 30};
    return std::none_of(spans.begin(), spans.end(), [&](const MinuteSpan& span) { return span.overlaps(rowSpan); });
}

QList<BusyGap> busyGaps(const std::optional<DemandCurve>& curve, const QList<QDate>& days, const QList<Shift>& shifts,
                        const QDateTime& now)
{
    QList<BusyGap> gaps;
    if (!curve)
        return gaps;
    const QList<Shift> valid = coverageValid(shifts);
    const QDate today = now.date();
    for (qsizetype i = 0; i < days.size(); ++i) {
        const QDate& day = days[i];
        if (day < today)
            continue;
        const QString key = dayKey(day);
        const std::optional<QString> previous = i >= 1 ? std::optional(dayKey(days[i - 1])) : std::nullopt;
        QList<MinuteSpan> covered;
        for (const Shift& shift : valid) {
            const MinuteSpan span = shift.span();
            if (shift.date == key)
                covered.append(span);
            else if (previous && shift.date == *previous && span.end > 1440)
                covered.append(MinuteSpan{0, span.end - 1440});
        }
        for (int hour = 0; hour < 24; ++hour) {
            const std::optional<BusyLevel> level = curve->levelOn(day.dayOfWeek(), hour);
            if (level != BusyLevel::busy && level != BusyLevel::veryBusy)
                continue;
            const MinuteSpan hourSpan{hour * 60, hour * 60 + 60};
            if (std::none_of(covered.begin(), covered.end(),
                             [&](const MinuteSpan& span) { return span.overlaps(hourSpan); }))
                gaps.append(BusyGap{day, hour});
        }
    }
    return gaps;
}

QString wallClockAt(int minute)
{
    const int m = ((minute % 1440) + 1440) % 1440;
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

const QList<Swatch>& staffSwatches()
{
    static const QList<Swatch> swatches = [] {
        QList<Swatch> kept;
        for (const Swatch& swatch : swatchPalette())
            if (!swatch.neutral)
                kept.append(swatch);
        return kept;
    }();
    return swatches;
}

const Swatch& swatchForStaff(const QString& staffId)
{
    if (staffId.isEmpty())
        return kStone();
    quint32 hash = 2166136261u;
    for (const QChar unit : staffId) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    const QList<Swatch>& swatches = staffSwatches();
    return swatches[static_cast<qsizetype>(hash % static_cast<quint32>(swatches.size()))];
}

std::optional<QColor> busyShade(std::optional<BusyLevel> level)
{
    if (!level)
        return std::nullopt;
    static const QColor base = Oklch(0.72, 0.17, 55).toColor();
    QColor shade = base;
    switch (*level) {
    case BusyLevel::quiet: shade.setAlphaF(0.16f); break;
    case BusyLevel::busy: shade.setAlphaF(0.36f); break;
    case BusyLevel::veryBusy: shade.setAlphaF(0.62f); break;
    }
    return shade;
}

}  // namespace brelvo
