/*
 * Turns the dashboard's loaded lists into what the screen shows, with no reads of its own. Lists
 * without a value are passed to the work list service as empty, so the work can be partial until
 * loaded is true. The cards and texts are then derived from the steps that service returns.
 */
#include "features/inventory/services/stock/inventory_dashboard_view.h"

#include <algorithm>

namespace brelvo {

namespace {

template <typename T>
QList<T> latestOr(const AsyncValue<QList<T>>& value)
{
    const QList<T>* latest = value.latestValue();
    return latest ? *latest : QList<T>{};
}

// An error beside an earlier value does not count as failed: the screen can go on showing that
// value.
template <typename T>
bool failedWithout(const AsyncValue<T>& value)
{
    return value.hasError() && !value.latestValue();
}

}  // namespace

InventoryDashboardView inventoryDashboardOf(const InventoryDashboardInputs& in, const WorkListService& work)
{
    InventoryDashboardView view;
    // An empty list that has been read counts as loaded; only a list with no value at all holds
    // this back.
    view.loaded = in.items.latestValue() && in.summaries.latestValue() && in.openCounts.latestValue()
                  && in.recentCounts.latestValue() && in.openDeliveries.latestValue()
                  && in.recentDeliveries.latestValue() && in.products.latestValue();
    if (in.siteId)
        view.work = work.build(latestOr(in.items), in.gap, in.nowUtc, in.oldest, latestOr(in.openDeliveries),
                               latestOr(in.openCounts), latestOr(in.products), latestOr(in.recentDeliveries),
                               latestOr(in.recentCounts), in.settings, *in.siteId, latestOr(in.summaries));
    const bool anyDone = std::any_of(view.work.steps.begin(), view.work.steps.end(), [](bool done) { return done; });
    // any_of is false for an empty list, so the check for steps keeps the card away when there are
    // none.
    view.showWhy = view.loaded && !view.work.steps.isEmpty() && !anyDone;
    view.showStart = view.loaded && !view.work.steps.isEmpty();
    // One failed list is enough, even while others still load. It excludes loaded, since the
    // failed list has no value.
    view.notReadFailed = failedWithout(in.items) || failedWithout(in.summaries) || failedWithout(in.openCounts)
                         || failedWithout(in.recentCounts) || failedWithout(in.openDeliveries)
                         || failedWithout(in.recentDeliveries) || failedWithout(in.products);
    view.notReadText = view.notReadFailed ? QStringLiteral("Couldn't load your stock. Pull down to try again.")
                                          : QStringLiteral("Loading your stock…");
    view.nothingToDoText = view.work.steps.isEmpty() ? QStringLiteral("Nothing needs you today.")
                                                     : QStringLiteral("Nothing needs you yet.");
    return view;
}

}  // namespace brelvo
