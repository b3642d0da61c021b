/*
 * Turns two asynchronous reads into plain values that a screen can draw. The list read is resolved
 * first, to the campaign its tag names; that campaign then gives the key for the activity read,
 * and both together give the results. Neither view keeps a reference to its input, and each starts
 * in its loading state until a read says otherwise.
 */
#pragma once

// What the campaign screen shows: for a read of the campaigns, which body and the campaign its
// tag names; for a read of that campaign's activity, its figures by heading and its days.

#include "base/di/async_value.h"
#include "core/connectivity/failure_after_lead.h"
#include "features/online/data/online_activity_repository.h"
#include "features/online/model/campaign.h"
#include "features/online/model/online_activity.h"
#include "utils/currency_formatter.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <optional>
#include <utility>

namespace brelvo {

// The body decides which other fields mean anything: the campaign is set only for shown, the
// notice only for failed and missing. Check the body before dereferencing the campaign.
struct CampaignScreenView {
    enum class Body { loading, failed, missing, shown };
    Body body = Body::loading;
    std::optional<Campaign> campaign{};  // shown
    QString notice{};                    // failed and missing

    static CampaignScreenView of(const AsyncValue<QList<Campaign>>& campaigns, const QString& tag)
    {
        // A reload that still holds an older list falls through and keeps the campaign on screen;
        // loading is shown only when there is nothing to draw.
        if (campaigns.isLoading() && !campaigns.hasValue())
            return {};
        // Tested before the value is read, so an error hides a list even if an older one is still
        // held.
        if (campaigns.hasError())
            return {.body = Body::failed,
                    .notice = failureAfterLead(QStringLiteral("Could not load: "), campaigns.error())};
        const QList<Campaign>& list = campaigns.value();
        // The match is exact, capitals included: "Friday10" does not find "friday10". Should two
        // campaigns share a tag, the first in the list wins.
        const auto found = std::find_if(list.begin(), list.end(), [&tag](const Campaign& c) { return c.tag == tag; });
        if (found == list.end())
            return {.body = Body::missing, .notice = QStringLiteral("No campaign with that tag.")};
        return {.body = Body::shown, .campaign = *found};
    }
};

// The activity a campaign's results are read from: every visit since its start day in `zone`, or
// only its own tag's when it has a code.
inline CampaignActivityKey campaignActivityKeyOf(const Campaign& campaign, const QTimeZone& zone)
{
    // The day begins at midnight in the given zone, not in UTC: a start of 5 March at UTC+10
    // counts from 14:00 UTC on 4 March.
    return {QDateTime(campaign.start, QTime(0, 0), zone),
            campaign.hasCode ? std::optional<QString>(campaign.tag) : std::nullopt};
}

struct CampaignResultsView {
    using Figures = QList<std::pair<QString, QString>>;  // label, value
    enum class State { loading, failed, shown };
    State state = State::loading;
    QString failure{};
    QList<std::pair<QString, Figures>> sections{};  // heading, figures
    QList<QStringList> days{};                      // day, visits, orders, order value
    bool operator==(const CampaignResultsView&) const = default;

    static CampaignResultsView of(const Campaign& campaign, const AsyncValue<OnlineActivity>& activity)
    {
        CampaignResultsView view;
        // Stricter than the campaign read above: a reload also goes back to loading, even when
        // older figures are held.
        if (activity.isLoading())
            return view;
        if (activity.hasError()) {
            view.state = State::failed;
            view.failure = failureAfterLead(QStringLiteral("Could not load visits: "), activity.error());
            return view;
        }
        view.state = State::shown;
        const SourceSummary& total = activity.value().total;
        const CurrencyFormatter money;
        Figures since{{QStringLiteral("Visits"), QString::number(total.visits)},
                      {QStringLiteral("Added to cart"), QString::number(total.addedToCart)},
                      {QStringLiteral("Opened checkout"), QString::number(total.openedCheckout)},
                      {QStringLiteral("Orders"), QString::number(total.orders)},
                      {QStringLiteral("Order value"), money.format(total.orderValue)}};
        // A campaign without a link keeps this row even at "0 sales"; one with a link gets it only
        // once there are counter sales.
        if (total.counterSales > 0 || !campaign.hasLink)
            since.append({QStringLiteral("At the counter: %1 %2")
                              .arg(total.counterSales)
                              .arg(total.counterSales == 1 ? QStringLiteral("sale") : QStringLiteral("sales")),
                          money.format(total.counterValue)});
        view.sections.append({QStringLiteral("Since it started"), since});
        // A cost counts by being present, not by its size, so a recorded cost of 0 still brings up
        // this section.
        if (campaign.cost || campaign.offer || total.discount > 0) {
            Figures spent{{QStringLiteral("Brought in"), money.format(total.orderValue + total.counterValue)}};
            if (campaign.offer || total.discount > 0)
                spent.append({QStringLiteral("Discount given"), money.format(total.discount)});
            if (campaign.cost) {
                spent.append({QStringLiteral("What it cost"), money.format(*campaign.cost)});
                // Web orders and counter sales both share the cost: 50 spent over 3 orders and 2
                // sales gives 10 each. With neither, a dash stands in and the division by zero is
                // avoided.
                const int count = total.orders + total.counterSales;
                spent.append({QStringLiteral("Cost per order"),
                              count == 0 ? QStringLiteral("-") : money.format(*campaign.cost / count)});
            }
            view.sections.append({QStringLiteral("Money"), spent});
        }
        // Days keep the order of the read. The C locale gives English day and month names whatever
        // the system language.
        for (const DaySummary& day : activity.value().days)
            view.days.append({QLocale::c().toString(day.day, QStringLiteral("ddd d MMM")), QString::number(day.visits),
                              QString::number(day.orders), money.format(day.orderValue)});
        return view;
    }
};

}  // namespace brelvo
