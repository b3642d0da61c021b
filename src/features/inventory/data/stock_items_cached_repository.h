#pragma once

#include "exceptions/duplicate_barcode.h"
#include "features/inventory/data/account_record_sync.h"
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
class StockItemsCachedRepository : public AccountRecordSync<StockItem> {
public:
    static inline const QString kEntityType = QStringLiteral("stockItem");

    StockItemsCachedRepository(ProviderContainer& container, StockItemsLocalRepository& local,
                               StockItemsRemoteRepository& remote);

    // The device's items; an empty copy is filled from the cloud first (a failed fill gives the
    // empty list, without a word).
    QCoro::Task<QList<StockItem>> fetchAll();
    // The device's item, else the cloud's (not stored); none when the cloud cannot be read.
    QCoro::Task<std::optional<StockItem>> fetchOne(QString id);
    // The same, but a failed cloud read reaches the caller: none means no such item.
    QCoro::Task<std::optional<StockItem>> fetchOneOrFail(QString id);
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
protected:
    QString entityType() const override { return kEntityType; }
    QString idOf(const StockItem& record) const override { return record.id; }
    QJsonObject encode(const StockItem& record) const override { return record.toJson(); }
    StockItem decode(const QJsonObject& data) const override { return StockItem::fromJson(data); }
    QCoro::Task<void> send(StockItem record, SyncEvent event, QJsonObject extra, CancellationToken cancel) override;
    QCoro::Task<QList<StockItem>> fetchRemote() override { return m_remote.fetchAll(); }

private:
    std::optional<StockBarcodeMatch> findByBarcode(const QString& accountId, const QString& code);

    StockItemsRemoteRepository& m_remote;
};

}  // namespace brelvo
