/*
 * Joins the audit service, its local event log and a real table client, so tests can follow an
 * event from logging to upload, with or without a network. start() signs in, waits for the user
 * and the site and only then registers the audit repository with the sync coordinator. Events
 * logged after that wait in the local log until a send succeeds or drainAll() pushes them out.
 */
#pragma once

// The audit trail of site s1 ("Harbour Cafe", user Ana Ruiz) on the fake clock, its audit table
// on DynamoDB Local behind a relay a test cuts to take the network away. `start()` from SetUp;
// a test that puts its own relay in front sets `tableUrl` before the trail's first use.

#include "local_cloud.h"
#include "queue_over_cut_cloud.h"
#include "run_task.h"

#include "core/audit/audit_repository.h"
#include "core/audit/audit_sync_repository.h"
#include "core/audit/audit_trail.h"
#include "base/clock_provider.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "core/sync/local_event_log.h"
#include "core/session/staff_list.h"
#include "core/sync/sync_coordinator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace brelvo::test {

struct AuditTrailPeer : QueueOverCutCloud {
    static Site harbourCafe()
    {
        Site site;
        site.id = QStringLiteral("s1");
        site.accountId = QStringLiteral("a1");
        site.name = QStringLiteral("Harbour Cafe");
        return site;
    }
    static AppUser ana()
    {
        AppUser user;
        user.id = QStringLiteral("u1");
        user.email = QStringLiteral("ana@example.com");
        user.firstName = QStringLiteral("Ana");
        // The name ends in a space, so text built from it shows whether names are trimmed.
        user.lastName = QStringLiteral("Ruiz ");
        return user;
    }

    // Read when the repository is first built, and the client made then keeps that address, so a
    // later change would come too late.
    QUrl tableUrl = relay.urlFor(table.endpoint());
    // The clock belongs to the fixture, so it is handed out with a deleter that does nothing. Some
    // overrides capture this, so the object must stay at its address while the container is in
    // use.
    std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>(std::vector<Override>{
        clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
        localEventLogProvider.overrideWithValue(log),
        currentSiteProvider.overrideWithValue(std::optional<Site>(harbourCafe())),
        currentUserProvider.overrideWithValue(std::optional<AppUser>(ana())),
        staffListFutureProvider.overrideWithValue(
            QList<Staff>{Staff{.id = QStringLiteral("st1"), .name = QStringLiteral("Mia Tane")}}),
        auditRepositoryProvider.overrideWith([this](Ref&) {
            // Copied so that the function given to the service holds its own name and needs
            // nothing from the fixture.
            const QString name = table.name();
            return std::make_unique<AuditRepository>(DynamoService(localDynamoClient(tableUrl),
                                                                   [name] { return name; }),
                                                     clock);
        })});
    // The subscriptions are declared after the container and are therefore released before it.
    ProviderSubscription registration;
    std::vector<ProviderSubscription> kept;

    void start()
    {
        using namespace std::chrono_literals;
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        // The callbacks do nothing; the subscriptions are kept so that user and site stay listened
        // to for the whole test.
        kept.push_back(container->listen(currentUserProvider, [](const auto&) {}));
        kept.push_back(container->listen(currentSiteProvider, [](const auto&) {}));
        ASSERT_TRUE(waitUntil(
            [&] {
                return container->read(currentUserProvider).hasValue()
                       && container->read(currentSiteProvider).hasValue();
            },
            5s));
        // As start-up registers it: never given up.
        registration = registerListenedRepository(*container, coordinator(), AuditSyncRepository::entityType,
                                                  auditSyncRepositoryProvider, true);
    }

    SyncCoordinator& coordinator() { return container->read(syncCoordinatorProvider); }
    AuditService& audit() { return container->read(auditServiceProvider); }
    AuditRepository& repository() { return container->read(auditRepositoryProvider); }

    // Reads the log directly, so it shows what is still unsent for site s1, whether or not a send
    // has been tried.
    QList<AuditEvent> waiting()
    {
        QList<AuditEvent> events;
        for (const SyncEvent& change : log->getPending(QStringLiteral("s1"), AuditSyncRepository::entityType))
            events.append(AuditEvent::fromJson(change.data));
        return events;
    }

    // Without metadata the order id is used twice: "o1" gives {"cartId": "o1"} and is also the
    // entity id. Metadata passed in replaces that object and is not merged with it.
    void logOrderEvent(const QString& orderId, AuditAction action = AuditAction::cartItemAdded,
                       std::optional<QJsonObject> metadata = std::nullopt)
    {
        runTask(audit().logEvent(action, metadata.value_or(QJsonObject{{"cartId", orderId}}), QStringLiteral("ORDER"),
                                 orderId));
    }

    // After events were logged with the relay cut: their first send met the cut.
    void waitForOffline()
    {
        using namespace std::chrono_literals;
        ASSERT_TRUE(waitUntil([&] { return !container->read(connectivityServiceProvider).online; }, 10s));
    }

    void drainAll()
    {
        using namespace std::chrono_literals;
        runTask(coordinator().drain(true));
        // The count is asked for without a site or a type, so the wait is not limited to the audit
        // events that waiting() returns.
        ASSERT_TRUE(waitUntil([&] { return log->getPendingCount() == 0; }, 20s));
    }
};

}  // namespace brelvo::test
