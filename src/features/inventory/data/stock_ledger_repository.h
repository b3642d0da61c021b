#pragma once

// The only way stock changes in the cloud table: one transaction writes a movement, its posting
// marker, the addition to the item's summary and, for sales, the order's posted quantities. A
// movement id already posted writes nothing and reports so.

#include "base/async/cancellation_token.h"
#include "base/di/provider_container.h"
#include "features/inventory/model/stock_movement.h"
#include "utils/dynamo_service.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

enum class PostOutcome { posted, alreadyPosted };

// What one sale posting records about its order: the order's total use of the item once this
// posting is in, and how many postings that took.
struct OrderStockPost {
    QString siteId;
    QString orderId;
    QString itemId;
    double qty = 0;
    int n = 0;

    QJsonObject toJson() const;
    // Every key is required: throws FormatException naming the missing one.
    static OrderStockPost fromJson(const QJsonObject& json);

    bool operator==(const OrderStockPost&) const = default;
};

// An order's posted quantities and posting counts by item, as the cloud holds them.
struct OrderStockState {
    QHash<QString, double> qty;
    QHash<QString, int> count;

    bool isEmpty() const { return qty.isEmpty() && count.isEmpty(); }
    bool operator==(const OrderStockState&) const = default;
};

class StockLedgerRepository {
public:
    StockLedgerRepository(ProviderContainer& container, DynamoService table)
        : m_container(container), m_table(std::move(table))
    {
    }

    // `accountId` none or empty: the current account. A cancelled transaction whose movement or
    // marker put failed its condition is `alreadyPosted`; any other failure passes on unchanged.
    // A sale's order record moves only forward: a posting that lands after a later one of the
    // same item keeps its movement and leaves the record. A sale whose id another till's
    // posting of a different quantity took is posted under an id of its own (`takenIdOf`), its
    // change added to the order record.
    QCoro::Task<PostOutcome> post(StockMovement movement, std::optional<QString> accountId,
                                  std::optional<OrderStockPost> orderPost, bool updateSummary,
                                  CancellationToken cancel = {});
    QCoro::Task<OrderStockState> fetchOrderStock(QString siteId, QString orderId, CancellationToken cancel = {});
    // The posted movement of that id, read through its marker; none when it is not in the cloud.
    QCoro::Task<std::optional<StockMovement>> fetchPosted(QString siteId, QString movementId);
    // Which of `movementIds` the cloud holds (their markers, read consistently).
    QCoro::Task<QSet<QString>> postedOf(QString siteId, QStringList movementIds);
    // The site's movements stamped between the two instants (to the second, both included), oldest first.
    QCoro::Task<QList<StockMovement>> fetchWindow(QString siteId, QDateTime from, QDateTime to);
    // The same window's received movements only, oldest first, with their id, item, quantity
    // and stamps: the table filters and trims them, and the window's months are read at once.
    static QCoro::Task<QList<StockMovement>> fetchReceipts(DynamoService table, QString siteId, QDateTime from,
                                                           QDateTime to);

    static QString orderStockSk(const QString& orderId);
    static StockMovement fromDdb(const QJsonObject& item);
    // How a sale posting writes its order's record: its total when its count is the latest,
    // its change added when its first id was taken, or not at all.
    enum class OrderWrite { latest, added, none };
    // The transaction of one post: the two conditional puts, then the updates that apply.
    static TransactItems postingItems(const StockMovement& movement, const QString& accountId,
                                      const std::optional<OrderStockPost>& orderPost, bool updateSummary,
                                      OrderWrite orderWrite = OrderWrite::latest);
    // The id a sale posting moves to when another till's posting took its own.
    static QString takenIdOf(const StockMovement& movement);

private:
    // Whether the movement stored under `movement`'s id is this one: the same item and quantity.
    QCoro::Task<bool> holdsSame(DynamoService table, StockMovement movement);

    ProviderContainer& m_container;
    DynamoService m_table;
};

}  // namespace brelvo
