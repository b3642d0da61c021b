#pragma once

#include "base/async/serial_queue.h"
#include "base/async/task_scope.h"
#include "base/di/provider_container.h"
#include "exceptions/app_exception.h"
#include "features/inventory/data/purchases_local_repository.h"
#include "features/inventory/data/purchases_remote_repository.h"
#include "features/inventory/model/purchase.h"
#include "features/inventory/model/supplier.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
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
class PurchasesRepository {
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
    // Runs `work` (a callable giving a task) in the delivery's turn, between its saves.
    template <typename F>
    auto exclusive(const QString& id, F work)
    {
        return runIn(queueFor(id), std::move(work));
    }
    // Whether a save of the delivery runs or waits.
    bool savesRunning(const QString& id) const;
    // Discards a delivery that no device has received: the cloud's copy first, then its queued
    // changes and the local one. Refused with "A saved delivery cannot be discarded" for a
    // received one, also when the cloud's copy was received elsewhere, whose copy then replaces
    // this device's, and refused for one with lines already booked into stock. A failed cloud
    // call reaches the caller with nothing changed.
    QCoro::Task<void> discard(Purchase purchase);
    // The latest started first, the cloud's recent ones with the device's: offline, the device's.
    QCoro::Task<QList<Purchase>> recent();
    // The device's deliveries not received yet.
    QCoro::Task<QList<Purchase>> open();
    // As `recent`, with the cloud's started since `time`; local ones of any age are kept.
    QCoro::Task<QList<Purchase>> since(QDateTime time);
    // The device's copy, else the cloud's; none when neither can be read.
    QCoro::Task<std::optional<Purchase>> fetchOne(QString id);
    // Sends again the site's records an earlier version left marked "pendingRemote"; how many.
    QCoro::Task<int> queueLeftovers();

private:
    std::optional<Purchase> lastReceivedOf(const std::optional<QString>& supplierKey);
    // The site's local deliveries over what `fetch` gives of the cloud's; the local ones alone
    // when the cloud cannot be read.
    QCoro::Task<QList<Purchase>> withCloud(std::function<QCoro::Task<QList<Purchase>>(QString)> fetch);
    QList<Purchase> merged(const QString& siteId, const QList<Purchase>& cloud, const QSet<QString>& queued);
    void bump();
    std::shared_ptr<SerialQueue> queueFor(const QString& id);
    // The queue is held by the work, so it outlives a repository made anew meanwhile.
    template <typename F>
    static auto runIn(std::shared_ptr<SerialQueue> queue, F work) -> std::invoke_result_t<F&>
    {
        co_return co_await queue->run(std::move(work));
    }

    ProviderContainer& m_container;
    PurchasesLocalRepository& m_local;
    PurchasesRemoteRepository& m_remote;
    std::map<QString, std::shared_ptr<SerialQueue>> m_saves;
    TaskScope m_tasks;  // last: its token says whether the repository may still be touched
};

}  // namespace brelvo
