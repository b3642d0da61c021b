#pragma once

#include "base/async/task_scope.h"
#include "core/sync/record_sync.h"
#include "exceptions/duplicate_barcode.h"
#include "features/inventory/data/stock_items_local_repository.h"
#include "features/inventory/data/stock_items_remote_repository.h"
#include "features/inventory/model/stock_item.h"
#include "features/products/model/product.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// A stock item found by one of its barcodes: its own (no pack) or one of its packs'.
struct StockBarcodeMatch {
    StockItem item;
    std::optional<StockPack> pack;

    bool operator==(const StockBarcodeMatch&) const = default;
};

// What the rest of the system uses of the account's stock items: the device's copy first, writes
// through the change queue as "stockItem" changes, a refresh from the cloud that keeps local
// changes still waiting, unique barcodes, and the stock items of catalogue products and their
// sizes. Every operation needs the current account ("No active account").
class StockItemsCachedRepository : public RecordSync<StockItem> {
public:
    static inline const QString kEntityType = QStringLiteral("stockItem");

    StockItemsCachedRepository(ProviderContainer& container, StockItemsLocalRepository& local,
                               StockItemsRemoteRepository& remote);

    // The device's items; an empty copy is filled from the cloud first (a failed fill gives the
    // empty list, without a word).
    QCoro::Task<QList<StockItem>> fetchAll();
    // The device's item, else the cloud's (not stored); none when the cloud cannot be read.
    QCoro::Task<std::optional<StockItem>> fetchOne(QString id);
    // The first item in store order whose own barcode or a pack's equals the code in lower case
    // (untrimmed); an item's own barcodes win over its packs.
    QCoro::Task<std::optional<StockBarcodeMatch>> fetchByBarcode(QString code);
    // Fails with DuplicateBarcode when another item carries one of its non-blank codes.
    QCoro::Task<void> assertBarcodesFree(StockItem item);
    // Checks the barcodes, then queues the item as a create or an update; applied locally at once.
    QCoro::Task<void> save(StockItem item);
    // The product's own stock item, made (tracked at the site) when missing; its sizes follow.
    QCoro::Task<StockItem> ensureForProduct(Product product, QString siteId);
    // One tracked stock item per active size, when the product's own item is tracked at the site.
    QCoro::Task<void> ensureSizeItems(Product product, QString siteId, std::optional<StockItem> productItem);
    // The account's items replaced by the cloud's, local changes still pending kept. One at a
    // time (a second call returns at once); failures are logged, never passed on.
    QCoro::Task<void> refresh();
    bool refreshing() const { return m_refreshing; }

    AfterCommit applyCreate(const QJsonObject& data) override;
    AfterCommit applyUpdate(const QJsonObject& data) override;

protected:
    QString entityType() const override { return kEntityType; }
    QString idOf(const StockItem& record) const override { return record.id; }
    QJsonObject encode(const StockItem& record) const override { return record.toJson(); }
    StockItem decode(const QJsonObject& data) const override { return StockItem::fromJson(data); }
    void putLocal(const StockItem& record) override;
    QCoro::Task<void> send(StockItem record, SyncEvent event, QJsonObject extra, CancellationToken cancel) override;

private:
    std::optional<StockBarcodeMatch> findByBarcode(const QString& accountId, const QString& code);
    // The cloud's list over the account's copy, what was put locally since `since` and the queue's
    // pending changes put back, in one transaction.
    void replaceAll(const QString& accountId, const QList<StockItem>& fetched, const QDateTime& since);

    StockItemsLocalRepository& m_local;
    StockItemsRemoteRepository& m_remote;
    bool m_refreshing = false;
    TaskScope m_tasks;  // last: its token says whether the repository may still be touched
};

}  // namespace brelvo
