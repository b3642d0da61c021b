#include "features/inventory/data/stock_items_remote_repository.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "features/inventory/data/inventory_keys.h"
#include "features/inventory/model/stock_item_merge.h"
#include "utils/date_extensions.h"
#include "utils/dynamo_attributes.h"

namespace brelvo {

namespace {

const QString kStockItemSkPrefix = QStringLiteral("STOCKITEM#");

// What the cloud copy must still be for a put to land.
struct StockItemExpectation {
    bool absent = false;                // no item at all (a new item)
    std::optional<QString> lastEdit{};  // else this stamp, or none stamped yet
};

QCoro::Task<void> putStockItemIf(DynamoService table, QJsonObject item, StockItemExpectation expected)
{
    if (expected.absent)
        co_await table.putItemIf(std::move(item), QStringLiteral("attribute_not_exists(pk)"), {});
    else if (expected.lastEdit)
        co_await table.putItemIf(std::move(item), QStringLiteral("lastEdit = :seen"),
                                 QJsonObject{{":seen", QJsonObject{{"S", *expected.lastEdit}}}});
    else
        co_await table.putItemIf(std::move(item), QStringLiteral("attribute_not_exists(lastEdit)"), {});
}

std::optional<QString> lastEditOf(const QJsonObject& json)
{
    const QJsonValue value = json.value("lastEdit");
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

}  // namespace

QString StockItemsRemoteRepository::sk(const QString& id)
{
    return kStockItemSkPrefix + id;
}

StockItem StockItemsRemoteRepository::fromDdb(const QJsonObject& item)
{
    return StockItem::fromJson(accountRecordOf(item, kStockItemSkPrefix));
}

QCoro::Task<QList<StockItem>> StockItemsRemoteRepository::fetchAll()
{
    const QString accountId = requireAccountId(m_container);
    DynamoService table = m_table;
    const QList<QJsonObject> rows = co_await table.fetchList(accountPk(accountId), kStockItemSkPrefix);
    QList<StockItem> items;
    for (const QJsonObject& row : rows)
        items.append(fromDdb(row));
    co_return items;
}

QCoro::Task<std::optional<StockItem>> StockItemsRemoteRepository::fetchOne(QString id)
{
    const QString accountId = requireAccountId(m_container);
    DynamoService table = m_table;
    const std::optional<QJsonObject> row = co_await table.fetchItem(accountPk(accountId), sk(id));
    if (!row)
        co_return std::nullopt;
    co_return fromDdb(*row);
}

QCoro::Task<void> StockItemsRemoteRepository::upsert(StockItem item, std::optional<QJsonObject> base,
                                                     std::optional<QString> accountId, CancellationToken cancel)
{
    ProviderContainer& container = m_container;
    const QString account = accountId && !accountId->isEmpty() ? *accountId : requireAccountId(container);
    DynamoService table = m_table.cancellable(std::move(cancel));
    const QString pk = accountPk(account);
    const QString key = sk(item.id);
    // A write's stamp always differs from the one it replaces, or a device that wrote twice within
    // a millisecond would leave a stamp that another device's stale copy still matches.
    const auto stamped = [&container, &pk, &key](StockItem record, const StockItemExpectation& replacing) {
        const Clock& clock = container.read(clockProvider);
        const std::optional<QString> userId = container.read(currentUserIdProvider);
        record.lastEdit = editStamp(clock, userId);
        if (replacing.lastEdit == record.lastEdit)
            record.lastEdit = toIso8601WithTz(clock.now().addMSecs(1)) + QLatin1Char('#') + userId.value_or(QString());
        QJsonObject row = jsonToDdb(record.toJson());
        row.insert("pk", QJsonObject{{"S", pk}});
        row.insert("sk", QJsonObject{{"S", key}});
        return row;
    };

    const QJsonObject mine = item.toJson();
    const StockItemExpectation first =
        base ? StockItemExpectation{false, lastEditOf(*base)} : StockItemExpectation{true, std::nullopt};
    bool conflict = false;
    try {
        co_await putStockItemIf(table, stamped(item, first), first);
    } catch (const DynamoException& refused) {
        if (!refused.isConditionalCheckFailed())
            throw;
        conflict = true;
    }
    if (!conflict)
        co_return;

    // Another write came first: read it and lay only this device's changes over it.
    const std::optional<QJsonObject> stored = co_await table.fetchItem(pk, key, true);
    if (!stored) {
        const StockItemExpectation none{true, std::nullopt};
        co_await putStockItemIf(table, stamped(item, none), none);
        co_return;
    }
    QJsonObject theirs = ddbToJson(*stored);
    theirs.remove("pk");
    theirs.remove("sk");
    // A new item starts from nothing but its id: its empty lists and unset fields are no changes,
    // so what the other device keeps there stays.
    StockItem fresh;
    fresh.id = item.id;
    const StockItem merged = StockItem::fromJson(mergeStockItemChanges(theirs, base ? *base : fresh.toJson(), mine));
    const StockItemExpectation seen{false, lastEditOf(theirs)};
    co_await putStockItemIf(table, stamped(merged, seen), seen);
}

}  // namespace brelvo
