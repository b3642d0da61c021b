#include "features/inventory/data/stock_ledger_repository.h"

#include "base/async/await_all.h"
#include "exceptions/format_exception.h"
#include "features/inventory/data/inventory_keys.h"
#include "features/inventory/data/stock_receipts_memory.h"
#include "features/inventory/model/stock_summary.h"
#include "utils/dynamo_attributes.h"
#include "utils/json_fields.h"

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

StockMovement StockLedgerRepository::fromDdb(const QJsonObject& item)
{
    QJsonObject json = ddbToJson(item);
    json.remove("pk");
    json.remove("sk");
    return StockMovement::fromJson(json);
}

TransactItems StockLedgerRepository::postingItems(const StockMovement& movement, const QString& accountId,
                                                  const std::optional<OrderStockPost>& orderPost, bool updateSummary)
{
    const QString pk = ledgerSitePk(movement.siteId);
    QJsonObject moved = movement.toJson();
    moved.insert("pk", pk);
    moved.insert("sk", movement.sk());
    const QJsonObject marker{{"pk", pk}, {"sk", movement.moveIdSk()}, {"ts", movement.ts}, {"itemId", movement.itemId}};
    const QString onlyOnce = QStringLiteral("attribute_not_exists(#sk)");
    const QJsonObject skName{{"#sk", "sk"}};

    TransactItems items;
    items.puts = {TransactPut{jsonToDdb(moved), onlyOnce, skName}, TransactPut{jsonToDdb(marker), onlyOnce, skName}};
    if (updateSummary) {
        QString expression =
            QStringLiteral("ADD #onHand :q, #costValue :v SET #lastMoveAt = :ts, #siteId = :s, #itemId = :i");
        QJsonObject names{{"#onHand", "onHand"},
                          {"#costValue", "costValue"},
                          {"#lastMoveAt", "lastMoveAt"},
                          {"#siteId", "siteId"},
                          {"#itemId", "itemId"}};
        if (movement.type == StockMovementType::counted) {
            expression += QStringLiteral(", #lastCountAt = :ts");
            names.insert("#lastCountAt", "lastCountAt");
        }
        if (movement.type == StockMovementType::sold) {
            expression += QStringLiteral(", #lastSaleAt = :ts");
            names.insert("#lastSaleAt", "lastSaleAt");
        }
        items.updateItems.append(
            TransactUpdate{ledgerKey(accountPk(accountId), StockSummary::sk(movement.siteId, movement.itemId)),
                           expression, names,
                           QJsonObject{{":q", numberValue(movement.qtyBase)},
                                       {":v", numberValue(movement.qtyBase * movement.unitCost)},
                                       {":ts", textValue(movement.ts)},
                                       {":s", textValue(movement.siteId)},
                                       {":i", textValue(movement.itemId)}}});
    }
    if (orderPost) {
        // Set, not added: the record holds the order's latest total per item.
        items.updateItems.append(
            TransactUpdate{ledgerKey(ledgerSitePk(orderPost->siteId), orderStockSk(orderPost->orderId)),
                           QStringLiteral("SET #q = :q, #n = :n, #ord = :ord"),
                           QJsonObject{{"#q", QStringLiteral("q#") + orderPost->itemId},
                                       {"#n", QStringLiteral("n#") + orderPost->itemId},
                                       {"#ord", "orderId"}},
                           QJsonObject{{":q", numberValue(orderPost->qty)},
                                       {":n", QJsonObject{{"N", QString::number(orderPost->n)}}},
                                       {":ord", textValue(orderPost->orderId)}}});
    }
    return items;
}

QCoro::Task<PostOutcome> StockLedgerRepository::post(StockMovement movement, std::optional<QString> accountId,
                                                     std::optional<OrderStockPost> orderPost, bool updateSummary,
                                                     CancellationToken cancel)
{
    const QString account = accountId && !accountId->isEmpty() ? *accountId : requireAccountId(m_container);
    DynamoService table = m_table.cancellable(std::move(cancel));
    TransactItems items = postingItems(movement, account, orderPost, updateSummary);
    const std::weak_ptr<StockReceiptsMemory::Sites> receipts = m_container.read(stockReceiptsMemoryProvider).handle();
    bool posted = true;
    try {
        co_await table.transactItems(std::move(items));
    } catch (const DynamoException& refused) {
        // All or nothing: a marker or movement already there means this id was posted before,
        // and nothing of this transaction was written.
        const QStringList reasons = DynamoService::cancellationReasons(refused);
        const QString failed = QStringLiteral("ConditionalCheckFailed");
        if (!refused.isTransactionCanceled() || (reasons.value(0) != failed && reasons.value(1) != failed))
            throw;
        posted = false;
    }
    StockReceiptsMemory::posted(receipts, movement);
    co_return posted ? PostOutcome::posted : PostOutcome::alreadyPosted;
}

QCoro::Task<OrderStockState> StockLedgerRepository::fetchOrderStock(QString siteId, QString orderId)
{
    DynamoService table = m_table;
    const std::optional<QJsonObject> item = co_await table.fetchItem(ledgerSitePk(siteId), orderStockSk(orderId), true);
    OrderStockState state;
    if (!item)
        co_return state;
    for (auto it = item->constBegin(); it != item->constEnd(); ++it) {
        const QString text = it.value().toObject().value("N").toString();
        if (it.key().startsWith(QLatin1String("q#"))) {
            bool ok = false;
            const double qty = text.toDouble(&ok);
            state.qty.insert(it.key().mid(2), ok ? qty : 0);
        } else if (it.key().startsWith(QLatin1String("n#"))) {
            bool ok = false;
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
    const FetchListOptions trimmed{
        .fields = QStringLiteral("id,siteId,itemId,type,qty,ts,ts14"),
        .filter = ItemCondition{QStringLiteral("#mt = :mt"), QJsonObject{{"#mt", "type"}},
                                QJsonObject{{":mt", textValue(dbName(StockMovementType::received))}}}};
    // Slices of whole seconds that neither overlap nor leave a gap: each ends a second before the
    // next begins, the last at `to`.
    std::vector<QCoro::Task<QList<QJsonObject>>> slices;
    const QDateTime end = to.toUTC();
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
