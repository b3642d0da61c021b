/*
 * Reads a site's visit and order items for a period, turns them into records and has
 * OnlineActivity::summarise fold them. Both item types are read as sort key ranges, and items
 * whose time cannot be parsed are skipped. The two providers take the current time as the end,
 * choose the start in the shop's time zone and go through readActivity, which runs both reads side
 * by side; the campaign one also filters by tag. Without a current site they summarise empty lists
 * instead of failing.
 */
#include "features/online/data/online_activity_repository.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "utils/dynamo_attributes.h"

#include <cmath>

namespace brelvo {

namespace {

// A missing, null or text value counts as 0, so one odd total does not fail the whole read.
double activityNumber(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    return 0;
}

// An empty text is still a value here; only a missing or non-text attribute gives none.
std::optional<QString> activityText(const QJsonObject& item, const char* key)
{
    const QJsonValue value = item.value(QLatin1String(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

QDateTime localMidnight(QDate day, const QTimeZone& zone) { return QDateTime(day, QTime(0, 0), zone); }

// Both reads at once; either failing fails the whole.
QCoro::Task<OnlineActivity> readActivity(OnlineActivityRepository& repository, QString siteId, QDateTime from,
                                         QDateTime to, std::optional<QString> tag, bool onlyTag, QTimeZone zone)
{
    // A QCoro task starts running when it is called, so both requests are under way before the
    // first co_await.
    QCoro::Task<QList<VisitRecord>> visitsRead = repository.fetchVisits(siteId, from, to);
    QCoro::Task<QList<OnlineOrderRecord>> ordersRead = repository.fetchOnlineOrders(siteId, from, to);
    std::exception_ptr failure;
    QList<VisitRecord> visits;
    QList<OnlineOrderRecord> orders;
    // The failure is held back, not thrown at once, so that the order read is also awaited to its
    // end.
    try {
        visits = co_await std::move(visitsRead);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        orders = co_await std::move(ordersRead);
    } catch (...) {
        // When both fail, the caller sees the failure of the visits.
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    // Asking for one tag without naming it filters nothing. With a tag, records that carry none
    // are dropped too, since an empty ref differs from it.
    if (onlyTag && tag) {
        visits.removeIf([&tag](const VisitRecord& visit) { return visit.ref != tag; });
        orders.removeIf([&tag](const OnlineOrderRecord& order) { return order.ref != tag; });
    }
    co_return OnlineActivity::summarise(from, orders, to, visits, zone);
}

}  // namespace

QCoro::Task<QList<VisitRecord>> OnlineActivityRepository::fetchVisits(QString siteId, QDateTime from, QDateTime to)
{
    // Sort keys compare as text, which agrees with the order in time because present-day
    // millisecond stamps all have 13 digits.
    const QString low = QStringLiteral("VISIT#") + QString::number(from.toMSecsSinceEpoch());
    // '~' sorts after digits, letters and '#', so a key stamped with the very last millisecond is
    // still in range when more text follows the stamp.
    const QString high = QStringLiteral("VISIT#") + QString::number(to.toMSecsSinceEpoch()) + u'~';
    const QList<QJsonObject> items = co_await m_table.fetchList(
        QStringLiteral("SITE#") + siteId, QString(),
        FetchListOptions{.between = QPair<QString, QString>(low, high), .fields = QStringLiteral("sk,stg,ref")});
    QList<VisitRecord> visits;
    for (const QJsonObject& attributes : items) {
        const QJsonObject item = ddbToJson(attributes);
        QString stamp = item.value("sk").toString();
        if (const qsizetype at = stamp.indexOf(QStringLiteral("VISIT#")); at >= 0)
            stamp.remove(at, 6);
        bool ok = false;
        // The first 13 characters are the time and whatever follows is ignored: "1700000000000#ab"
        // gives 1700000000000. The padding is trimmed off again, so a shorter bare number parses
        // as well.
        const qint64 millis = stamp.leftJustified(13, u' ').left(13).trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        VisitRecord visit;
        visit.at = QDateTime::fromMSecsSinceEpoch(millis, m_zone);
        const QJsonValue stage = item.value("stg");
        // A whole number is taken as it stands; a missing stage, a text or a fraction such as 2.5
        // becomes stage 1.
        visit.stage = stage.isDouble() && stage.toDouble() == std::trunc(stage.toDouble()) ? stage.toInt() : 1;
        visit.ref = activityText(item, "ref");
        visits.append(visit);
    }
    co_return visits;
}

bool OnlineActivityRepository::paidInFull(const QJsonObject& total)
{
    // Without a recorded balance the whole due is taken as owing. Due 20 with balance 0 is paid;
    // due 20 with balance 5, or with no balance, is not; due 0 never is.
    const double due = activityNumber(total.value("due"));
    const double balance = total.value("bal").isDouble() ? total.value("bal").toDouble() : due;
    return due > 0 && balance <= 0;
}

QCoro::Task<QList<OnlineOrderRecord>> OnlineActivityRepository::fetchOnlineOrders(QString siteId, QDateTime from,
                                                                                 QDateTime to)
{
    const QPair<QString, QString> range = DynamoService::getRangeAsIdStrings(from, to, 10);
    const QList<QJsonObject> items = co_await m_table.fetchList(
        QStringLiteral("SITE#") + siteId, QString(),
        FetchListOptions{.between = QPair<QString, QString>(QStringLiteral("ORDER#") + range.first,
                                                            QStringLiteral("ORDER#") + range.second),
                         .fields = QStringLiteral("src,ref,stat,total,date")});
    QList<OnlineOrderRecord> orders;
    for (const QJsonObject& attributes : items) {
        const QJsonObject item = ddbToJson(attributes);
        const bool online = item.value("src").toString() == QLatin1String("online");
        const std::optional<QString> ref = activityText(item, "ref");
        // A till sale without a tag is no online activity. A web order stays even without one, and
        // is dropped later only when a single tag is asked for.
        if (!online && !ref)
            continue;
        const QDateTime placed = QDateTime::fromString(item.value("date").toString(), Qt::ISODateWithMs);
        if (!placed.isValid())
            continue;
        const QJsonObject total = item.value("total").toObject();
        OnlineOrderRecord order;
        order.placedAt = placed;
        order.amount = activityNumber(total.value("due"));
        order.discount = activityNumber(total.value("disc"));
        // Whatever is not a web order got past the check above by its tag, so it is a till sale.
        order.atCounter = !online;
        order.ref = ref;
        // Web orders count unless rejected or cancelled, paid or not, and so does one without a
        // status. Till sales count only once paid in full. Those that do not count are still
        // returned, marked by `counts`.
        if (online) {
            const QString status = item.value("stat").toString();
            order.counts = status != QLatin1String("rejected") && status != QLatin1String("cancelled");
        } else {
            order.counts = paidInFull(total);
        }
        orders.append(order);
    }
    co_return orders;
}

// The zone is copied when the repository is built; visit times are expressed in it from then on.
const Provider<OnlineActivityRepository> onlineActivityRepositoryProvider{[](Ref& ref) {
    return std::make_unique<OnlineActivityRepository>(ref.watch(dynamoServiceProvider), ref.read(clockProvider).timeZone());
}};

const FutureProviderFamily<OnlineActivity, int> onlineActivityProvider{
    AutoDispose, [](Ref& ref, const int& days) -> QCoro::Task<OnlineActivity> {
        const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
        const Clock& clock = ref.read(clockProvider);
        const QTimeZone zone = clock.timeZone();
        const QDateTime to = clock.now();
        // The day comes from `to`, so start and end rest on one reading of the clock. On 10 March,
        // 7 days start at midnight on 4 March, and 1 day means today only.
        const QDateTime from = localMidnight(to.date().addDays(1 - days), zone);
        if (!siteId)
            co_return OnlineActivity::summarise(from, {}, to, {}, zone);
        OnlineActivityRepository& repository = ref.watch(onlineActivityRepositoryProvider);
        co_return co_await readActivity(repository, *siteId, from, to, std::nullopt, false, zone);
    }};

const FutureProviderFamily<OnlineActivity, CampaignActivityKey> campaignActivityProvider{
    AutoDispose, [](Ref& ref, const CampaignActivityKey& key) -> QCoro::Task<OnlineActivity> {
        const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
        const Clock& clock = ref.read(clockProvider);
        const QTimeZone zone = clock.timeZone();
        const QDateTime to = clock.now();
        const QDate today = to.date();
        // 29 February a year back rolls over to 1 March.
        QDate yearBack(today.year() - 1, today.month(), today.day());
        if (!yearBack.isValid())
            yearBack = QDate(today.year() - 1, 3, 1);
        const QDateTime bound = localMidnight(yearBack, zone);
        // The later of the two wins: a campaign begun two years ago is read from the bound, one
        // begun last week from its own starting moment, not from midnight.
        const QDateTime from = key.from < bound ? bound : key.from;
        if (!siteId)
            co_return OnlineActivity::summarise(from, {}, to, {}, zone);
        OnlineActivityRepository& repository = ref.watch(onlineActivityRepositoryProvider);
        // With no tag in the key the filter does nothing, and the activity covers every source.
        co_return co_await readActivity(repository, *siteId, from, to, key.tag, true, zone);
    }};

}  // namespace brelvo
