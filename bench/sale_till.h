#pragma once

// Site s1's till r1 with a signed-in user u1 and the sale's stores as start-up wires them: the
// change log, the recent-orders store, the current cart and the card payments over one device
// file, the order upload and the audit registered with the change queue. `more` binds what a
// benchmark adds over the same database; `folder` is where the device file lives (the system's
// temporary folder when empty).

#include "bench_await.h"

#include "core/audit/audit_sync_repository.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"
#include "core/sync/sync_coordinator.h"
#include "features/pos/data/cart_remote_sync_queue.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "features/pos/data/local_payments_repository.h"
#include "features/pos/data/orders_local_cache.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace brelvo::bench {

struct SaleTill {
    using More = std::function<void(SaleTill&, std::vector<Override>&)>;

    explicit SaleTill(Clock& tillClock, const More& more = {}, const QString& folder = QString())
        : directory(folder.isEmpty() ? QDir::tempPath() + QStringLiteral("/brelvo-bench-XXXXXX")
                                     : folder + QStringLiteral("/brelvo-bench-XXXXXX")),
          clock(tillClock),
          database(DocumentDatabase::open(directory.filePath("brelvo-local.db"))),
          log(std::make_shared<LocalEventLog>(*database, clock))
    {
        Site site;
        site.id = QStringLiteral("s1");
        site.accountId = QStringLiteral("a1");
        AppUser user;
        user.id = QStringLiteral("u1");
        std::vector<Override> overrides{localEventLogProvider.overrideWithValue(log),
                                        currentSiteProvider.overrideWithValue(std::optional<Site>(site)),
                                        currentUserProvider.overrideWithValue(std::optional<AppUser>(user)),
                                        ordersLocalCacheProvider.overrideWith([this](Ref&) {
                                            return std::make_unique<OrdersLocalCache>(clock, database.get());
                                        }),
                                        currentCartLocalRepositoryProvider.overrideWith([this](Ref&) {
                                            return std::make_unique<CurrentCartLocalRepository>(*database, clock);
                                        }),
                                        localPaymentsRepositoryProvider.overrideWith([this](Ref&) {
                                            return std::make_unique<LocalPaymentsRepository>(*database, clock);
                                        })};
        if (more)
            more(*this, overrides);
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("a1"));
        // The till's register: each payment is filed under it.
        container->read(currentRegisterIdProvider.notifier()).set(QStringLiteral("r1"));
        kept.push_back(container->listen(currentSiteProvider, [](const auto&) {}));
        kept.push_back(container->listen(currentUserProvider, [](const auto&) {}));
        QCoreApplication::processEvents();
        kept.push_back(registerListenedRepository(*container, container->read(syncCoordinatorProvider),
                                                  AuditSyncRepository::entityType, auditSyncRepositoryProvider));
        container->read(cartRemoteSyncQueueProvider);  // registers "cart"
    }
    ~SaleTill()
    {
        kept.clear();
        container.reset();
    }
    SaleTill(const SaleTill&) = delete;
    SaleTill& operator=(const SaleTill&) = delete;

    QTemporaryDir directory;
    Clock& clock;
    std::unique_ptr<DocumentDatabase> database;
    std::shared_ptr<LocalEventLog> log;
    std::unique_ptr<ProviderContainer> container;
    std::vector<ProviderSubscription> kept;
};

}  // namespace brelvo::bench
