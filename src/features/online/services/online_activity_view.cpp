/*
 * Turns activity numbers and campaigns into finished texts, so the screens only have to place
 * them. Campaigns are first indexed by tag and by start day, and the source and day rows then look
 * their names up there. The one-line texts for a source and an offer stand apart but share the
 * same counting and money wording.
 */
#include "features/online/services/online_activity_view.h"

#include "utils/currency_formatter.h"

#include <QHash>
#include <QLocale>

namespace brelvo {

namespace {

// Only exactly 1 takes the singular, so zero reads "0 visits".
QString counted(int count, const char* one, const char* many)
{
    return QString::number(count) + u' ' + QString::fromLatin1(count == 1 ? one : many);
}

}  // namespace

OnlineActivityView OnlineActivityView::of(const OnlineActivity& activity, const QList<Campaign>& campaigns)
{
    const CurrencyFormatter money;
    QHash<QString, QString> names;
    QHash<QDate, QStringList> started;
    for (const Campaign& campaign : campaigns) {
        // If two campaigns share a tag, the later one's name replaces the earlier. The start-day
        // index below appends instead, so campaigns starting on the same day are all named.
        names.insert(campaign.tag, campaign.name);
        started[campaign.start].append(campaign.name);
    }
    OnlineActivityView view;
    view.headline = counted(activity.total.visits, "visit", "visits") + QStringLiteral(", ")
                    + counted(activity.total.orders, "order", "orders") + QStringLiteral(", ")
                    + money.format(activity.total.orderValue);
    for (const SourceSummary& source : activity.sources) {
        // A source with only counter sales or cart activity gets no row; the headline is built
        // from the total and does not change with what is skipped here.
        if (source.visits == 0 && source.orders == 0)
            continue;
        // A tag that belongs to no listed campaign is shown as the tag itself.
        const QString from = !source.tag ? QStringLiteral("No tag") : names.value(*source.tag, *source.tag);
        view.sources.append({from, QString::number(source.visits), QString::number(source.addedToCart),
                             QString::number(source.openedCheckout), QString::number(source.orders),
                             money.format(source.orderValue)});
    }
    const QLocale english(QLocale::English);
    for (const DaySummary& day : activity.days) {
        QStringList label{english.toString(day.day, QStringLiteral("ddd d MMM"))};
        // The lookup gives an empty list for a day without starts, and unlike the [] used above it
        // adds no entry.
        for (const QString& name : started.value(day.day))
            label.append(name + QStringLiteral(" started"));
        view.days.append({label.join(QStringLiteral(" · ")), QString::number(day.visits), QString::number(day.orders),
                          money.format(day.orderValue)});
    }
    return view;
}

OnlineStatusLook OnlineStatusLook::of(bool onlineCheckout)
{
    if (onlineCheckout)
        return {true, QStringLiteral("Your store is live — customers can order online.")};
    return {false, QStringLiteral("Your store is live, but closed for orders — customers can browse your menu and "
                                  "prices only. Open it again under Ordering.")};
}

QString sourceNumbers(const std::optional<SourceSummary>& summary)
{
    if (!summary)
        return QStringLiteral("No visits yet");
    const CurrencyFormatter money;
    QString text = counted(summary->visits, "visit", "visits") + QStringLiteral(" · ")
                   + counted(summary->orders, "order", "orders") + QStringLiteral(" · ") + money.format(summary->orderValue);
    if (summary->counterSales != 0)
        text += QStringLiteral(" · %1 at the counter").arg(summary->counterSales);
    if (summary->discount != 0)
        text += QStringLiteral(" · ") + money.format(summary->discount) + QStringLiteral(" off");
    return text;
}

QString campaignOfferWords(const Campaign& campaign)
{
    // Must come first, since the offer is dereferenced below for both its headline and its paused
    // state.
    if (!campaign.offer)
        return {};
    return QStringLiteral(" · ") + campaign.offer->headline() + QStringLiteral(" with ") + campaign.code()
           + (campaign.offer->on ? QString() : QStringLiteral(" (paused)"));
}

}  // namespace brelvo
