/*
 * Backs up a site's records as one JSON object in S3, and deletes either its transactional records
 * or the whole site. Both operations go through backupFirst, and an exception there ends the run
 * before anything is deleted. Records travel in the table's tagged form, such as {"S": "x"}, and
 * only the backup turns them into plain JSON. The order of deletion matters: time records are
 * found through the staff records, so deleteTransactional must run while those still exist. Counts
 * gather in a RecordCounts as steps finish, and progress goes out through an optional callback.
 */
#include "features/settings/data/site_cleanup_repository.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "features/settings/services/pub_service.h"
#include "utils/date_extensions.h"
#include "utils/dynamo_attributes.h"
#include "utils/error_logger.h"
#include "utils/json_fields.h"
#include "utils/log_categories.h"
#include "utils/ordered_json.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace brelvo {

namespace {

using namespace std::chrono_literals;

// Serves twice: with the site id it is the partition key of the site's own records, and also the
// sort key of the site item inside the account's partition.
const QString kCleanupSitePrefix = QStringLiteral("SITE#");
const QString kCleanupAccountPrefix = QStringLiteral("ACCOUNT#");
const QString kCleanupStaffPrefix = QStringLiteral("STAFF#");
const QString kCleanupTimePrefix = QStringLiteral("TIME#");
const QString kCleanupPubKey = QStringLiteral("PUB");
// A name used only in the counts: it tells how many user records were rewritten, not how many were
// deleted.
const QString kCleanupUserUpdates = QStringLiteral("USER_UPDATES");

// The groups that live under the site's own partition with a sort-key prefix of their name.
struct CleanupGroup {
    QString name;
    QString prefix;
    QString queryText;
    QString deleteText;
};

// The closing # keeps similar names apart: the prefix "STAFF#" does not match "STAFF_PAY#r1". The
// label only shapes the progress texts, so "TRX" can be shown as "legacy TRX" while its prefix
// stays "TRX#".
CleanupGroup cleanupGroup(const QString& name, const QString& label)
{
    return {name, name + QLatin1Char('#'), QStringLiteral("Querying %1 records...").arg(label),
            QStringLiteral("Deleting %1 records...").arg(label)};
}

// The name must be one of those listed, because the result of the search is dereferenced without a
// test. A group added to the transactional or set-up names below needs an entry here too.
const CleanupGroup& cleanupGroupNamed(const QString& name)
{
    // Static, so the list is built once and the returned references stay valid after the call.
    static const QList<CleanupGroup> groups{
        cleanupGroup("PRODUCT", "PRODUCT"), cleanupGroup("CUST", "CUST"),
        cleanupGroup("STAFF", "STAFF"),     cleanupGroup("LAYOUT", "LAYOUT"),
        cleanupGroup("ORDER", "ORDER"),     cleanupGroup("PAYMENT", "PAYMENT"),
        cleanupGroup("CASHUP", "CASHUP"),   cleanupGroup("ACCOUNT_TX", "ACCOUNT_TX"),
        cleanupGroup("TRX", "legacy TRX"),  cleanupGroup("STAFF_PAY", "STAFF_PAY"),
    };
    return *std::find_if(groups.begin(), groups.end(), [&](const CleanupGroup& g) { return g.name == name; });
}

// What a reset removes from the site's partition. TIME is not among them because those records lie
// in the staff members' partitions; deleteTransactional handles them apart.
const QStringList kCleanupTransactionalGroups{"ORDER", "PAYMENT", "CASHUP", "ACCOUNT_TX", "TRX"};
// Backed up in this order, after the site item.
const QStringList kCleanupBackupGroups{"PRODUCT", "PRODUCT_SHARED", "CUST", "STAFF", "LAYOUT", "ORDER",    "PAYMENT",
                                       "CASHUP",  "ACCOUNT_TX",     "TRX",  "TIME",  "PUB",    "STAFF_PAY"};
// Deleted only by the complete delete, and after the transactional groups, since STAFF supplies
// the ids that lead to the time records.
const QStringList kCleanupSetUpGroups{"CUST", "STAFF", "LAYOUT"};

// The site's records outside its own partition, each under a partition per staff member:
// backed up and deleted with the site.
struct CleanupStaffPartition {
    QString name;
    QString prefix;
};
const QList<CleanupStaffPartition> kCleanupStaffPartitions{{"TIME", "TIME#"}};

// A record's group: the first piece of its sort key ("PUB" for "PUB", "FORM_ENTRY" for
// "FORM_ENTRY#e1").
QString cleanupGroupOf(const QJsonObject& item)
{
    return JsonFields(item, kTolerantAttributes).valueOr<QString>("sk", {}).section(QLatin1Char('#'), 0, 0);
}

// Takes any group name, including kinds met only while reading the partition, so it does not go
// through cleanupGroupNamed, which accepts listed names alone.
QString cleanupQueryText(const QString& name)
{
    if (name == QLatin1String("PUB"))
        return QStringLiteral("Querying PUB record...");
    if (name == QLatin1String("TRX"))
        return QStringLiteral("Querying legacy TRX records...");
    return QStringLiteral("Querying %1 records...").arg(name);
}

// Copies both keys still tagged, as the table expects them. Other attributes must stay out: a
// delete or update whose key holds more than the key attributes is rejected.
QJsonObject cleanupKeyOf(const QJsonObject& item)
{
    return {{"pk", item.value("pk")}, {"sk", item.value("sk")}};
}

QJsonObject cleanupS(const QString& value)
{
    return {{"S", value}};
}

void cleanupReport(const SiteCleanupArgs& args, const QString& progress)
{
    if (args.onProgress)
        args.onProgress(progress);
}

// Text that cannot be read as a number is kept as text, so the backup still shows what was stored.
QJsonValue backupNumberOrText(const QString& text)
{
    const QJsonValue number = parseDynamoNumber(text);
    return number.isNull() ? QJsonValue(text) : number;
}

std::chrono::microseconds cleanupElapsed(const Clock& clock, qint64 startMicros)
{
    return std::chrono::microseconds(clock.nowMicros() - startMicros);
}

}  // namespace

// Adds to the group's entry if there is one, otherwise appends it, so the entries keep the order
// in which groups were first counted. Adding 3 and then 2 to ORDER leaves one entry of 5. A count
// of 0 still creates an entry.
void RecordCounts::add(const QString& group, int count)
{
    for (auto& entry : m_entries) {
        if (entry.first == group) {
            entry.second += count;
            return;
        }
    }
    m_entries.append({group, count});
}

// A group that was never added reads as 0, the same as one added with nothing in it.
int RecordCounts::value(const QString& group) const
{
    for (const auto& [name, count] : m_entries) {
        if (name == group)
            return count;
    }
    return 0;
}

int RecordCounts::total() const
{
    int sum = 0;
    for (const auto& entry : m_entries)
        sum += entry.second;
    return sum;
}

// Steps are of 1024: 1023 gives "1023 B", 1536 gives "1.5 KB" and 1048576 gives "1.0 MB".
QString BackupResult::formattedSize() const
{
    if (size < 1024)
        return QString::number(size) + QStringLiteral(" B");
    if (size < 1048576)
        return QString::number(static_cast<double>(size) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    return QString::number(static_cast<double>(size) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

// Thrown by deleteBatch with the number of requests left from a single batch. Batches finished
// earlier stay deleted, which is why the operation can simply be repeated.
BatchUnprocessedException::BatchUnprocessedException(int unprocessed)
    : AppException(QStringLiteral("The cloud table left %1 deletions undone after %2 tries. Nothing after them was "
                                  "deleted; run the operation again.")
                       .arg(unprocessed)
                       .arg(SiteCleanupRepository::kBatchTries))
{
}

// Strips the type tags recursively: {"L": [{"S": "a"}, {"BOOL": true}]} becomes ["a", true]. An
// attribute that is not an object with exactly one tag, or whose tag is not handled below, becomes
// JSON null.
QJsonValue backupJsonValue(const QJsonValue& attribute)
{
    const QJsonObject tagged = attribute.toObject();
    if (tagged.size() != 1)
        return QJsonValue::Null;
    const QString type = tagged.constBegin().key();
    const QJsonValue value = tagged.constBegin().value();
    if (type == QLatin1String("S"))
        return value.toString();
    if (type == QLatin1String("N"))
        return backupNumberOrText(value.toString());
    if (type == QLatin1String("BOOL"))
        return value.toBool();
    // The members of a string set are already plain strings, so the array can be used as it is;
    // number sets hold their numbers as text and are converted one by one.
    if (type == QLatin1String("SS"))
        return value.toArray();
    if (type == QLatin1String("NS")) {
        QJsonArray numbers;
        for (const QJsonValue& member : value.toArray())
            numbers.append(backupNumberOrText(member.toString()));
        return numbers;
    }
    if (type == QLatin1String("L")) {
        QJsonArray list;
        for (const QJsonValue& element : value.toArray())
            list.append(backupJsonValue(element));
        return list;
    }
    if (type == QLatin1String("M")) {
        QJsonObject map;
        const QJsonObject members = value.toObject();
        for (auto it = members.constBegin(); it != members.constEnd(); ++it)
            map.insert(it.key(), backupJsonValue(it.value()));
        return map;
    }
    return QJsonValue::Null;
}

SiteCleanupRepository::SiteCleanupRepository(DynamoService table, Storage storage, SlugRelease releaseSlug,
                                             Clock& clock)
    : m_table(std::move(table)), m_storage(std::move(storage)), m_releaseSlug(std::move(releaseSlug)), m_clock(clock)
{
}

// Fetches one page and leaves the looping to the caller, so deleteEntities can delete each page
// before asking for the next. An empty lastKey in the result means there are no more pages.
QCoro::Task<QueryPage> SiteCleanupRepository::queryPrefixPage(QString pk, QString prefix, QJsonObject startKey)
{
    QJsonObject request{{"TableName", m_table.tableName()},
                        {"KeyConditionExpression", "pk = :pk AND begins_with(sk, :sk)"},
                        {"ExpressionAttributeValues", QJsonObject{{":pk", cleanupS(pk)}, {":sk", cleanupS(prefix)}}}};
    // Left out for the first page, because an empty start key is not a valid one.
    if (!startKey.isEmpty())
        request.insert("ExclusiveStartKey", startKey);
    const QJsonObject answer = co_await m_table.sendOnce(QStringLiteral("Query"), request);
    QueryPage page;
    for (const QJsonValue& item : answer.value("Items").toArray())
        page.items.append(item.toObject());
    page.lastKey = answer.value("LastEvaluatedKey").toObject();
    co_return page;
}

// Collects all pages in memory. The loop ends on an empty lastKey and not on an empty page, since
// a query may return no items and still have more to read.
QCoro::Task<QList<QJsonObject>> SiteCleanupRepository::queryWithPrefix(QString pk, QString prefix)
{
    QList<QJsonObject> items;
    QJsonObject startKey;
    do {
        QueryPage page = co_await queryPrefixPage(pk, prefix, startKey);
        items.append(page.items);
        startKey = page.lastKey;
    } while (!startKey.isEmpty());
    co_return items;
}

// Without a sort-key condition it returns every kind of record in the partition, which lets the
// backup and the complete delete reach kinds that have no name here. Items arrive in sort-key
// order.
QCoro::Task<QList<QJsonObject>> SiteCleanupRepository::queryPartition(QString pk)
{
    QList<QJsonObject> items;
    QJsonObject startKey;
    do {
        QJsonObject request{{"TableName", m_table.tableName()},
                            {"KeyConditionExpression", "pk = :pk"},
                            {"ExpressionAttributeValues", QJsonObject{{":pk", cleanupS(pk)}}}};
        if (!startKey.isEmpty())
            request.insert("ExclusiveStartKey", startKey);
        const QJsonObject answer = co_await m_table.sendOnce(QStringLiteral("Query"), request);
        for (const QJsonValue& item : answer.value("Items").toArray())
            items.append(item.toObject());
        startKey = answer.value("LastEvaluatedKey").toObject();
    } while (!startKey.isEmpty());
    co_return items;
}

// Both keys are given in full, so at most one item can match and no paging is needed. The list is
// empty when the item does not exist, and fits the callers that handle groups of items.
QCoro::Task<QList<QJsonObject>> SiteCleanupRepository::queryWithPkSk(QString pk, QString sk)
{
    // A failure propagates: a backup that silently lacked the item would let a complete
    // delete remove a record nobody can restore.
    const QJsonObject request{{"TableName", m_table.tableName()},
                              {"KeyConditionExpression", "pk = :pk AND sk = :sk"},
                              {"ExpressionAttributeValues", QJsonObject{{":pk", cleanupS(pk)}, {":sk", cleanupS(sk)}}}};
    const QJsonObject answer = co_await m_table.sendOnce(QStringLiteral("Query"), request);
    QList<QJsonObject> items;
    for (const QJsonValue& item : answer.value("Items").toArray())
        items.append(item.toObject());
    co_return items;
}

// Cuts the prefix off each sort key, so "STAFF#s1" gives "s1". Only staff members whose records
// still exist are found.
QCoro::Task<QStringList> SiteCleanupRepository::staffIds(QString siteId)
{
    QStringList ids;
    const QList<QJsonObject> staff = co_await queryWithPrefix(kCleanupSitePrefix + siteId, kCleanupStaffPrefix);
    for (const QJsonObject& member : staff)
        ids.append(JsonFields(member, kTolerantAttributes).valueOr<QString>("sk", {}).mid(kCleanupStaffPrefix.size()));
    co_return ids;
}

// Visits one partition per staff member, for example "SITE#a#STAFF#s1", and reads the sort keys
// that begin with "TIME#". Querying the site's own partition would not find these records.
QCoro::Task<QList<QJsonObject>> SiteCleanupRepository::queryStaffTimeRecords(QString siteId)
{
    QList<QJsonObject> records;
    const QStringList ids = co_await staffIds(siteId);
    for (const QString& staffId : ids) {
        for (const CleanupStaffPartition& kind : kCleanupStaffPartitions) {
            const QList<QJsonObject> found =
                co_await queryWithPrefix(kCleanupSitePrefix + siteId + QStringLiteral("#STAFF#") + staffId, kind.prefix);
            records.append(found);
        }
    }
    co_return records;
}

// Shared products belong to the account, and their "shops" map has one key per site. The filter
// runs here on all the account's products; a product without that map, or whose map lacks the
// site, is passed over.
QCoro::Task<QList<QJsonObject>> SiteCleanupRepository::sharedProductsCarrying(QString accountId, QString siteId)
{
    QList<QJsonObject> carrying;
    const QList<QJsonObject> products = co_await queryWithPrefix(kCleanupAccountPrefix + accountId,
                                                                 cleanupGroupNamed(QStringLiteral("PRODUCT")).prefix);
    for (const QJsonObject& product : products) {
        const QJsonObject shops = product.value("shops").toObject();
        if (shops.contains("M") && shops.value("M").toObject().contains(siteId))
            carrying.append(product);
    }
    co_return carrying;
}

// Reads everything first, then builds the document, then uploads it. Any failed read or upload
// throws, so a returned result means the upload call completed. The arguments are taken by value,
// which keeps them alive in the coroutine while it is suspended.
QCoro::Task<BackupResult> SiteCleanupRepository::backupSiteToS3(SiteCleanupArgs args)
{
    // Read once, so the date in the document, the one in the object key and the one in the
    // metadata all describe the same moment.
    const qint64 startMicros = m_clock.nowMicros();
    const QString bucket = m_storage.bucket();
    cleanupReport(args, QStringLiteral("Querying site data..."));

    const QString sitePk = kCleanupSitePrefix + args.siteId;
    QList<Group> groups;
    cleanupReport(args, QStringLiteral("Querying SITE record..."));
    // The site item lies in the account's partition and so is not part of the partition read
    // below. It must be the first group, because the site's name is taken from groups.first().
    QList<QJsonObject> found = co_await queryWithPkSk(kCleanupAccountPrefix + args.accountId, sitePk);
    groups.append({QStringLiteral("SITE"), found});

    // Every record of the site's partition, whatever its kind, so a delete never removes one
    // that the backup lacks.
    QList<Group> partition;
    const QList<QJsonObject> siteRecords = co_await queryPartition(sitePk);
    for (const QJsonObject& item : siteRecords) {
        const QString name = cleanupGroupOf(item);
        auto group = std::find_if(partition.begin(), partition.end(), [&](const Group& g) { return g.name == name; });
        // A kind seen for the first time opens its own group. As the query answers in sort-key
        // order, the groups come out in that order too.
        if (group == partition.end())
            partition.append({name, {item}});
        else
            group->items.append(item);
    }
    // Moves a group out of the partition and erases it there, so what is left after the loop over
    // the named groups is exactly the kinds nobody asked for. A missing group gives an empty list.
    const auto takeGroup = [&partition](const QString& name) {
        const auto group = std::find_if(partition.begin(), partition.end(), [&](const Group& g) { return g.name == name; });
        if (group == partition.end())
            return QList<QJsonObject>();
        QList<QJsonObject> items = std::move(group->items);
        partition.erase(group);
        return items;
    };
    for (const QString& name : kCleanupBackupGroups) {
        if (name == QLatin1String("PRODUCT_SHARED")) {
            cleanupReport(args, QStringLiteral("Querying shared PRODUCT records..."));
            found = co_await sharedProductsCarrying(args.accountId, args.siteId);
        } else if (name == QLatin1String("TIME")) {
            cleanupReport(args, QStringLiteral("Querying TIME records..."));
            found = co_await queryStaffTimeRecords(args.siteId);
        } else {
            cleanupReport(args, cleanupQueryText(name));
            found = takeGroup(name);
        }
        // Appended even when empty, so the backup shows a named group with a count of 0 instead of
        // leaving it out.
        groups.append({name, found});
    }
    // The kinds no operation here names, in sort-key order.
    for (Group& rest : partition) {
        cleanupReport(args, cleanupQueryText(rest.name));
        groups.append(std::move(rest));
    }
    partition.clear();

    QString siteName = groups.first().items.isEmpty()
                           ? QString()
                           : JsonFields(groups.first().items.first(), kTolerantAttributes).valueOr<QString>("name", {});
    if (siteName.isEmpty())
        siteName = QStringLiteral("Unknown");
    RecordCounts counts;
    for (const Group& g : groups)
        counts.add(g.name, static_cast<int>(g.items.size()));

    cleanupReport(args, QStringLiteral("Creating backup JSON..."));
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(startMicros / 1000, m_clock.timeZone());
    QString backupDate = toIso8601Local(start);
    // The time has microseconds but the date value only milliseconds, so the remainder is added as
    // three digits: a remainder of 7 adds "007". Without the padding it would read as a different
    // fraction. Nothing is added when it is 0.
    if (const int micros = static_cast<int>(startMicros % 1000); micros != 0)
        backupDate += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    QString dashedDate = backupDate;
    // Used in the object key and its metadata. A time of 07:08:09.123 becomes 07-08-09-123, while
    // the document itself keeps the date with its colons.
    dashedDate.replace(QLatin1Char(':'), QLatin1Char('-')).replace(QLatin1Char('.'), QLatin1Char('-'));

    OrderedJsonObject recordCounts;
    OrderedJsonObject entities;
    for (const Group& g : groups) {
        recordCounts.insert(g.name, counts.value(g.name));
        QJsonArray records;
        for (const QJsonObject& item : g.items) {
            QJsonObject record;
            for (auto it = item.constBegin(); it != item.constEnd(); ++it)
                record.insert(it.key(), backupJsonValue(it.value()));
            records.append(record);
        }
        entities.insert(g.name, records);
    }
    // The document now has its own converted records and the counts are already taken, so the raw
    // items can be dropped before encoding needs more memory.
    groups.clear();
    OrderedJsonObject metadata;
    // The encoded size is known only once the document is; the result carries it.
    metadata.insert("siteName", siteName)
        .insert("recordCounts", recordCounts)
        .insert("backupSize", 0)
        .insert("compressionUsed", false);
    OrderedJsonObject document;
    document.insert("version", QStringLiteral("1.0"))
        .insert("backupDate", backupDate)
        .insert("siteId", args.siteId)
        .insert("accountId", args.accountId)
        .insert("metadata", metadata)
        .insert("entities", entities);

    cleanupReport(args, QStringLiteral("Encoding JSON..."));
    const QByteArray encoded = document.toJson();
    const QString json = QString::fromUtf8(encoded);
    // Counts characters, not bytes. QString stores a character outside the basic plane as two
    // units, and skipping the low surrogate counts the pair once; "é" is 1 here although it takes
    // two bytes in the upload.
    const qint64 characters = std::count_if(json.cbegin(), json.cend(), [](QChar c) { return !c.isLowSurrogate(); });

    cleanupReport(args, QStringLiteral("Uploading to S3..."));
    const QString key = QStringLiteral("site-backups/") + args.siteId + QStringLiteral("/backup-") + dashedDate
                        + QStringLiteral(".json");
    {
        const std::unique_ptr<S3Client> storage = m_storage.open();
        const QList<QPair<QString, QString>> objectMetadata{{QStringLiteral("siteId"), args.siteId},
                                                            {QStringLiteral("accountId"), args.accountId},
                                                            {QStringLiteral("siteName"), siteName},
                                                            {QStringLiteral("backupDate"), dashedDate},
                                                            {QStringLiteral("recordCount"),
                                                             QString::number(counts.total())}};
        // Awaited inside the block that owns the client, so the client lives until the upload has
        // ended.
        co_await storage->putObject(bucket, key, encoded, QByteArrayLiteral("application/json"),
                                    QByteArrayLiteral("AES256"), objectMetadata);
    }
    cleanupReport(args, QStringLiteral("Backup complete!"));
    co_return BackupResult{key, characters, counts, siteName};
}

// Sends one batch and repeats only what the table reports as unprocessed, until nothing is left or
// kBatchTries is reached. A call that fails outright throws at once and is not retried here. The
// list must not be empty, as the service rejects an empty batch.
QCoro::Task<void> SiteCleanupRepository::deleteBatch(QJsonArray requests)
{
    const QString table = m_table.tableName();
    for (int attempt = 1;; ++attempt) {
        const QJsonObject batch{{"RequestItems", QJsonObject{{table, requests}}}};
        const QJsonObject answer = co_await m_table.sendOnce(QStringLiteral("BatchWriteItem"), batch);
        // The answer lists leftovers under the table's name in the same form as the request, so
        // they can be sent again unchanged. If all were done, the lookup gives an empty array.
        requests = answer.value("UnprocessedItems").toObject().value(table).toArray();
        if (requests.isEmpty())
            co_return;
        // Tested before the wait, so the last try is not followed by a useless pause.
        if (attempt >= kBatchTries)
            throw BatchUnprocessedException(static_cast<int>(requests.size()));
        // The table sheds work it is too busy for: give it longer each time.
        co_await m_clock.sleep(100ms * (1 << (attempt - 1)));
    }
}

// Cuts the items into batches of at most kBatchSize and sends them one after another. The service
// accepts no more than 25 requests in a batch, so the constant must not go above that. An empty
// list sends nothing and returns 0.
QCoro::Task<int> SiteCleanupRepository::deleteRuns(QList<QJsonObject> items)
{
    int deleted = 0;
    for (qsizetype from = 0; from < items.size(); from += kBatchSize) {
        QJsonArray requests;
        const qsizetype to = std::min<qsizetype>(from + kBatchSize, items.size());
        for (qsizetype i = from; i < to; ++i)
            requests.append(QJsonObject{{"DeleteRequest", QJsonObject{{"Key", cleanupKeyOf(items.at(i))}}}});
        co_await deleteBatch(requests);
        // Reached only when the whole batch is done, since deleteBatch throws otherwise; the sum
        // never includes deletions that were left over.
        deleted += static_cast<int>(to - from);
    }
    co_return deleted;
}

// Deletes page by page, so only one page of items is held at a time. The start key marks a
// position in the key order, so the next query can go on from it even though the item it names has
// just been deleted.
QCoro::Task<int> SiteCleanupRepository::deleteEntities(QString pk, QString prefix)
{
    int deleted = 0;
    QJsonObject startKey;
    do {
        const QueryPage page = co_await queryPrefixPage(pk, prefix, startKey);
        const int run = co_await deleteRuns(page.items);
        deleted += run;
        startKey = page.lastKey;
    } while (!startKey.isEmpty());
    co_return deleted;
}

// Shared by the reset and the complete delete. Both references must stay valid while this
// coroutine is suspended; the callers ensure it by awaiting it directly with objects from their
// own frames.
QCoro::Task<void> SiteCleanupRepository::deleteTransactional(const SiteCleanupArgs& args, RecordCounts& counts)
{
    const QString sitePk = kCleanupSitePrefix + args.siteId;
    for (const QString& name : kCleanupTransactionalGroups) {
        cleanupReport(args, cleanupGroupNamed(name).deleteText);
        const int deleted = co_await deleteEntities(sitePk, cleanupGroupNamed(name).prefix);
        counts.add(name, deleted);
    }
    cleanupReport(args, QStringLiteral("Deleting TIME records..."));
    int times = 0;
    // The staff records are read here, not deleted. Were they removed first, the list would be
    // empty and the time records would stay behind, counted as 0.
    const QStringList ids = co_await staffIds(args.siteId);
    for (const QString& staffId : ids) {
        const int deleted = co_await deleteEntities(sitePk + QStringLiteral("#STAFF#") + staffId, kCleanupTimePrefix);
        times += deleted;
    }
    counts.add(QStringLiteral("TIME"), times);
}

// Takes the site out of each shared product that lists it and returns how many were changed. A
// product used by other sites stays, losing just this site's entry; one used by this site alone is
// archived.
QCoro::Task<int> SiteCleanupRepository::dropSiteFromSharedProducts(QString accountId, QString siteId)
{
    int changed = 0;
    const QString pk = kCleanupAccountPrefix + accountId;
    const QList<QJsonObject> products = co_await sharedProductsCarrying(accountId, siteId);
    for (const QJsonObject& product : products) {
        const QString sk = JsonFields(product, kTolerantAttributes).valueOr<QString>("sk", {});
        if (sk.isEmpty())
            continue;
        const QJsonObject shops = product.value("shops").toObject().value("M").toObject();
        try {
            // The list holds only products that contain this site, so a size above 1 means at
            // least one other site still uses the product.
            if (shops.size() > 1) {
                // The site id is passed as a name placeholder because it is a key inside the map,
                // and an id with a character such as "-" could not stand in the path directly.
                const QJsonObject names{{"#shops", "shops"}, {"#me", siteId}};
                UpdateItemOptions removal;
                removal.removeAttributes = QStringList{QStringLiteral("#shops.#me")};
                co_await m_table.updateItem(pk, sk, names, removal);
            } else {
                QJsonObject archived = product;
                // The copy gets a new sort key, so "PRODUCT#p1" becomes "DEL#PRODUCT#p1". It no
                // longer begins with the product prefix and is not found by the product queries
                // here.
                archived.insert("sk", cleanupS(QStringLiteral("DEL#") + sk));
                co_await m_table.softDeleteItem(pk, sk, archived);
            }
            ++changed;
        } catch (...) {
            qCWarning(lcSettings).noquote() << QStringLiteral("Failed to drop ") + siteId
                                                   + QStringLiteral(" from shared product ") + sk + QStringLiteral(": ")
                                                   + ErrorLogger::errorText(std::current_exception());
        }
    }
    co_return changed;
}

// The profile is read before it is deleted because its slug is needed afterwards. Without a
// profile, a slug or a release function, nothing is released, and the count is 0 or 1.
QCoro::Task<int> SiteCleanupRepository::deletePub(QString siteId)
{
    const QList<QJsonObject> profile = co_await queryWithPkSk(kCleanupSitePrefix + siteId, kCleanupPubKey);
    const int deleted = co_await deleteRuns(profile);
    // Only once no profile holds the address may another shop claim it.
    const QString slug =
        profile.isEmpty() ? QString() : JsonFields(profile.first(), kTolerantAttributes).valueOr<QString>("slug", {});
    if (!slug.isEmpty() && m_releaseSlug)
        co_await m_releaseSlug(siteId, slug);
    co_return deleted;
}

// Goes through all users by way of the index and rewrites only those whose list names the site.
// Returns the number of users written.
QCoro::Task<int> SiteCleanupRepository::removeSiteFromUsers(QString siteId)
{
    const QString table = m_table.tableName();
    int written = 0;
    QJsonObject startKey;
    do {
        // The index is asked for just the keys and the list of sites. The keys are needed because
        // the update must address the user in the table itself, not in the index.
        QJsonObject request{{"TableName", table},
                            {"IndexName", "GSI1"},
                            {"KeyConditionExpression", "gsi1_pk = :pk"},
                            {"ExpressionAttributeValues", QJsonObject{{":pk", cleanupS("USER")}}},
                            {"ExpressionAttributeNames",
                             QJsonObject{{"#pk", "pk"}, {"#sk", "sk"}, {"#sites", "sites"}}},
                            {"ProjectionExpression", "#pk, #sk, #sites"}};
        if (!startKey.isEmpty())
            request.insert("ExclusiveStartKey", startKey);
        const QJsonObject page = co_await m_table.sendOnce(QStringLiteral("Query"), request);
        for (const QJsonValue& value : page.value("Items").toArray()) {
            const QJsonObject user = value.toObject();
            const QJsonArray sites = user.value("sites").toObject().value("L").toArray();
            QJsonArray kept;
            for (const QJsonValue& entry : sites) {
                const QJsonObject site = entry.toObject().value("M").toObject();
                // An entry without an id reads as an empty text, which differs from the site's id,
                // so it is kept.
                if (JsonFields(site, kTolerantAttributes).valueOr<QString>("id", {}) != siteId)
                    kept.append(entry);
            }
            // Equal sizes mean nothing was filtered out, so users without this site cost no write
            // and are not counted.
            if (kept.size() == sites.size())
                continue;
            QJsonObject update{{"TableName", table},
                               {"Key", cleanupKeyOf(user)},
                               {"ExpressionAttributeNames", QJsonObject{{"#sites", "sites"}}}};
            // When this was the user's only site the attribute is removed altogether instead of
            // being stored as an empty list. Otherwise the shortened list replaces the old one.
            if (kept.isEmpty()) {
                update.insert("UpdateExpression", "REMOVE #sites");
            } else {
                update.insert("UpdateExpression", "SET #sites = :sites");
                update.insert("ExpressionAttributeValues", QJsonObject{{":sites", QJsonObject{{"L", kept}}}});
            }
            co_await m_table.sendOnce(QStringLiteral("UpdateItem"), update);
            ++written;
        }
        startKey = page.value("LastEvaluatedKey").toObject();
    } while (!startKey.isEmpty());
    co_return written;
}

// Gives the key of the uploaded backup, or nothing when none was asked for. It catches nothing, so
// a failed backup stops the caller before its first delete.
QCoro::Task<std::optional<QString>> SiteCleanupRepository::backupFirst(const SiteCleanupArgs& args)
{
    if (!args.createBackup)
        co_return std::nullopt;
    cleanupReport(args, QStringLiteral("Creating backup..."));
    const BackupResult backup = co_await backupSiteToS3(args);
    co_return backup.key;
}

// Leaves products, customers, staff, layouts, the profile, pay records and the site item in place.
// The duration covers the backup as well, since the clock is read before it.
QCoro::Task<ResetSiteResult> SiteCleanupRepository::resetSiteData(SiteCleanupArgs args)
{
    const qint64 startMicros = m_clock.nowMicros();
    ResetSiteResult result;
    result.backupKey = co_await backupFirst(args);
    cleanupReport(args, QStringLiteral("Resetting site data..."));
    co_await deleteTransactional(args, result.deletedCounts);
    result.duration = cleanupElapsed(m_clock, startMicros);
    co_return result;
}

// Works from the site's records outward: transactional records, the other named groups, whatever
// remains in the partition, then the site item and the users' lists. An exception in the
// partition's deletes leaves the site item standing, and a second run finds only what is still
// there.
QCoro::Task<DeleteSiteResult> SiteCleanupRepository::deleteSiteCompletely(SiteCleanupArgs args)
{
    const qint64 startMicros = m_clock.nowMicros();
    DeleteSiteResult result;
    // Refers into the result, so the counts added below are returned with it without a copy at the
    // end.
    RecordCounts& counts = result.deletedCounts;
    result.backupKey = co_await backupFirst(args);
    cleanupReport(args, QStringLiteral("Deleting site data..."));
    // Must come before the loop that deletes STAFF, which would take away the ids this step needs.
    co_await deleteTransactional(args, counts);

    const QString sitePk = kCleanupSitePrefix + args.siteId;
    cleanupReport(args, cleanupGroupNamed(QStringLiteral("PRODUCT")).deleteText);
    const int products = co_await deleteEntities(sitePk, cleanupGroupNamed(QStringLiteral("PRODUCT")).prefix);
    counts.add(QStringLiteral("PRODUCT"), products);
    cleanupReport(args, QStringLiteral("Removing the site from shared products..."));
    const int shared = co_await dropSiteFromSharedProducts(args.accountId, args.siteId);
    counts.add(QStringLiteral("PRODUCT_SHARED"), shared);
    for (const QString& name : kCleanupSetUpGroups) {
        cleanupReport(args, cleanupGroupNamed(name).deleteText);
        const int deleted = co_await deleteEntities(sitePk, cleanupGroupNamed(name).prefix);
        counts.add(name, deleted);
    }
    cleanupReport(args, QStringLiteral("Deleting PUB record..."));
    const int profiles = co_await deletePub(args.siteId);
    counts.add(QStringLiteral("PUB"), profiles);
    cleanupReport(args, cleanupGroupNamed(QStringLiteral("STAFF_PAY")).deleteText);
    const int rates = co_await deleteEntities(sitePk, cleanupGroupNamed(QStringLiteral("STAFF_PAY")).prefix);
    counts.add(QStringLiteral("STAFF_PAY"), rates);

    // Whatever else the partition holds, each kind counted under its name.
    const QList<QJsonObject> rest = co_await queryPartition(sitePk);
    // Keeps the names in the order they were met, because a QHash gives its keys in no fixed order
    // and progress would jump about.
    QStringList restGroups;
    QHash<QString, QList<QJsonObject>> restByGroup;
    for (const QJsonObject& item : rest) {
        const QString name = cleanupGroupOf(item);
        if (!restByGroup.contains(name))
            restGroups.append(name);
        restByGroup[name].append(item);
    }
    for (const QString& name : restGroups) {
        cleanupReport(args, QStringLiteral("Deleting %1 records...").arg(name));
        const int deleted = co_await deleteRuns(restByGroup.value(name));
        counts.add(name, deleted);
    }

    cleanupReport(args, QStringLiteral("Deleting SITE record..."));
    const QJsonObject siteItem{{"TableName", m_table.tableName()},
                               {"Key", QJsonObject{{"pk", cleanupS(kCleanupAccountPrefix + args.accountId)},
                                                   {"sk", cleanupS(sitePk)}}}};
    // Deleting an item that does not exist also succeeds in the table, so a repeated run passes
    // this step and still counts 1.
    co_await m_table.sendOnce(QStringLiteral("DeleteItem"), siteItem);
    counts.add(QStringLiteral("SITE"), 1);
    cleanupReport(args, QStringLiteral("Updating user associations..."));
    // Comes last, so users lose the site from their lists only after its records and its item have
    // been deleted.
    const int users = co_await removeSiteFromUsers(args.siteId);
    counts.add(kCleanupUserUpdates, users);
    result.duration = cleanupElapsed(m_clock, startMicros);
    co_return result;
}

// Builds the repository from the providers' current values. The container is captured by reference
// and must outlive the repository.
std::unique_ptr<SiteCleanupRepository> makeSiteCleanupRepository(Ref& ref)
{
    ProviderContainer& container = ref.container();
    // The profile service is looked up only when a slug is released, so building the repository
    // does not create it.
    auto releaseSlug = [&container](QString siteId, QString slug) -> QCoro::Task<void> {
        return container.read(pubServiceProvider).releaseSlugQuietly(std::move(siteId), std::move(slug));
    };
    return std::make_unique<SiteCleanupRepository>(ref.read(dynamoServiceProvider),
                                                   ref.read(siteBackupsStorageProvider), std::move(releaseSlug),
                                                   ref.read(clockProvider));
}

}  // namespace brelvo
