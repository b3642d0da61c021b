/*
 * Folds visits and orders into a total, a summary per source and a row per calendar day. The days
 * are laid out first, and their index then decides which records belong to the period, so a record
 * whose day is not in it counts nowhere. Visits are folded before orders; sorting and reversing
 * come last.
 */
#include "features/online/model/online_activity.h"

#include <QHash>

#include <algorithm>

namespace brelvo {

namespace {

// Stages are cumulative: a visit at stage 3 adds to all three counters.
void countVisit(SourceSummary& source, int stage)
{
    ++source.visits;
    if (stage > 1)
        ++source.addedToCart;
    if (stage > 2)
        ++source.openedCheckout;
}

void countOrder(SourceSummary& source, const OnlineOrderRecord& order)
{
    source.discount += order.discount;
    if (order.atCounter) {
        ++source.counterSales;
        source.counterValue += order.amount;
    } else {
        ++source.orders;
        source.orderValue += order.amount;
    }
}

}  // namespace

OnlineActivity OnlineActivity::summarise(const QDateTime& from, const QList<OnlineOrderRecord>& orders,
                                         const QDateTime& to, const QList<VisitRecord>& visits, const QTimeZone& zone)
{
    OnlineActivity activity;
    QList<SourceSummary> sources;   // first-seen order
    // The reference points into `sources`, and a later call may append and move the elements, so
    // use it at once. Records without a tag share one source.
    const auto sourceOf = [&sources](const std::optional<QString>& tag) -> SourceSummary& {
        for (SourceSummary& source : sources)
            if (source.tag == tag)
                return source;
        sources.append(SourceSummary{.tag = tag});
        return sources.last();
    };
    QList<DaySummary> days;
    QHash<QDate, qsizetype> dayAt;
    const QDate last = to.toTimeZone(zone).date();
    // Both end days are included. An invalid start, or an end before the start, gives no days and
    // so an empty summary.
    for (QDate day = from.toTimeZone(zone).date(); day.isValid() && day <= last; day = day.addDays(1)) {
        dayAt.insert(day, days.size());
        days.append(DaySummary{.day = day});
    }

    for (const VisitRecord& visit : visits) {
        const auto found = dayAt.constFind(visit.at.toTimeZone(zone).date());
        if (found == dayAt.constEnd())
            continue;
        ++days[*found].visits;
        countVisit(activity.total, visit.stage);
        countVisit(sourceOf(visit.ref), visit.stage);
    }
    for (const OnlineOrderRecord& order : orders) {
        if (!order.counts)
            continue;
        const auto found = dayAt.constFind(order.placedAt.toTimeZone(zone).date());
        if (found == dayAt.constEnd())
            continue;
        countOrder(activity.total, order);
        countOrder(sourceOf(order.ref), order);
        // Till sales reach the total and their source, but not the daily rows, which hold web
        // orders only.
        if (!order.atCounter) {
            ++days[*found].orders;
            days[*found].orderValue += order.amount;
        }
    }

    // Stable, so sources equal in visits and orders keep the order in which they were first seen.
    std::stable_sort(sources.begin(), sources.end(), [](const SourceSummary& a, const SourceSummary& b) {
        if (a.tag.has_value() != b.tag.has_value())
            return a.tag.has_value();
        if (a.visits != b.visits)
            return a.visits > b.visits;
        return a.orders > b.orders;
    });
    activity.sources = sources;
    // Must follow both loops, because `dayAt` holds positions in oldest-first order.
    std::reverse(days.begin(), days.end());
    activity.days = days;
    return activity;
}

}  // namespace brelvo
