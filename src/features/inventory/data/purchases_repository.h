#pragma once

#include "base/di/provider_container.h"
#include "exceptions/app_exception.h"
#include "features/inventory/data/purchases_local_repository.h"
#include "features/inventory/data/draft_records.h"
#include "features/inventory/data/purchase_sync.h"
#include "features/inventory/data/purchases_remote_repository.h"
#include "features/inventory/model/purchase.h"
#include "features/inventory/model/supplier.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// A delivery that may not be discarded: it was received, here or on another device.
class PurchaseDiscardException : public AppException {
public:
    using AppException::AppException;
};

// The shop's deliveries, offline first: the device's store, every change queued whole as a
// "purchase" change, and lists that lay the cloud's copies under the local ones that still have
// changes to send. Discarding is the one call that needs the cloud at once.
class PurchasesRepository : public DraftRecordsRepository<Purchase, PurchasesLocalRepository, PurchasesRemoteRepository,
                                                          PurchaseSync, &Purchase::isReceived> {
public:
    PurchasesRepository(ProviderContainer& container, PurchasesLocalRepository& local,
                        PurchasesRemoteRepository& remote);

    // A new delivery of the current site ("No active site"), in the price basis of the
    // supplier's last received delivery, else the site's own; queued as a create.
    QCoro::Task<Purchase> start(std::optional<Supplier> supplier);
    // Queued whole as an update; the delivery as stored back, with the lines the stored copy has
    // booked into stock kept as booked. Saves of one delivery run one after another, in the
    // order they were asked for.
    QCoro::Task<Purchase> save(Purchase purchase);
    // Discards a delivery that no device has received: the cloud's copy first, then its queued
    // changes and the local one. Refused with "A saved delivery cannot be discarded" for a
    // received one, also when the cloud's copy was received elsewhere, whose copy then replaces
    // this device's, and refused for one with lines already booked into stock. A failed cloud
    // call reaches the caller with nothing changed.
    QCoro::Task<void> discard(Purchase purchase);
    // As `recent`, with the cloud's started since `time`; local ones of any age are kept.
    QCoro::Task<QList<Purchase>> since(QDateTime time);

private:
    std::optional<Purchase> lastReceivedOf(const std::optional<QString>& supplierKey);
};

}  // namespace brelvo
