/*
 * Builds the table's requests (reads of one key, of many keys and of ranges, conditional writes,
 * transactions) and the id strings used in sort keys. Most requests pass through send, which
 * repeats them around renewed credentials; index pages take sendOnce, which does not. Range reads
 * go page by page, or, when the caller supplies cuts, as a short first page followed by several
 * ranges read at once, which fetchList and fetchRest arrange by calling each other. Batch reads
 * and transactions add waits of their own, taken from the injected clock.
 */
#include "dynamo_service.h"

#include "base/async/await_all.h"
#include "core/session/aws_credential_provider.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace brelvo {

using namespace std::chrono_literals;

namespace {

// The items of the first page of a range whose rest may be read side by side.
constexpr int kFirstPageBeforeCuts = 50;

// One range of a read side by side, less its first item when that is its edge shared with the
// range before it in the answer's order (or the last key read), which that range has already
// given; handed over as its part of the read when the caller takes parts. `counts[at]` becomes
// the number of items it gives.
QCoro::Task<QList<QJsonObject>> rangeBeyondEdge(QCoro::Task<QList<QJsonObject>> read, QString edge, bool records,
                                                int part, std::function<void(int, QList<QJsonObject>)> onPart,
                                                std::shared_ptr<QList<int>> counts, qsizetype at)
{
    QList<QJsonObject> items = co_await std::move(read);
    if (!items.isEmpty()) {
        const QJsonValue sk = items.front().value(QLatin1String("sk"));
        // In record form the sort key is a plain string; as the table sends it, it is wrapped in
        // {"S": ...}.
        if ((records ? sk.toString() : sk.toObject().value(QLatin1String("S")).toString()) == edge)
            items.removeFirst();
    }
    (*counts)[at] = static_cast<int>(items.size());
    // The count is stored above because the items are moved away below. With a part handler the
    // caller gets an empty list, as the handler has the items.
    if (!onPart)
        co_return items;
    onPart(part, std::move(items));
    co_return {};
}

}  // namespace

// The table name is a function asked again for each operation, so it may change during the
// service's life. The clock is held by the service for its retry waits.
DynamoService::DynamoService(std::shared_ptr<DynamoClient> client, std::function<QString()> tableName, Clock& clock,
                             AwsCredentialProvider* credentials)
    : m_client(std::move(client)), m_tableName(std::move(tableName)), m_clock(clock), m_credentials(credentials)
{
}

// The copy uses the same client, and its requests carry the given token; this object's own token
// is unchanged.
DynamoService DynamoService::cancellable(CancellationToken cancel) const
{
    DynamoService copy(*this);
    copy.m_cancel = std::move(cancel);
    return copy;
}

// The lambda holds its own copies of operation and body and hands out fresh ones on each run, so
// the retry helper can run it more than once with an identical request.
QCoro::Task<QJsonObject> DynamoService::send(QString operation, QJsonObject body, AnswerItems items)
{
    // Named, not a temporary of the co_await: g++ 12 mishandles lambda temporaries there.
    auto call = [client = m_client, operation, body, cancel = m_cancel, items]() {
        return client->call(operation, body, cancel, items);
    };
    co_return co_await withAwsCredentialRetry(m_credentials, std::move(call));
}

QJsonObject DynamoService::keyOf(const QString& pk, const QString& sk)
{
    return {{"pk", QJsonObject{{"S", pk}}}, {"sk", QJsonObject{{"S", sk}}}};
}

QCoro::Task<std::optional<QJsonObject>> DynamoService::fetchItem(QString pk, QString sk, bool consistentRead)
{
    const QJsonObject request{{"TableName", m_tableName()}, {"Key", keyOf(pk, sk)}, {"ConsistentRead", consistentRead}};
    const QJsonObject answer = co_await send(QStringLiteral("GetItem"), request);
    // The table leaves "Item" out when the key does not exist, which is reported as nullopt and
    // not as an empty object.
    if (!answer.contains("Item"))
        co_return std::nullopt;
    co_return answer.value("Item").toObject();
}

// Result is keyed by sort key, in no order; a key without an item is simply absent, so callers
// must look for gaps themselves.
QCoro::Task<QHash<QString, QJsonObject>> DynamoService::fetchItems(QString pk, QStringList sks, bool consistentRead)
{
    // A batch may not name one key twice.
    sks.removeDuplicates();
    // Read once, since the answer lists its items under the same table name the request used.
    const QString table = m_tableName();
    QHash<QString, QJsonObject> items;
    for (qsizetype at = 0; at < sks.size(); at += kMaxBatchGetKeys) {
        QJsonArray keys;
        for (const QString& sk : sks.mid(at, kMaxBatchGetKeys))
            keys.append(keyOf(pk, sk));
        // Keys the table had no room for come back unprocessed and are asked again, a while later.
        for (int earlier = 0; !keys.isEmpty(); ++earlier) {
            // Six requests are made for a batch at most, with waits of 100, 200, 400, 800 and 1600
            // ms between them, 3.1 s in all. Then the whole read fails, so that unread keys are
            // never taken for missing items.
            if (earlier == 6)
                throw DynamoException(QStringLiteral("ProvisionedThroughputExceededException"),
                                      QStringLiteral("The table left keys of a batch read unread"), 400);
            if (earlier > 0)
                co_await m_clock.sleep(100ms * (1 << (earlier - 1)));
            const QJsonObject request{
                {"RequestItems",
                 QJsonObject{{table, QJsonObject{{"Keys", keys}, {"ConsistentRead", consistentRead}}}}}};
            const QJsonObject answer = co_await send(QStringLiteral("BatchGetItem"), request);
            for (const QJsonValue& item : answer.value("Responses").toObject().value(table).toArray()) {
                const QJsonObject row = item.toObject();
                items.insert(row.value("sk").toObject().value("S").toString(), row);
            }
            // Only the keys left over are asked again; an absent entry yields an empty array and
            // ends the loop.
            keys = answer.value("UnprocessedKeys").toObject().value(table).toObject().value("Keys").toArray();
        }
    }
    co_return items;
}

// Reads a whole range, following the table's pages to the end. With `between` set the prefix is
// not used, and both bounds are inclusive. With an onPart handler the items go there and the
// returned list is empty; otherwise they come back in the order read.
QCoro::Task<QList<QJsonObject>> DynamoService::fetchList(QString pk, QString prefix, FetchListOptions options)
{
    QJsonObject names{{"#pk", "pk"}, {"#sk", "sk"}};
    QJsonObject values{{":pk", QJsonObject{{"S", pk}}}};
    QString condition;
    if (options.between) {
        condition = QStringLiteral("#pk = :pk AND #sk between :a and :b");
        values.insert(":a", QJsonObject{{"S", options.between->first}});
        values.insert(":b", QJsonObject{{"S", options.between->second}});
    } else {
        condition = QStringLiteral("#pk = :pk AND begins_with(#sk, :sk)");
        values.insert(":sk", QJsonObject{{"S", prefix}});
    }
    QJsonObject request{{"TableName", m_tableName()},
                        {"KeyConditionExpression", condition},
                        {"ExpressionAttributeValues", values},
                        {"ConsistentRead", true},
                        {"ScanIndexForward", !options.desc}};
    if (!options.fields.isEmpty()) {
        // Names come from callers' data: each gets a placeholder of its own, so no name can
        // change the expression or clash with a reserved word.
        QStringList projection;
        // "sk, name" becomes the projection "#f0,#f1", with #f0 standing for sk and #f1 for name.
        for (const QString& field : options.fields.split(QLatin1Char(','))) {
            const QString placeholder = QStringLiteral("#f%1").arg(projection.size());
            names.insert(placeholder, field.trimmed());
            projection.append(placeholder);
        }
        request.insert("ProjectionExpression", projection.join(QLatin1Char(',')));
    }
    if (options.filter) {
        request.insert("FilterExpression", options.filter->expression);
        for (auto it = options.filter->names.begin(); it != options.filter->names.end(); ++it)
            names.insert(it.key(), it.value());
        for (auto it = options.filter->values.begin(); it != options.filter->values.end(); ++it)
            values.insert(it.key(), it.value());
        // The request took a copy of the values when it was built, so the filter's additions must
        // be put in again. The names are inserted just once, after projection and filter have
        // added theirs.
        request.insert("ExpressionAttributeValues", values);
    }
    request.insert("ExpressionAttributeNames", names);

    const QStringList fields = options.fields.split(QLatin1Char(','));
    // Cuts need the sort key in each item, because an item shared by two ranges is recognised by
    // it. When a projection leaves sk out, the range is read one page after another.
    const bool cutsApply =
        options.between && !options.cuts.isEmpty()
        && (options.fields.isEmpty() || std::any_of(fields.cbegin(), fields.cend(), [](const QString& field) {
                return field.trimmed() == QLatin1String("sk");
            }));
    // A range read side by side starts with a short page: a quiet range is still one read, and a
    // busy one's rest goes out side by side at once rather than after a whole page of it.
    if (cutsApply)
        request.insert("Limit", kFirstPageBeforeCuts);
    QList<QJsonObject> items;
    QJsonObject startKey;
    do {
        if (!startKey.isEmpty())
            request.insert("ExclusiveStartKey", startKey);
        const QJsonObject page = co_await send(QStringLiteral("Query"), request,
                                               options.records ? AnswerItems::records : AnswerItems::tagged);
        for (const QJsonValue& item : page.value("Items").toArray())
            items.append(item.toObject());
        // No LastEvaluatedKey reads as an empty object, which ends the loop. A page may hold no
        // items and still carry a key, for example when the filter dropped them all, so the key
        // decides and not the item count.
        startKey = page.value("LastEvaluatedKey").toObject();
        if (options.onPage)
            options.onPage(static_cast<int>(items.size()));
        if (!startKey.isEmpty() && cutsApply) {
            // The rest goes out before the first page is handed over, so that the caller's work
            // on it runs while the rest is read.
            QCoro::Task<QList<QJsonObject>> rest =
                fetchRest(pk, prefix, options, startKey.value("sk").toObject().value("S").toString(),
                          static_cast<int>(items.size()));
            // A failing handler must not end this call while the other ranges are still being
            // read. Its exception is held until they finish, then rethrown; if the reads fail as
            // well, their exception is the one that leaves.
            std::exception_ptr failure;
            if (options.onPart) {
                try {
                    options.onPart(0, std::exchange(items, {}));
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            items.append(co_await std::move(rest));
            if (failure)
                std::rethrow_exception(failure);
            co_return items;
        }
    } while (!startKey.isEmpty());
    if (options.onPart) {
        options.onPart(0, std::move(items));
        co_return {};
    }
    co_return items;
}

// Reads what the first page left, split at the cuts, all ranges at once. `between` must be set,
// which fetchList makes sure of. Ascending over a..z with cuts f, m, t and last key h, the edges
// are h, m, t, z and the parts 1, 2, 3 follow them. Descending, the edges are a, f, h, and part 1
// is f..h while part 2 is a..f.
QCoro::Task<QList<QJsonObject>> DynamoService::fetchRest(QString pk, QString prefix, FetchListOptions options,
                                                         QString last, int gathered)
{
    // Ranges hold their edges: the last key read comes again, and each cut in two ranges.
    const auto [low, high] = *options.between;
    QStringList edges{options.desc ? low : last};
    QStringList inside;
    // Cuts in the stretch already read, or at an edge or beyond the range, are dropped; sorting
    // and removing duplicates then leaves no empty or reversed range.
    for (const QString& cut : options.cuts)
        if (cut > edges.front() && cut < (options.desc ? last : high))
            inside.append(cut);
    inside.sort();
    inside.removeDuplicates();
    edges.append(inside);
    edges.append(options.desc ? last : high);

    const qsizetype ranges = edges.size() - 1;
    // Shared by the ranges' coroutines and progress callbacks, one slot each, so it lives as long
    // as the last of them needs it.
    auto counts = std::make_shared<QList<int>>(ranges, 0);
    std::vector<QCoro::Task<QList<QJsonObject>>> reads;
    for (qsizetype at = 0; at < ranges; ++at) {
        FetchListOptions range = options;
        range.between = QPair<QString, QString>{edges.at(at), edges.at(at + 1)};
        // Without cuts the nested fetchList reads its range plainly and does not split again;
        // without onPart it returns the items, so that the shared edge can be removed before they
        // are handed over.
        range.cuts.clear();
        range.onPart = nullptr;
        if (options.onPage)
            // Counted as if each range's first item were its edge, so the count never goes back.
            range.onPage = [counts, at, gathered, onPage = options.onPage](int read) {
                (*counts)[at] = std::max(read - 1, 0);
                onPage(gathered + std::accumulate(counts->cbegin(), counts->cend(), 0));
            };
        // Edges ascend whatever the direction, so a descending read numbers its ranges from the
        // end. It also meets its shared edge at the upper bound, edges[at + 1], because that item
        // comes first.
        const qsizetype step = options.desc ? ranges - 1 - at : at;
        reads.push_back(rangeBeyondEdge(fetchList(pk, prefix, std::move(range)), edges.at(options.desc ? at + 1 : at),
                                        options.records, static_cast<int>(step + 1), options.onPart, counts, at));
    }
    const QList<QList<QJsonObject>> parts = co_await awaitAll(std::move(reads));
    QList<QJsonObject> rest;
    // Joins the ranges in the answer's order. With a part handler each of these lists is empty.
    for (qsizetype step = 0; step < ranges; ++step)
        rest.append(parts.at(options.desc ? ranges - 1 - step : step));
    // By now the counts are exact, with no item guessed to be an edge: after a first page of 50,
    // ranges giving 10 and 21 items report 81.
    if (options.onPage)
        options.onPage(gathered + std::accumulate(counts->cbegin(), counts->cend(), 0));
    co_return rest;
}

// Gives one page and leaves going on to the caller, who passes lastKey as the next query's
// startKey; an empty lastKey means the end. No ConsistentRead is asked, so a very recent write may
// not show yet.
QCoro::Task<QueryPage> DynamoService::queryPage(IndexQuery query)
{
    QJsonObject request{{"TableName", m_tableName()},
                        {"IndexName", query.index},
                        {"KeyConditionExpression", query.keyCondition},
                        {"ExpressionAttributeValues", query.values},
                        {"ScanIndexForward", !query.desc}};
    if (query.limit)
        request.insert("Limit", *query.limit);
    if (!query.startKey.isEmpty())
        request.insert("ExclusiveStartKey", query.startKey);
    const QJsonObject answer = co_await sendOnce(QStringLiteral("Query"), request);
    QueryPage page;
    for (const QJsonValue& item : answer.value("Items").toArray())
        page.items.append(item.toObject());
    page.lastKey = answer.value("LastEvaluatedKey").toObject();
    co_return page;
}

// Goes straight to the client, without the credential retry of send; a failure reaches the caller
// at once.
QCoro::Task<QJsonObject> DynamoService::sendOnce(QString operation, QJsonObject body)
{
    co_return co_await m_client->call(std::move(operation), std::move(body), m_cancel);
}

QCoro::Task<void> DynamoService::upsertItem(QJsonObject item)
{
    const QJsonObject request{{"TableName", m_tableName()}, {"Item", item}};
    co_await send(QStringLiteral("PutItem"), request);
}

QCoro::Task<void> DynamoService::putItemIf(QJsonObject item, QString condition, QJsonObject values, QJsonObject names)
{
    // ItemCondition takes names before values, the reverse of this overload's parameters.
    co_await putItemIf(std::move(item), ItemCondition{std::move(condition), std::move(names), std::move(values)});
}

QCoro::Task<void> DynamoService::putItemIf(QJsonObject item, ItemCondition condition)
{
    QJsonObject request{{"TableName", m_tableName()}, {"Item", item}, {"ConditionExpression", condition.expression}};
    // The table refuses an empty names or values map, so each is sent only when it has entries.
    // The other writes do the same.
    if (!condition.names.isEmpty())
        request.insert("ExpressionAttributeNames", condition.names);
    if (!condition.values.isEmpty())
        request.insert("ExpressionAttributeValues", condition.values);
    co_await send(QStringLiteral("PutItem"), request);
}

// Sets and removals share one expression, such as "SET #a = :a, #b = :b REMOVE #c". Paths and
// values go in as they are given, so their placeholders must be defined in `names` and in the
// options' values.
QCoro::Task<void> DynamoService::updateItem(QString pk, QString sk, std::optional<QJsonObject> names,
                                            UpdateItemOptions options)
{
    // Checked before anything is sent. In a coroutine the exception reaches the caller at its
    // co_await, not at the call.
    if (options.setExpressions.isEmpty() && options.removeAttributes.isEmpty())
        throw std::invalid_argument("updateItem with nothing to set or remove");
    QStringList clauses;
    if (!options.setExpressions.isEmpty()) {
        QStringList assignments;
        for (const auto& [path, value] : options.setExpressions)
            assignments.append(path + QStringLiteral(" = ") + value);
        clauses.append(QStringLiteral("SET ") + assignments.join(QStringLiteral(", ")));
    }
    if (!options.removeAttributes.isEmpty())
        clauses.append(QStringLiteral("REMOVE ") + options.removeAttributes.join(QStringLiteral(", ")));

    QJsonObject request{{"TableName", m_tableName()},
                        {"Key", keyOf(pk, sk)},
                        {"UpdateExpression", clauses.join(QLatin1Char(' '))}};
    if (names && !names->isEmpty())
        request.insert("ExpressionAttributeNames", *names);
    if (!options.values.isEmpty())
        request.insert("ExpressionAttributeValues", options.values);
    if (options.condition)
        request.insert("ConditionExpression", *options.condition);
    co_await send(QStringLiteral("UpdateItem"), request);
}

// Without a condition, deleting a key that does not exist succeeds too.
QCoro::Task<void> DynamoService::deleteItem(QString pk, QString sk, std::optional<ItemCondition> condition)
{
    QJsonObject request{{"TableName", m_tableName()}, {"Key", keyOf(pk, sk)}};
    if (condition) {
        request.insert("ConditionExpression", condition->expression);
        if (!condition->names.isEmpty())
            request.insert("ExpressionAttributeNames", condition->names);
        if (!condition->values.isEmpty())
            request.insert("ExpressionAttributeValues", condition->values);
    }
    co_await send(QStringLiteral("DeleteItem"), request);
}

// The archived copy is written and the item removed in one transaction, so neither happens alone.
// The copy needs a key different from pk and sk, as a transaction may not touch one item twice. It
// overwrites an item already stored under its own key.
QCoro::Task<void> DynamoService::softDeleteItem(QString pk, QString sk, QJsonObject archived)
{
    TransactItems items;
    items.putItems = {archived};
    items.deleteItems = {keyOf(pk, sk)};
    co_await transactItems(std::move(items));
}

// All writes succeed or none does. The order here, puts, putItems, updateItems, deleteItems,
// deletes, is also the order of the cancellation reasons: with one put and two updates, the second
// update's code is at index 2. Reordering these loops would shift the codes that callers look up.
QCoro::Task<void> DynamoService::transactItems(TransactItems items)
{
    const qsizetype count =
        items.puts.size() + items.putItems.size() + items.updateItems.size() + items.deleteItems.size()
        + items.deletes.size();
    if (count > kMaxTransactItems)
        throw std::invalid_argument("Too many transact items, soft limit is 25");

    const QString table = m_tableName();
    QJsonArray transaction;
    for (const TransactPut& put : items.puts) {
        QJsonObject request{{"TableName", table}, {"Item", put.item}};
        if (put.conditionExpression)
            request.insert("ConditionExpression", *put.conditionExpression);
        if (put.expressionAttributeNames && !put.expressionAttributeNames->isEmpty())
            request.insert("ExpressionAttributeNames", *put.expressionAttributeNames);
        if (!put.expressionAttributeValues.isEmpty())
            request.insert("ExpressionAttributeValues", put.expressionAttributeValues);
        transaction.append(QJsonObject{{"Put", request}});
    }
    for (const QJsonObject& item : items.putItems)
        transaction.append(QJsonObject{{"Put", QJsonObject{{"TableName", table}, {"Item", item}}}});
    for (const TransactUpdate& update : items.updateItems) {
        QJsonObject request{{"TableName", table}, {"Key", update.key}, {"UpdateExpression", update.updateExpression}};
        if (!update.expressionAttributeNames.isEmpty())
            request.insert("ExpressionAttributeNames", update.expressionAttributeNames);
        if (!update.expressionAttributeValues.isEmpty())
            request.insert("ExpressionAttributeValues", update.expressionAttributeValues);
        if (update.conditionExpression)
            request.insert("ConditionExpression", *update.conditionExpression);
        transaction.append(QJsonObject{{"Update", request}});
    }
    for (const QJsonObject& key : items.deleteItems)
        transaction.append(QJsonObject{{"Delete", QJsonObject{{"TableName", table}, {"Key", key}}}});
    for (const TransactDelete& removal : items.deletes) {
        QJsonObject request{{"TableName", table}, {"Key", removal.key}};
        if (removal.condition) {
            request.insert("ConditionExpression", removal.condition->expression);
            if (!removal.condition->names.isEmpty())
                request.insert("ExpressionAttributeNames", removal.condition->names);
            if (!removal.condition->values.isEmpty())
                request.insert("ExpressionAttributeValues", removal.condition->values);
        }
        transaction.append(QJsonObject{{"Delete", request}});
    }

    // An internal error may arrive after the write committed. One token for every repeat of
    // this call lets the table recognise a repeat and answer it without writing again, so a
    // create-once put is not cancelled by its own earlier success.
    const QJsonObject request{{"TransactItems", transaction},
                              {"ClientRequestToken", QUuid::createUuid().toString(QUuid::WithoutBraces)}};
    // Four attempts at most, with waits of 100, 200 and 400 ms. Other errors, a cancelled
    // transaction among them, are thrown at once.
    for (int earlier = 0;; ++earlier) {
        bool internalError = false;
        try {
            co_await send(QStringLiteral("TransactWriteItems"), request);
            co_return;
        } catch (const DynamoException& failure) {
            if (!failure.isInternalServerError() || earlier == 3)
                throw;
            // C++ allows no co_await inside a catch block, so the flag carries the decision out to
            // the wait below.
            internalError = true;
        }
        if (internalError)
            co_await m_clock.sleep(100ms * (1 << earlier));
    }
}

// Works both ways: with prefix "A#", "42" becomes "A#42" and "A#42" becomes "42". The caller must
// know which form it holds.
QString DynamoService::convertId(const QString& prefix, const QString& id)
{
    return id.startsWith(prefix) ? id.mid(prefix.size()) : prefix + id;
}

// One trailing "#" is taken off each part, so prefixes can be passed with theirs: "a#", no value,
// "b" gives "a#null#b".
QString DynamoService::makeMultipart(const QList<std::optional<QString>>& parts)
{
    QStringList joined;
    for (const std::optional<QString>& part : parts) {
        if (!part) {
            joined.append(QStringLiteral("null"));
            continue;
        }
        joined.append(part->endsWith(QLatin1Char('#')) ? part->chopped(1) : *part);
    }
    return joined.join(QLatin1Char('#'));
}

// An index out of range gives an empty string. A part written from a missing value comes back as
// the text "null".
QString DynamoService::getFromMultipart(int index, const std::optional<QString>& value)
{
    const QStringList parts = value.value_or(QString()).split(QLatin1Char('#'));
    return index >= 0 && index < parts.size() ? parts.at(index) : QString();
}

// Prefers the codes decoded from the answer and otherwise reads a bracketed list at the very end
// of the message: "... [None, ConditionalCheckFailed]" gives those two codes. Other exceptions are
// read by their text alone, and one without such a list gives an empty result.
QStringList DynamoService::cancellationReasons(const std::exception& failure)
{
    const auto* table = dynamic_cast<const DynamoException*>(&failure);
    if (table && !table->cancellationReasons().isEmpty())
        return table->cancellationReasons();
    const QString message = table ? table->message() : QString::fromUtf8(failure.what());
    static const QRegularExpression trailingList(QStringLiteral("\\[([^\\[\\]]*)\\]\\s*$"));
    const QRegularExpressionMatch match = trailingList.match(message);
    if (!match.hasMatch())
        return {};
    QStringList codes;
    for (const QString& entry : match.captured(1).split(QLatin1Char(','))) {
        const QString code = entry.trimmed();
        if (!code.isEmpty())
            codes.append(code);
    }
    return codes;
}

QString DynamoService::getDateAsIdString(qint64 utcMicros, int length)
{
    // The digits of the ISO-8601 UTC text: milliseconds always, microseconds when not zero.
    const qint64 millis = utcMicros >= 0 ? utcMicros / 1000 : (utcMicros - 999) / 1000;
    // The division above rounds down for times before 1970 as well, which keeps this within 0 to
    // 999: -1 µs is millisecond -1 and 999 µs.
    const int micros = static_cast<int>(utcMicros - millis * 1000);
    QString digits = QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc()).toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    if (micros != 0)
        digits += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    // There are 17 digits, or 20 with microseconds; a longer length adds no padding, and a
    // negative one gives an empty string.
    return digits.left(std::max(length, 0));
}

QString DynamoService::getDateAsIdString(const QDateTime& time, int length)
{
    // QDateTime holds milliseconds, so the text has 17 digits at most.
    return getDateAsIdString(time.toMSecsSinceEpoch() * 1000, length);
}

// "~" sorts after digits, letters and "#", so the upper bound takes in every id that begins with
// its digits: with length 8, "20240307~" is above "20240307235959123".
QPair<QString, QString> DynamoService::getRangeAsIdStrings(const QDateTime& from, const QDateTime& to, int length)
{
    return {getDateAsIdString(from, length), getDateAsIdString(to, length) + QLatin1Char('~')};
}

// Ten digits reach down to the hour, and the hour is a UTC one. For 5 March 2024 in UTC the range
// is "2024030500" to "2024030523~", where the "~" covers the rest of the last hour.
QPair<QString, QString> DynamoService::getDayAsRangeIdStrings(QDate day, const QTimeZone& zone)
{
    return getRangeAsIdStrings(QDateTime(day, QTime(0, 0), zone), QDateTime(day, QTime(23, 0), zone), 10);
}

}  // namespace brelvo
