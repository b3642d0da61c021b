/*
 * Builds the transactions that change stock, sends them, and reads back what they left. The
 * posting path composes an attempt, reads a cancelled transaction's reasons by position, and then
 * stops or tries again with another order write or another id. The order of the items in a
 * transaction and the indexes used on its reasons therefore have to change together. Reading one
 * movement takes two steps, from a marker keyed by id alone to the movement keyed by time and id.
 * Methods that wait work on their own copy of the table, not on the member.
 */
#include "features/inventory/data/stock_ledger_repository.h"

#include "base/async/await_all.h"
#include "exceptions/app_exception.h"
#include "exceptions/format_exception.h"
#include "features/inventory/data/inventory_keys.h"
#include "features/inventory/data/stock_receipts_memory.h"
#include "features/inventory/model/stock_summary.h"
#include "utils/dynamo_attributes.h"
#include "utils/json_fields.h"

#include <QRegularExpression>

#include <cmath>
#include <vector>

namespace brelvo {

namespace {

QString ledgerSitePk(const QString& siteId)
{
    return QStringLiteral("SITE#") + siteId;
}

QJsonObject textValue(const QString& text)
{
    return QJsonObject{{"S", text}};
}

QJsonObject numberValue(double number)
{
    return QJsonObject{{"N", dynamoNumberText(number)}};
}

QJsonObject ledgerKey(const QString& pk, const QString& sk)
{
    return QJsonObject{{"pk", textValue(pk)}, {"sk", textValue(sk)}};
}

}  // namespace

QJsonObject OrderStockPost::toJson() const
{
    return {{"siteId", siteId}, {"orderId", orderId}, {"itemId", itemId}, {"qty", qty}, {"n", n}};
}

OrderStockPost OrderStockPost::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json);
    return {fields.required<QString>("siteId"), fields.required<QString>("orderId"), fields.required<QString>("itemId"),
            fields.required<double>("qty"), static_cast<int>(fields.required<qint64>("n"))};
}

QString StockLedgerRepository::orderStockSk(const QString& orderId)
{
    return QStringLiteral("ORDSTOCK#") + orderId;
}

// Undoes what postingItems adds: the two table keys come off again before the model parses the
// movement's own fields.
StockMovement StockLedgerRepository::fromDdb(const QJsonObject& item)
{
    QJsonObject json = ddbToJson(item);
    json.remove("pk");
    json.remove("sk");
    return StockMovement::fromJson(json);
}

// Keeps only the digits of the timestamp: id m1 at 2024-05-01T10:20:30.123Z becomes
// m1#t20240501102030123.
QString StockLedgerRepository::takenIdOf(const StockMovement& movement)
{
    // Fixed by the movement's own time, so a resend of it finds the post it made.
    QString digits = movement.ts;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    return movement.movementId + QStringLiteral("#t") + digits;
}

// The order of the items is part of the contract: movement, marker, then the summary and order
// updates where they apply. `post` tells from the position of a failed condition which item
// refused.
TransactItems StockLedgerRepository::postingItems(const StockMovement& movement, const QString& accountId,
                                                  const std::optional<OrderStockPost>& orderPost, bool updateSummary,
                                                  OrderWrite orderWrite)
{
    const QString pk = ledgerSitePk(movement.siteId);
    QJsonObject moved = movement.toJson();
    moved.insert("pk", pk);
    moved.insert("sk", movement.sk());
    // The quantity lets a later post of the same id tell a resend from another movement.
    const QJsonObject marker{{"pk", pk},
                             {"sk", movement.moveIdSk()},
                             {"ts", movement.ts},
                             {"itemId", movement.itemId},
                             {"qty", movement.qtyBase}};
    // A put's condition looks at the item already under the same key, so this asks that there be
    // none. The marker's key holds only the id, so it also catches an id sent again with a
    // different time, which the movement's own key would let through.
    const QString onlyOnce = QStringLiteral("attribute_not_exists(#sk)");
    const QJsonObject skName{{"#sk", "sk"}};

    TransactItems items;
    items.puts = {TransactPut{jsonToDdb(moved), onlyOnce, skName}, TransactPut{jsonToDdb(marker), onlyOnce, skName}};
    if (updateSummary) {
        // ADD starts from zero when the attribute or the whole summary is missing, so an item's
        // first movement needs no separate create, and the SET of both ids identifies the new row.
        QString expression =
            QStringLiteral("ADD #onHand :q, #costValue :v SET #lastMoveAt = :ts, #siteId = :s, #itemId = :i");
        QJsonObject names{{"#onHand", "onHand"},
                          {"#costValue", "costValue"},
                          {"#lastMoveAt", "lastMoveAt"},
                          {"#siteId", "siteId"},
                          {"#itemId", "itemId"}};
        // A name goes in only together with the text that uses it, because DynamoDB refuses a
        // request that defines a name no expression mentions.
        if (movement.type == StockMovementType::counted) {
            expression += QStringLiteral(", #lastCountAt = :ts");
            names.insert("#lastCountAt", "lastCountAt");
        }
        if (movement.type == StockMovementType::sold) {
            expression += QStringLiteral(", #lastSaleAt = :ts");
            names.insert("#lastSaleAt", "lastSaleAt");
        }
        // A movement of -3 at unit cost 2.5 adds -3 to onHand and -7.5 to costValue. The update
        // has no condition, so it never causes a failed check.
        items.updateItems.append(
            TransactUpdate{ledgerKey(accountPk(accountId), StockSummary::sk(movement.siteId, movement.itemId)),
                           expression, names,
                           QJsonObject{{":q", numberValue(movement.qtyBase)},
                                       {":v", numberValue(movement.qtyBase * movement.unitCost)},
                                       {":ts", textValue(movement.ts)},
                                       {":s", textValue(movement.siteId)},
                                       {":i", textValue(movement.itemId)}}});
    }
    if (orderPost && orderWrite != OrderWrite::none) {
        const QJsonObject key = ledgerKey(ledgerSitePk(orderPost->siteId), orderStockSk(orderPost->orderId));
        // The record holds one pair of attributes per item, such as q#A and n#A for item A. A #
        // inside a name cannot be written directly in an expression, hence the placeholders.
        const QJsonObject names{{"#q", QStringLiteral("q#") + orderPost->itemId},
                                {"#n", QStringLiteral("n#") + orderPost->itemId},
                                {"#ord", "orderId"}};
        // With a stored count of 2, a posting whose n is 3 replaces total and count; an n of 2 or
        // 1 fails the condition and cancels the whole transaction, which `post` then sends again
        // without this update.
        if (orderWrite == OrderWrite::latest) {
            // The order's latest total, only over an earlier posting's: one that lands late after
            // a retry never takes the record back.
            items.updateItems.append(
                TransactUpdate{key, QStringLiteral("SET #q = :q, #n = :n, #ord = :ord"), names,
                               QJsonObject{{":q", numberValue(orderPost->qty)},
                                           {":n", QJsonObject{{"N", QString::number(orderPost->n)}}},
                                           {":ord", textValue(orderPost->orderId)}},
                               QStringLiteral("attribute_not_exists(#n) OR #n < :n")});
        } else {
            // Another till's posting holds this count: this one's change goes on top of it.
            items.updateItems.append(TransactUpdate{key, QStringLiteral("ADD #q :d, #n :one SET #ord = :ord"), names,
                                                    QJsonObject{{":d", numberValue(-movement.qtyBase)},
                                                                {":one", QJsonObject{{"N", "1"}}},
                                                                {":ord", textValue(orderPost->orderId)}}});
        }
    }
    return items;
}

// Each retry changes the order write or the id and never goes back, so the loop ends after at most
// three transactions: latest, then none, then added under the derived id.
QCoro::Task<PostOutcome> StockLedgerRepository::post(StockMovement movement, std::optional<QString> accountId,
                                                     std::optional<OrderStockPost> orderPost, bool updateSummary,
                                                     CancellationToken cancel)
{
    const QString account = accountId && !accountId->isEmpty() ? *accountId : requireAccountId(m_container);
    DynamoService table = m_table.cancellable(std::move(cancel));
    // Taken before the first wait, because the container is not read again after it.
    const std::weak_ptr<StockReceiptsMemory::Sites> receipts = m_container.read(stockReceiptsMemoryProvider).handle();
    const QString failed = QStringLiteral("ConditionalCheckFailed");
    // The order update follows the two puts, and the summary update when there is one.
    const qsizetype orderAt = updateSummary ? 3 : 2;
    StockMovement sent = movement;
    OrderWrite orderWrite = OrderWrite::latest;
    std::optional<PostOutcome> outcome;
    while (!outcome) {
        QStringList reasons;
        std::exception_ptr refusal;
        try {
            co_await table.transactItems(postingItems(sent, account, orderPost, updateSummary, orderWrite));
            outcome = PostOutcome::posted;
            break;
        } catch (const DynamoException& refused) {
            if (!refused.isTransactionCanceled())
                throw;
            reasons = DynamoService::cancellationReasons(refused);
            // Kept for after the handler, since C++ allows no co_await inside one and the check
            // below may have to read the table.
            refusal = std::current_exception();
        }
        // value() gives an empty string past the end of the list, so a short or empty list matches
        // nothing and ends in the rethrow.
        if (reasons.value(0) == failed || reasons.value(1) == failed) {
            // All or nothing: the id was posted before and nothing of this transaction was
            // written. A sale's id is the same posting only when it moved the same.
            if (!orderPost || co_await holdsSame(table, sent)) {
                outcome = PostOutcome::alreadyPosted;
            } else if (sent.movementId == movement.movementId) {
                sent.movementId = takenIdOf(movement);
                // The order's total was worked out without the other posting, so setting it would
                // erase that one's share; adding only this movement's change keeps both.
                orderWrite = OrderWrite::added;
            } else {
                // The derived id is tried once; if something different holds that too, the post
                // fails.
                throw AppException(QStringLiteral("Stock movement ") + sent.movementId
                                   + QStringLiteral(" is taken by another movement"));
            }
        } else if (orderPost && orderWrite == OrderWrite::latest && reasons.value(orderAt) == failed) {
            // A later posting of the order's item is in: its total already holds this one.
            orderWrite = OrderWrite::none;
        } else {
            std::rethrow_exception(refusal);
        }
    }
    // Reached for both outcomes, and given the movement with its first id even when it was sent
    // under another.
    StockReceiptsMemory::posted(receipts, movement);
    co_return *outcome;
}

QCoro::Task<bool> StockLedgerRepository::holdsSame(DynamoService table, StockMovement movement)
{
    const QString pk = ledgerSitePk(movement.siteId);
    // Read consistently, because a lagging read could miss the marker that has just refused the
    // put, and a missing marker counts as the same post.
    const std::optional<QJsonObject> marker = co_await table.fetchItem(pk, movement.moveIdSk(), true);
    // The movement's own item without its marker is the same post: both carry its time.
    if (!marker)
        co_return true;
    const QJsonObject stored = ddbToJson(*marker);
    if (stored.value("itemId").toString() != movement.itemId)
        co_return false;
    if (stored.value("qty").isDouble())
        co_return std::abs(stored.value("qty").toDouble() - movement.qtyBase) < kStockTolerance;
    // A marker written before markers held the quantity: the movement itself says.
    const QDateTime at = QDateTime::fromString(stored.value("ts").toString(), Qt::ISODateWithMs);
    // The key is rebuilt from the marker's time, not from this movement's, since the one stored
    // under the id may carry another time.
    const std::optional<QJsonObject> moved = co_await table.fetchItem(
        pk, QStringLiteral("STOCKMOVE#") + movementTs14(at) + QLatin1Char('#') + movement.movementId, true);
    co_return !moved || std::abs(fromDdb(*moved).qtyBase - movement.qtyBase) < kStockTolerance;
}

// An id alone does not give a movement's key, which also holds its time, so the marker supplies
// that. If either item is missing the result is none.
QCoro::Task<std::optional<StockMovement>> StockLedgerRepository::fetchPosted(QString siteId, QString movementId)
{
    DynamoService table = m_table;
    const QString pk = ledgerSitePk(siteId);
    const std::optional<QJsonObject> marker =
        co_await table.fetchItem(pk, QStringLiteral("MOVEID#") + movementId, true);
    if (!marker)
        co_return std::nullopt;
    const QDateTime at = QDateTime::fromString(ddbToJson(*marker).value("ts").toString(), Qt::ISODateWithMs);
    const std::optional<QJsonObject> moved =
        co_await table.fetchItem(pk, QStringLiteral("STOCKMOVE#") + movementTs14(at) + QLatin1Char('#') + movementId,
                                 true);
    if (!moved)
        co_return std::nullopt;
    co_return fromDdb(*moved);
}

// Ids without a marker are left out, and an empty list reads nothing. Forty ids go as batches of
// 16, 16 and 8.
QCoro::Task<QSet<QString>> StockLedgerRepository::postedOf(QString siteId, QStringList movementIds)
{
    DynamoService table = m_table;
    const QString pk = ledgerSitePk(siteId);
    QSet<QString> posted;
    // A few at a time, each awaited, even after one failed: they read through `table`.
    constexpr qsizetype batch = 16;
    for (qsizetype from = 0; from < movementIds.size(); from += batch) {
        std::vector<QCoro::Task<std::optional<QJsonObject>>> reads;
        const QStringList some = movementIds.mid(from, batch);
        for (const QString& id : some)
            reads.push_back(table.fetchItem(pk, QStringLiteral("MOVEID#") + id, true));
        const QList<std::optional<QJsonObject>> markers = co_await awaitAll(std::move(reads));
        for (qsizetype i = 0; i < some.size(); ++i)
            if (markers.at(i))
                posted.insert(some.at(i));
    }
    co_return posted;
}

QCoro::Task<OrderStockState> StockLedgerRepository::fetchOrderStock(QString siteId, QString orderId,
                                                                    CancellationToken cancel)
{
    DynamoService table = m_table.cancellable(std::move(cancel));
    const std::optional<QJsonObject> item = co_await table.fetchItem(ledgerSitePk(siteId), orderStockSk(orderId), true);
    OrderStockState state;
    if (!item)
        co_return state;
    // Item ids sit in the attribute names: q#A holding 5 gives qty[A] = 5, and n#A holding 2 gives
    // count[A] = 2. The table keys and orderId match neither prefix and are passed over. Text that
    // is not a number counts as 0.
    for (auto it = item->constBegin(); it != item->constEnd(); ++it) {
        const QString text = it.value().toObject().value("N").toString();
        if (it.key().startsWith(QLatin1String("q#"))) {
            bool ok = false;
            const double qty = text.toDouble(&ok);
            state.qty.insert(it.key().mid(2), ok ? qty : 0);
        } else if (it.key().startsWith(QLatin1String("n#"))) {
            bool ok = false;
            // Parsed as a double first, so that a count stored as 2.0 still reads as 2.
            const double count = text.toDouble(&ok);
            state.count.insert(it.key().mid(2), ok ? static_cast<int>(count) : 0);
        }
    }
    co_return state;
}

QCoro::Task<QList<StockMovement>> StockLedgerRepository::fetchWindow(QString siteId, QDateTime from, QDateTime to)
{
    DynamoService table = m_table;
    const QString low = QStringLiteral("STOCKMOVE#") + movementTs14(from);
    // The ~ sorts after the # that follows the stamp in a key, so movements within the last second
    // are included whatever their id.
    const QString high = QStringLiteral("STOCKMOVE#") + movementTs14(to) + QLatin1Char('~');
    const QList<QJsonObject> rows = co_await table.fetchList(ledgerSitePk(siteId), QStringLiteral("STOCKMOVE#"),
                                                             FetchListOptions{.between = {{low, high}}});
    QList<StockMovement> movements;
    for (const QJsonObject& row : rows)
        movements.append(fromDdb(row));
    co_return movements;
}

QCoro::Task<QList<StockMovement>> StockLedgerRepository::fetchReceipts(DynamoService table, QString siteId,
                                                                       QDateTime from, QDateTime to)
{
    constexpr qint64 sliceSecs = qint64(30) * 24 * 3600;
    const QString prefix = QStringLiteral("STOCKMOVE#");
    // The filter works on rows the key range has already picked, so it shortens the answer, not
    // the reading. Whatever the model requires when parsing has to be in this field list.
    const FetchListOptions trimmed{
        .fields = QStringLiteral("id,siteId,itemId,type,qty,ts,ts14"),
        .filter = ItemCondition{QStringLiteral("#mt = :mt"), QJsonObject{{"#mt", "type"}},
                                QJsonObject{{":mt", textValue(dbName(StockMovementType::received))}}}};
    // Slices of whole seconds that neither overlap nor leave a gap: each ends a second before the
    // next begins, the last at `to`.
    std::vector<QCoro::Task<QList<QJsonObject>>> slices;
    const QDateTime end = to.toUTC();
    // A window of 70 days gives slices of 30, 30 and 10 days. A start after the end gives no slice
    // and an empty result.
    for (QDateTime start = from.toUTC(); start <= end; start = start.addSecs(sliceSecs)) {
        const QDateTime last = std::min(start.addSecs(sliceSecs - 1), end);
        FetchListOptions options = trimmed;
        options.between = {{prefix + movementTs14(start), prefix + movementTs14(last) + QLatin1Char('~')}};
        slices.push_back(table.fetchList(ledgerSitePk(siteId), prefix, std::move(options)));
    }
    // Every slice is awaited, even after one failed: they read through `table`.
    const QList<QList<QJsonObject>> read = co_await awaitAll(std::move(slices));
    QList<StockMovement> receipts;
    for (const QList<QJsonObject>& rows : read)
        for (const QJsonObject& row : rows)
            receipts.append(fromDdb(row));
    co_return receipts;
}

}  // namespace brelvo
