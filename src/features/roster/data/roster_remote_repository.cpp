/*
 * Stores and fetches a site's shifts in one cloud table, where a site partition key and a sort key
 * that starts with the date make a span of days one key range. Writes throw when there is no site
 * and stamp a shift before saving it; reads without a site give an empty list. After the first
 * wait, work runs on copies of the table handle, site id and items. The week providers parse their
 * key first, then read through a watched repository, so they follow its rebuilds.
 */
#include "features/roster/data/roster_remote_repository.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/clients/cloud_table.h"
#include "core/deadline.h"
#include "core/session/current_session.h"
#include "core/session/current_staff_id.h"
#include "exceptions/app_exception.h"
#include "features/food_safety/model/day_key.h"
#include "features/settings/data/staff_list_providers.h"
#include "utils/date_extensions.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_client.h"

#include <chrono>
#include <exception>
#include <stdexcept>
#include <vector>

namespace brelvo {

namespace {

QString rosterPk(const QString& siteId)
{
    return QStringLiteral("SITE#") + siteId;
}

QJsonObject rosterKey(const QString& siteId, const Shift& shift)
{
    return QJsonObject{{"pk", QJsonObject{{"S", rosterPk(siteId)}}},
                       {"sk", QJsonObject{{"S", RosterRemoteRepository::sortKey(shift)}}}};
}

QJsonObject rosterItem(const QString& siteId, const Shift& shift)
{
    QJsonObject item = shift.toMap();
    item.insert("pk", rosterPk(siteId));
    item.insert("sk", RosterRemoteRepository::sortKey(shift));
    return jsonToDdb(item);
}

// Its own frame holds the table, so it never reaches back into the repository.
QCoro::Task<void> rosterPut(DynamoService table, QJsonObject item)
{
    co_await table.upsertItem(std::move(item));
}

// A task's result cannot be an exception_ptr itself.
struct RosterPutOutcome {
    std::exception_ptr failure;
};

// Turns a failed put into a value, so putAll can go on awaiting the others; an exception passing
// through its loop would end it at the first failure.
QCoro::Task<RosterPutOutcome> rosterCaptured(QCoro::Task<void> work)
{
    try {
        co_await std::move(work);
    } catch (...) {
        co_return RosterPutOutcome{std::current_exception()};
    }
    co_return RosterPutOutcome{};
}

}  // namespace

RosterRemoteRepository::RosterRemoteRepository(ProviderContainer& container, DynamoService table)
    : m_container(&container), m_table(std::move(table))
{
}

// With the date ahead of the id, text order is date order and a key range can select days. Another
// date also means another key, so moveShift has to delete as well as put.
QString RosterRemoteRepository::sortKey(const Shift& shift)
{
    return QStringLiteral("SHIFT#") + shift.date + QLatin1Char('#') + shift.id;
}

QPair<QString, QString> RosterRemoteRepository::weekRange(const QDate& date)
{
    // The lower bound is a bare day, a prefix of that day's keys, so it sorts before them. At the
    // upper end "#" sorts before "~", which keeps the last day's keys inside. Both rely on
    // dayKey() writing a day as shift.date does.
    const QList<QDate> days = rosterWeekDays(date);
    return {QStringLiteral("SHIFT#") + dayKey(days.front()), QStringLiteral("SHIFT#") + dayKey(days.back()) + "~"};
}

QPair<QString, QString> RosterRemoteRepository::forwardRange(const QDate& from, int days)
{
    // Asking for 7 days spans 8 calendar days, since the day at from + 7 counts too.
    return {QStringLiteral("SHIFT#") + dayKey(from), QStringLiteral("SHIFT#") + dayKey(from.addDays(days)) + "~"};
}

QString RosterRemoteRepository::requiredSiteId() const
{
    const std::optional<QString> siteId = m_container->read(currentSiteIdProvider);
    if (!siteId)
        throw AppException(QStringLiteral("No site selected"));
    return *siteId;
}

// The new time is what a later moveShift compares with, so a save has to pass through here.
// Without a current staff member the shift keeps the "by" it came with.
Shift RosterRemoteRepository::stamped(Shift shift) const
{
    shift.timestamp = toIso8601WithTz(m_container->read(clockProvider).now());
    if (const std::optional<QString> staffId = m_container->read(currentStaffIdProvider))
        shift.by = *staffId;
    return shift;
}

// A plain function, not a coroutine: the site is read before it returns, and the task it hands
// back holds nothing of this object. The lambda captures nothing, so its task can outlive the
// closure.
QCoro::Task<QList<Shift>> RosterRemoteRepository::fetchRange(QPair<QString, QString> range)
{
    const std::optional<QString> siteId = m_container->read(currentSiteIdProvider);
    if (!siteId)
        return []() -> QCoro::Task<QList<Shift>> { co_return QList<Shift>{}; }();
    return fetchRangeOf(m_table, *siteId, std::move(range));
}

QCoro::Task<QList<Shift>> RosterRemoteRepository::fetchRangeOf(DynamoService table, QString siteId,
                                                               QPair<QString, QString> range)
{
    const QList<QJsonObject> items = co_await table.fetchList(rosterPk(siteId), {}, FetchListOptions{.between = range});
    QList<Shift> shifts;
    shifts.reserve(items.size());
    for (const QJsonObject& item : items)
        shifts.append(Shift::fromMap(ddbToJson(item)));
    co_return shifts;
}

QCoro::Task<QList<Shift>> RosterRemoteRepository::fetchWeek(QDate date)
{
    return fetchRange(weekRange(date));
}

QCoro::Task<QList<Shift>> RosterRemoteRepository::fetchForward(QDate from, int days)
{
    return fetchRange(forwardRange(from, days));
}

QCoro::Task<void> RosterRemoteRepository::upsertShift(Shift shift)
{
    // A missing site throws straight from this call, before there is a task; in the coroutine
    // deleteShift the same exception comes out of the await.
    const QString siteId = requiredSiteId();
    return rosterPut(m_table, rosterItem(siteId, stamped(std::move(shift))));
}

QCoro::Task<void> RosterRemoteRepository::upsertShifts(QList<Shift> shifts)
{
    const QString siteId = requiredSiteId();
    QList<QJsonObject> items;
    for (Shift& shift : shifts)
        items.append(rosterItem(siteId, stamped(std::move(shift))));
    return putAll(m_table, std::move(items));
}

QCoro::Task<void> RosterRemoteRepository::putAll(DynamoService table, QList<QJsonObject> items)
{
    // Each put starts here, before the first wait, so they all run at once.
    std::vector<QCoro::Task<RosterPutOutcome>> running;
    running.reserve(static_cast<std::size_t>(items.size()));
    for (QJsonObject& item : items)
        running.push_back(rosterCaptured(rosterPut(table, std::move(item))));
    // Failures are taken in list order, not by time. If puts 2 and 4 of 5 fail, all 5 are awaited
    // and the failure of put 2 is thrown; an empty list simply completes.
    std::exception_ptr first;
    for (QCoro::Task<RosterPutOutcome>& task : running) {
        std::exception_ptr failure = (co_await std::move(task)).failure;
        if (failure && !first)
            first = failure;
    }
    if (first)
        std::rethrow_exception(first);
}

QCoro::Task<void> RosterRemoteRepository::deleteShift(Shift shift)
{
    const QString siteId = requiredSiteId();
    DynamoService table = m_table;
    co_await table.deleteItem(rosterPk(siteId), sortKey(shift));
}

ShiftChangedElsewhereException::ShiftChangedElsewhereException()
    : AppException(QStringLiteral("That shift was changed on another device, so it was not moved. Look at it again."))
{
}

QCoro::Task<void> RosterRemoteRepository::moveShift(Shift shift, QString newDate)
{
    const QString siteId = requiredSiteId();
    const Shift moved = stamped(shift.copyWith(newDate));
    // The shift as read: another device's edit, move or delete since refuses the move.
    ItemCondition asRead{QStringLiteral("attribute_exists(pk) AND attribute_not_exists(#ts)"),
                         QJsonObject{{"#ts", "ts"}}, QJsonObject{}};
    // With a timestamp, the stored one must equal it exactly; without one, the item must exist and
    // have none. The value comes from shift, as moved already bears the new time.
    if (shift.timestamp) {
        asRead.expression = QStringLiteral("#ts = :read");
        asRead.values = QJsonObject{{":read", QJsonObject{{"S", *shift.timestamp}}}};
    }
    DynamoService table = m_table;
    try {
        // The same date means the same key, and DynamoDB refuses a transaction that touches one
        // item twice, so this case is a single conditional put.
        if (newDate == shift.date) {
            co_await table.putItemIf(rosterItem(siteId, moved), std::move(asRead));
            co_return;
        }
        TransactItems items;
        items.deletes.append(TransactDelete{rosterKey(siteId, shift), std::move(asRead)});
        // The put has its own condition, so a shift already stored under the new key is not
        // overwritten; if either condition fails, neither half is applied.
        items.puts.append(TransactPut{rosterItem(siteId, moved), QStringLiteral("attribute_not_exists(pk)")});
        co_await table.transactItems(std::move(items));
    } catch (const DynamoException& refused) {
        // A single put reports the failed condition directly, a transaction as one of its
        // cancellation reasons. Other causes go on to the caller unchanged.
        if (refused.isConditionalCheckFailed()
            || (refused.isTransactionCanceled()
                && refused.cancellationReasons().contains(QStringLiteral("ConditionalCheckFailed"))))
            throw ShiftChangedElsewhereException();
        throw;
    }
}

QCoro::Task<int> RosterRemoteRepository::publishWeek(QDate date, QSet<QString> shownDraftIds)
{
    // One site from the read to the last write, and nothing of this object after a wait.
    const QString siteId = requiredSiteId();
    // stamped() is still needed after the read, when this object may be gone. The copy keeps the
    // container pointer, so the container must outlive the call.
    const RosterRemoteRepository self = *this;
    const QList<Shift> week = co_await fetchRangeOf(m_table, siteId, weekRange(date));
    QList<QJsonObject> publishing;
    for (const Shift& shift : week)
        if (shift.status != ShiftStatus::published && shownDraftIds.contains(shift.id))
            publishing.append(
                rosterItem(siteId, self.stamped(shift.copyWith(std::nullopt, std::nullopt, ShiftStatus::published))));
    if (publishing.isEmpty())
        co_return 0;
    // Taken before the list is moved away, and returned once every put has succeeded; a failed put
    // throws instead.
    const int count = static_cast<int>(publishing.size());
    co_await putAll(self.m_table, std::move(publishing));
    co_return count;
}

const Provider<RosterRemoteRepository> rosterRemoteRepositoryProvider{[](Ref& ref) {
    // The value is not used: watching it makes a site change rebuild the repository, and with it
    // the providers that watch the repository.
    ref.watch(currentSiteIdProvider);
    return std::make_unique<RosterRemoteRepository>(ref.container(), ref.read(dynamoServiceProvider));
}};

const FutureProviderFamily<QList<Shift>, QString> rosterWeekProvider{
    AutoDispose, [](Ref& ref, const QString& key) -> QCoro::Task<QList<Shift>> {
        const std::optional<QDate> monday = rosterDay(key);
        if (!monday)
            co_return QList<Shift>{};
        co_return co_await ref.watch(rosterRemoteRepositoryProvider).fetchWeek(*monday);
    }};

const FutureProviderFamily<RosterActuals, QString> rosterWeekActualsProvider{
    AutoDispose, [](Ref& ref, const QString& key) -> QCoro::Task<RosterActuals> {
        const std::optional<QDate> monday = rosterDay(key);
        if (!monday)
            co_return RosterActuals{};
        // The records asked for run from 00:00:00 on the first day to 23:59:59 on the last, in the
        // clock's own zone.
        const QList<QDate> days = rosterWeekDays(*monday);
        const QTimeZone zone = ref.read(clockProvider).timeZone();
        StaffRemoteRepository staff = ref.watch(staffRemoteRepositoryProvider);
        co_return RosterActuals::fromGroups(co_await staff.fetchAllStaffTimeList(
            QDateTime(days.front(), QTime(0, 0), zone), QDateTime(days.back(), QTime(23, 59, 59), zone)));
    }};

const FutureProviderFamily<QList<Shift>, int> rosterUpcomingProvider{
    AutoDispose, [](Ref& ref, const int& days) -> QCoro::Task<QList<Shift>> {
        Clock& clock = ref.read(clockProvider);
        const QDate today = clock.now().date();
        QList<Shift> upcoming;
        try {
            // A failure or a missed deadline ends in the catch below, so a caller can't tell it
            // from having no published shifts.
            const QList<Shift> read = co_await withDeadline(
                ref.watch(rosterRemoteRepositoryProvider).fetchForward(today, days), clock, std::chrono::seconds(4));
            for (const Shift& shift : read)
                if (shift.status == ShiftStatus::published)
                    upcoming.append(shift);
        } catch (...) {
            upcoming.clear();
        }
        co_return upcoming;
    }};

}  // namespace brelvo
