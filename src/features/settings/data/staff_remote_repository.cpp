/*
 * Stores staff members and their clock records as items of one table, turning model objects into
 * keys, items and conditions and back again. Both staff reads go through read() and hand a PIN
 * still in clear to hashClearPin. Clock writes share timeKey, staffTimeItem and holdsTime, so a
 * condition compares the same text that the item is stored with. Deletes and moves of clock
 * records carry conditions which the table checks itself, as do puts given an earlier copy.
 * fetchAllStaffTimeList builds on the staff list and runs one clock query per member.
 */
#include "features/settings/data/staff_remote_repository.h"

#include "base/async/await_all.h"
#include "exceptions/app_exception.h"
#include "features/food_safety/model/day_key.h"
#include "utils/date_extensions.h"

#include <QJsonArray>

#include <exception>
#include <vector>

namespace brelvo {

namespace {

const QString kStaffPrefix = QStringLiteral("STAFF#");
const QString kTimePrefix = QStringLiteral("TIME#");
constexpr int kDefaultTimeRangeDays = 10;

// Clock records have a partition for each member, apart from the site's staff items: site "7" and
// member "12" give "SITE#7#STAFF#12".
QString staffTimePartition(const QString& siteId, const QString& staffId)
{
    return QStringLiteral("SITE#") + siteId + QStringLiteral("#STAFF#") + staffId;
}

// "STAFF#12" gives "12". Without a '#' lastIndexOf returns -1, so mid starts at 0 and the whole
// text comes back. Ids read this way must hold no '#' of their own.
QString afterLastHash(const QString& text)
{
    return text.mid(text.lastIndexOf(QLatin1Char('#')) + 1);
}

QString sitePartition(const QString& siteId) { return QStringLiteral("SITE#") + siteId; }

// The PIN that still has to be replaced by its hash. None when the item already has a pinHash, or
// when its pin is missing, empty or not a string.
std::optional<QString> clearPinOf(const QJsonObject& item)
{
    if (item.contains(QStringLiteral("pinHash")))
        return std::nullopt;
    const QJsonValue pin = item.value(QStringLiteral("pin"));
    if (!pin.isString() || pin.toString().isEmpty())
        return std::nullopt;
    return pin.toString();
}

}  // namespace

StaffRemoteRepository::StaffRemoteRepository(DecimalDocumentClient documents, std::function<QString()> tableName,
                                             std::function<std::optional<QString>()> siteId, const Clock& clock)
    : m_documents(std::move(documents)), m_tableName(std::move(tableName)), m_siteId(std::move(siteId)),
      m_clock(&clock)
{
}

QJsonObject StaffRemoteRepository::key(const QString& siteId, const QString& staffId)
{
    return QJsonObject{{"pk", sitePartition(siteId)}, {"sk", kStaffPrefix + staffId}};
}

// The id is not stored as a field: upsertStaff takes it out, and here it is put back from the sort
// key. `item` is taken by value, so the caller's item stays as it was read.
Staff StaffRemoteRepository::read(QJsonObject item)
{
    const QString sk = item.value(QStringLiteral("sk")).toString();
    item.insert(QStringLiteral("id"), afterLastHash(sk));
    return Staff::fromMap(item);
}

QCoro::Task<QList<Staff>> StaffRemoteRepository::fetchStaffList(CancellationToken alive)
{
    const std::optional<QString> siteId = m_siteId();
    if (!siteId)
        co_return QList<Staff>{};
    DocumentQuery query;
    query.tableName = m_tableName();
    query.keyConditionExpression = QStringLiteral("#pk = :pk and begins_with(#sk, :sk)");
    query.expressionAttributeNames = QJsonObject{{"#pk", "pk"}, {"#sk", "sk"}};
    query.expressionAttributeValues = QJsonObject{{":pk", sitePartition(*siteId)}, {":sk", kStaffPrefix}};
    const DocumentQueryPage page = co_await m_documents.query(std::move(query), alive);
    QList<Staff> staff;
    for (const QJsonObject& item : page.items) {
        staff.append(read(item));
        // `alive` is asked again for each item, because the owner may go while an earlier rewrite
        // is awaited. The remaining members are still read, only without rewrites.
        if (const std::optional<QString> pin = clearPinOf(item); pin && alive)
            co_await hashClearPin(*siteId, staff.last(), *pin);
    }
    co_return Staff::inDisplayOrder(std::move(staff));
}

QCoro::Task<std::optional<Staff>> StaffRemoteRepository::fetchStaff(QString id)
{
    const std::optional<QString> siteId = m_siteId();
    if (!siteId)
        co_return std::nullopt;
    const DocumentGetResult answer = co_await m_documents.get(key(*siteId, id), m_tableName());
    if (answer.item.isEmpty())
        co_return std::nullopt;
    Staff staff = read(answer.item);
    if (const std::optional<QString> pin = clearPinOf(answer.item))
        co_await hashClearPin(*siteId, staff, *pin);
    co_return staff;
}

// `staff` must come from the item just read and have its pinHash set. One update sets the hash and
// drops the clear PIN, so the item is not left with both or neither. If another PIN was stored
// since the read, the comparison with :read fails and the newer one stays.
QCoro::Task<void> StaffRemoteRepository::hashClearPin(QString siteId, Staff staff, QString clearPin)
{
    QJsonObject input;
    input.insert(QStringLiteral("TableName"), m_tableName());
    input.insert(QStringLiteral("Key"), key(siteId, staff.id));
    input.insert(QStringLiteral("UpdateExpression"), QStringLiteral("SET pinHash = :h REMOVE pin"));
    input.insert(QStringLiteral("ConditionExpression"), QStringLiteral("pin = :read"));
    input.insert(QStringLiteral("ExpressionAttributeValues"),
                 QJsonObject{{QStringLiteral(":h"), *staff.pinHash}, {QStringLiteral(":read"), clearPin}});
    try {
        // The caller already has the member it will return, so a refused or failed rewrite must
        // not turn its read into a failure.
        co_await m_documents.update(std::move(input));
    } catch (...) {
    }
}

// Stops an operation that needs a site before its request is sent. The two staff reads ask
// m_siteId themselves, as they answer empty instead of throwing.
QString StaffRemoteRepository::requiredSiteId() const
{
    const std::optional<QString> siteId = m_siteId();
    if (!siteId)
        throw AppException(QStringLiteral("No site selected"));
    return *siteId;
}

QCoro::Task<void> StaffRemoteRepository::upsertStaff(Staff staff)
{
    const QString siteId = requiredSiteId();
    QJsonObject item = staff.toMap();
    // The sort key alone carries the id. pk and sk are added after the map's own fields, so they
    // replace fields of the same name.
    item.remove(QStringLiteral("id"));
    const QJsonObject itemKey = key(siteId, staff.id);
    for (auto it = itemKey.begin(); it != itemKey.end(); ++it)
        item.insert(it.key(), it.value());
    QJsonObject input{{QStringLiteral("TableName"), m_tableName()}, {QStringLiteral("Item"), item}};
    co_await m_documents.put(std::move(input));
}

QCoro::Task<void> StaffRemoteRepository::deleteStaff(Staff staff)
{
    const QString siteId = requiredSiteId();
    QJsonObject input{{QStringLiteral("TableName"), m_tableName()}, {QStringLiteral("Key"), key(siteId, staff.id)}};
    co_await m_documents.remove(std::move(input));
}

// The check-in text is part of the key, so one member can have only one record per text, and
// another check-in means another item.
QJsonObject StaffRemoteRepository::timeKey(const QString& siteId, const StaffTime& time)
{
    return QJsonObject{{"pk", staffTimePartition(siteId, time.staffId)}, {"sk", kTimePrefix + time.timeInText()}};
}

namespace {

// The item holds exactly `time`'s check-out and note; `tag` keeps the value names apart.
QString holdsTime(const StaffTime& time, const QString& tag, QJsonObject& values)
{
    // An open time without a note gives "(attribute_not_exists(#out) AND
    // attribute_not_exists(#note))" and adds no values. With a check-out and tag "B" the first
    // part becomes "#out = :outB", and :outB joins `values`.
    QStringList parts;
    if (time.timeOut) {
        parts << QStringLiteral("#out = :out") + tag;
        values.insert(QStringLiteral(":out") + tag, StaffTime::textOf(*time.timeOut));
    } else {
        parts << QStringLiteral("attribute_not_exists(#out)");
    }
    // An empty note counts as none, just as in staffTimeItem, which leaves it out. If the two
    // differed, an item would not match the very time it was written from.
    if (time.note && !time.note->isEmpty()) {
        parts << QStringLiteral("#note = :note") + tag;
        values.insert(QStringLiteral(":note") + tag, *time.note);
    } else {
        parts << QStringLiteral("attribute_not_exists(#note)");
    }
    return QStringLiteral("(") + parts.join(QStringLiteral(" AND ")) + QStringLiteral(")");
}

// holdsTime uses both names in either branch, so they can go along with every condition built from
// it. DynamoDB rejects a request with names its expressions do not use.
const QJsonObject kTimeNames{{"#out", "out"}, {"#note", "note"}};

QJsonObject staffTimeItem(const QString& siteId, const StaffTime& time)
{
    QJsonObject item = StaffRemoteRepository::timeKey(siteId, time);
    if (time.timeOut)
        item.insert(QStringLiteral("out"), StaffTime::textOf(*time.timeOut));
    if (time.note && !time.note->isEmpty())
        item.insert(QStringLiteral("note"), *time.note);
    return item;
}

// The put lands over `replacing` (none: over no item), or over an item equal to `time` itself.
void putOver(QJsonObject& input, const StaffTime& time, const std::optional<StaffTime>& replacing)
{
    QJsonObject values;
    // The part for `time` itself lets a put that already landed be sent again without being
    // refused. The tags keep both copies' values in one map: moving a check-out from 16:00 to
    // 17:00 sends the first as :outB and the second as :outM.
    const QString mine = holdsTime(time, QStringLiteral("M"), values);
    // attribute_exists(sk) is needed because attribute_not_exists also holds for a missing item:
    // without it, replacing an open time that has no note would bring a deleted record back.
    const QString condition = replacing ? QStringLiteral("attribute_exists(sk) AND (")
                                              + holdsTime(*replacing, QStringLiteral("B"), values)
                                              + QStringLiteral(" OR ") + mine + QStringLiteral(")")
                                        : QStringLiteral("attribute_not_exists(sk) OR ") + mine;
    input.insert(QStringLiteral("ConditionExpression"), condition);
    input.insert(QStringLiteral("ExpressionAttributeNames"), kTimeNames);
    // Times with neither check-out nor note add no values, and DynamoDB rejects an empty value
    // map, so the field is then left out.
    if (!values.isEmpty())
        input.insert(QStringLiteral("ExpressionAttributeValues"), values);
}

// The delete removes `time` only while the item still holds what was read of it.
QJsonObject deleteHeld(const QString& tableName, const QString& siteId, const StaffTime& time)
{
    QJsonObject values;
    // holdsTime fills `values` while this object is being built, so they can be added only
    // afterwards.
    QJsonObject input{{QStringLiteral("TableName"), tableName},
                      {QStringLiteral("Key"), StaffRemoteRepository::timeKey(siteId, time)},
                      {QStringLiteral("ConditionExpression"),
                       QStringLiteral("attribute_exists(sk) AND ") + holdsTime(time, QStringLiteral("B"), values)},
                      {QStringLiteral("ExpressionAttributeNames"), kTimeNames}};
    if (!values.isEmpty())
        input.insert(QStringLiteral("ExpressionAttributeValues"), values);
    return input;
}

}  // namespace

QCoro::Task<void> StaffRemoteRepository::upsertStaffTime(StaffTime time, std::optional<QString> siteId,
                                                         std::optional<std::optional<StaffTime>> replacing,
                                                         CancellationToken cancel)
{
    // A given site is used without asking for the current one, so a queued change can be sent
    // while no site is selected.
    QJsonObject input{{QStringLiteral("TableName"), m_tableName()},
                      {QStringLiteral("Item"), staffTimeItem(siteId ? *siteId : requiredSiteId(), time)}};
    // Three cases: an absent `replacing` puts without a condition, a present but empty one expects
    // no item, and one with a time expects that copy. The dereference removes only the outer
    // layer.
    if (replacing)
        putOver(input, time, *replacing);
    co_await m_documents.put(std::move(input), std::move(cancel));
}

QCoro::Task<void> StaffRemoteRepository::deleteStaffTime(StaffTime time)
{
    co_await m_documents.remove(deleteHeld(m_tableName(), requiredSiteId(), time));
}

QCoro::Task<void> StaffRemoteRepository::moveStaffTime(StaffTime from, StaffTime to)
{
    // Site and table name are asked once, so both halves of the transaction address the same
    // place.
    const QString siteId = requiredSiteId();
    const QString tableName = m_tableName();
    QJsonObject put{{QStringLiteral("TableName"), tableName}, {QStringLiteral("Item"), staffTimeItem(siteId, to)}};
    putOver(put, to, std::nullopt);
    // `from` and `to` must differ in check-in text, as DynamoDB refuses a transaction that names
    // one item twice. A change to the check-out or note alone goes through upsertStaffTime.
    const QJsonArray items{QJsonObject{{QStringLiteral("Put"), put}},
                           QJsonObject{{QStringLiteral("Delete"), deleteHeld(tableName, siteId, from)}}};
    co_await m_documents.transactWrite(QJsonObject{{QStringLiteral("TransactItems"), items}});
}

QCoro::Task<QList<StaffTime>> StaffRemoteRepository::fetchStaffTimeList(QString staffId, std::optional<QDateTime> from,
                                                                        std::optional<QDateTime> to,
                                                                        CancellationToken cancel)
{
    const QString siteId = requiredSiteId();
    const QDateTime now = m_clock->now();
    // Whole days: ten calendar days back, whatever clock change lies between.
    const QDateTime start = from.value_or(addCalendarDays(now, -kDefaultTimeRangeDays));
    // Only the day of each end reaches the sort keys. With neither end given, on 15 March the
    // range takes in 5 March to 15 March, both days whole.
    const QDateTime end = to.value_or(now);
    DocumentQuery query;
    query.tableName = m_tableName();
    query.keyConditionExpression = QStringLiteral("#pk = :pk and #sk between :sk1 and :sk2");
    query.expressionAttributeNames = QJsonObject{{"#pk", "pk"}, {"#sk", "sk"}};
    // "~" sorts after every character of a time's text, so the whole last day is in.
    query.expressionAttributeValues = QJsonObject{{":pk", staffTimePartition(siteId, staffId)},
                                                  {":sk1", kTimePrefix + dayKey(start)},
                                                  {":sk2", kTimePrefix + dayKey(end) + QLatin1Char('~')}};
    // Reads the sort keys from the end, so the newest check-ins come first and the single page
    // fetched holds the latest ones when there are more.
    query.scanIndexForward = false;
    const DocumentQueryPage page = co_await m_documents.query(std::move(query), std::move(cancel));
    const QTimeZone zone = m_clock->timeZone();
    QList<StaffTime> times;
    for (const QJsonObject& item : page.items) {
        const QString in = afterLastHash(item.value(QStringLiteral("sk")).toString());
        // Member and check-in are recovered from the two keys: pk "SITE#7#STAFF#12" gives "12",
        // and the text after "TIME#" is parsed in the clock's zone.
        StaffTime time{afterLastHash(item.value(QStringLiteral("pk")).toString()), DateTimeTz::parseToSame(in, zone)};
        time.storedIn = in;
        time.timeOut = DateTimeTz::tryParseToSame(
            item.value(QStringLiteral("out")).isString() ? std::optional(item.value(QStringLiteral("out")).toString())
                                                         : std::nullopt,
            zone);
        if (item.value(QStringLiteral("note")).isString())
            time.note = item.value(QStringLiteral("note")).toString();
        times.append(std::move(time));
    }
    co_return times;
}

QCoro::Task<QList<QList<StaffTime>>> StaffRemoteRepository::fetchAllStaffTimeList(std::optional<QDateTime> from,
                                                                                   std::optional<QDateTime> to,
                                                                                   CancellationToken cancel)
{
    // The same token covers the staff query, its PIN rewrites and the clock queries that follow.
    const QList<Staff> staff = co_await fetchStaffList(cancel);
    // Tasks start at once: every member's query is under way before the first is awaited.
    std::vector<QCoro::Task<QList<StaffTime>>> reads;
    reads.reserve(staff.size());
    for (const Staff& member : staff)
        reads.push_back(fetchStaffTimeList(member.id, from, to, cancel));
    // Every read is awaited before a failure is passed on, so none outlives this call.
    QList<QList<StaffTime>> lists = co_await awaitAll(std::move(reads));
    // Removal keeps the order of the rest, but positions no longer match the staff list: take the
    // member from a list's records, not from its index.
    lists.removeIf([](const QList<StaffTime>& times) { return times.isEmpty(); });
    co_return lists;
}

}  // namespace brelvo
