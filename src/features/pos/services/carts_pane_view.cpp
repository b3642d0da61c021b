/*
 * Reduces a read of the day to one view through a chain of early returns: loading, failed without
 * a list, rows, or empty. The online count and the printing flag are taken from the whole day
 * before the filter applies, so changing the chip does not change them.
 */
#include "features/pos/services/carts_pane_view.h"

#include "core/connectivity/offline_error.h"
#include "core/connectivity/staff_sentence.h"
#include "utils/log_categories.h"

#include <algorithm>

namespace brelvo {

namespace {

QString settledText(OrdersFilter filter)
{
    switch (filter) {
    case OrdersFilter::open: return QStringLiteral("Everything on this day is settled");
    case OrdersFilter::newOnline: return QStringLiteral("No online orders waiting");
    case OrdersFilter::toFulfil: return QStringLiteral("Nothing left to hand over");
    case OrdersFilter::rejected: return QStringLiteral("No rejected orders");
    case OrdersFilter::all: break;
    }
    return QStringLiteral("No orders on this day");
}

}  // namespace

QString CartsPaneView::chipText(OrdersFilter filter) const
{
    QString label = OrdersFilters::chipLabel(filter);
    // Three waiting orders add " (3)" to the label; zero leaves it bare.
    if (filter == OrdersFilter::newOnline && waitingOnline > 0)
        label += QStringLiteral(" (%1)").arg(waitingOnline);
    return label;
}

CartsPaneView cartsPaneViewOf(bool dayKnown, const std::optional<QList<Cart>>& orders, std::exception_ptr failure,
                              OrdersFilter filter)
{
    CartsPaneView view;
    const QList<Cart> day = orders.value_or(QList<Cart>{});
    view.waitingOnline = static_cast<int>(std::count_if(day.begin(), day.end(), isPendingOnlineOrder));
    view.printingOffered = !day.isEmpty();
    // The default `loading` stands here. An unknown day stays loading even when a list or a
    // failure was passed in.
    if (!dayKnown || (!orders && !failure))
        return view;
    // With no list to fall back on, the failure takes the whole pane; the offline case carries no
    // notice text.
    if (!orders) {
        view.shows = isOfflineError(failure) ? CartsPaneShows::offline : CartsPaneShows::error;
        if (view.shows == CartsPaneShows::error)
            view.notice = staffSentence(failure, QStringLiteral("Couldn't load the orders."), lcPos());
        return view;
    }
    // A list is shown: a failed refresh says why it may be old.
    if (failure)
        view.strip = isOfflineError(failure) ? CartsPaneStrip::offline : CartsPaneStrip::stale;
    view.passing = applyOrdersFilter(day, filter);
    if (!view.passing.isEmpty()) {
        view.shows = CartsPaneShows::rows;
        return view;
    }
    view.shows = CartsPaneShows::empty;
    view.notice = day.isEmpty() ? QStringLiteral("No orders on this day") : settledText(filter);
    // Tells a day without orders from one whose orders the chip hides: one hidden order gives "1
    // order on this day", three give "3 orders on this day".
    if (!day.isEmpty())
        view.count = QStringLiteral("%1 %2 on this day")
                         .arg(day.size())
                         .arg(day.size() == 1 ? QStringLiteral("order") : QStringLiteral("orders"));
    return view;
}

}  // namespace brelvo
