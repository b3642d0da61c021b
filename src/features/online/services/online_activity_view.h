#pragma once

// What the activity screen shows of a period's numbers, as texts: the headline, a row per
// source that had visits or web orders, and a row per day with the campaigns that started on it.

#include "features/online/model/campaign.h"
#include "features/online/model/online_activity.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

struct OnlineActivityView {
    QString headline;              // "12 visits, 1 order, $25.50"
    QList<QStringList> sources;    // Came from, Visits, Added to cart, Opened checkout, Orders, Order value
    QList<QStringList> days;       // Day, Visits, Orders, Order value

    static OnlineActivityView of(const OnlineActivity& activity, const QList<Campaign>& campaigns);
};

// The banner over the online screens: whether customers can order now.
struct OnlineStatusLook {
    bool taking = false;
    QString text;

    static OnlineStatusLook of(bool onlineCheckout);
};

// A source's numbers on one line: "1 visit · 0 orders · $0.00", then " · 2 at the counter" and
// " · $4.00 off" when there are any; "No visits yet" without a summary.
QString sourceNumbers(const std::optional<SourceSummary>& summary);

// " · 10% off with FRIDAY10", with " (paused)" while off; empty without an offer.
QString campaignOfferWords(const Campaign& campaign);

}  // namespace brelvo
