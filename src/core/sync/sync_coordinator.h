#pragma once

// The offline change queue of the whole system: a feature's change is applied locally and
// appended to the change log in one transaction, then sent to the cloud: changes of different
// records several at a time, one record's changes one at a time in log order, with back-off,
// quiet periods while offline and, after ten counted failures, giving up until someone forces a
// retry.

#include "base/async/shared_result.h"
#include "base/async/task_scope.h"
#include "base/clock.h"
#include "core/session/current_session.h"
#include "base/di/provider.h"
#include "core/sync/local_event_log.h"
#include "core/sync/sync_notices.h"
#include "core/sync/sync_repository.h"
#include "exceptions/app_exception.h"
#include "utils/id_gen.h"

#include <QSet>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace brelvo {

// How many changes of different records are sent at once. Over a line with a round trip each
// send waits out that round trip, so more at once drain more; 16 stays inside the connections
// `HttpClient` opens to one host (four managers of six), where 32 would wait there instead.
inline const Provider<int> syncSendsInFlightProvider{[](Ref&) { return 16; }};

// A change that cannot be recorded; nothing of it was applied or logged.
class SyncException : public AppException {
public:
    using AppException::AppException;
};

class SyncCoordinator {
public:
    static constexpr std::chrono::seconds sendTimeout{15};
    static constexpr int triesBeforeGivingUp = 10;
    // Answered changes leave the log together: at this many, or this long after the first.
    static constexpr int removalBatch = 256;
    static constexpr std::chrono::milliseconds removalInterval{100};
    // A throttling answer halves the sends in flight; each such period without one adds one back.
    static constexpr std::chrono::seconds throttleEase{10};

    enum class Outcome { sent, failed, noConnection };

    // Reads the current site, the session, the clock, the logger and the connectivity state
    // from `container` each time it needs them.
    SyncCoordinator(ProviderContainer& container, std::shared_ptr<LocalEventLog> log);
    ~SyncCoordinator();
    SyncCoordinator(const SyncCoordinator&) = delete;
    SyncCoordinator& operator=(const SyncCoordinator&) = delete;

    QCoro::Task<void> recordChange(QJsonObject data, QString entityType, QString operation,
                                   std::optional<QString> recordId = std::nullopt);
    // Records each change `changes` hands to the recorder it is given as `recordChange` does,
    // all in one transaction (one commit for a batch of many), and wakes the drain once.
    // `changes` must not suspend; when it throws, none of its changes is kept.
    using ChangeRecorder = std::function<void(QJsonObject data, QString entityType, QString operation)>;
    void recordChanges(const std::function<void(const ChangeRecorder&)>& changes);
    void registerRepository(const QString& entityType, std::shared_ptr<SyncRepository> repository,
                            bool neverGiveUp = false);

    void kick();
    QCoro::Task<void> drain(bool force = false);
    // Ends any quiet period, tries an owed credential re-scope again, then kicks.
    void wake();
    // Another site: its owed re-scope is tried on the next pass.
    void siteChanged();
    // Sends everything again, given-up changes included; the unsent count of all sites after.
    QCoro::Task<int> forceRetryPending();

    QList<SyncEvent> getPending();
    [[nodiscard]] DocumentDatabase::Subscription watchPendingCount(std::function<void(int)> onCount);
    // The counts the connectivity mark shows at `now`, without reading the log.
    PendingSync pendingSnapshot(const QDateTime& now);
    // What the connectivity details name: the site's first unsent change and the other shops' queues.
    std::optional<SyncEvent> firstPendingOf(const QString& siteId);
    QList<ShopBacklog> otherShops(const std::optional<QString>& siteId) const;
    // Unsent changes that are no longer sent by themselves.
    QList<SyncEvent> givenUp();

    QCoro::Task<void> reapplyPending(QString entityType, QString siteId);
    void dropPending(const QString& entityType, const QString& recordId);
    void adoptQueued(QJsonObject data, QString operation, std::optional<QString> recordId, QString siteId,
                     std::optional<QString> siteName, QDateTime timestamp);
    QCoro::Task<void> reconcile();
    void dispose();
    bool isDisposed() const { return m_disposed; }
    // Aborts every send in flight (sign-out, another site); their changes stay queued untouched.
    void abandonSends();

    static std::chrono::seconds gapAfter(int countedTries);
    bool hasGivenUp(const SyncEvent& event) const;

    // Where a change that gave up is announced.
    SyncNotices& notices() { return m_notices; }

private:
    Clock& clock() const;
    void log(const QString& tag, const QString& message, std::optional<QJsonObject> data = std::nullopt);
    std::optional<QString> currentSiteId() const;
    std::optional<QString> currentAccountId() const;
    void reportConnectivity(bool reached);
    AfterCommit applyLocally(const SyncEvent& event);
    SyncEvent newEvent(QJsonObject data, QString entityType, QString operation, std::optional<QString> recordId);

    struct Pass;
    QCoro::Task<void> runLoop(std::shared_ptr<SharedResult<bool>> done);
    QCoro::Task<void> runPass(std::optional<QDateTime> forcedSince);
    QCoro::Task<bool> credentialsServe(QString siteId);
    void startSend(SyncEvent event, std::size_t chain, std::shared_ptr<Pass> pass);
    QCoro::Task<Outcome> send(SyncEvent event, std::shared_ptr<Pass> pass);
    static QCoro::Task<void> runSend(std::shared_ptr<SyncRepository> repository, SyncEvent event,
                                     CancellationToken cancel, std::shared_ptr<SharedResult<bool>> answer);
    void answered(const SyncEvent& event);
    void flushRemovals();
    int sendWindow(int bound, const QDateTime& now);
    void throttled(int bound, int windowAtStart);
    void scheduleWake();

    ProviderContainer& m_container;
    std::shared_ptr<LocalEventLog> m_log;
    ChangeIdGenerator m_ids;
    std::map<QString, std::shared_ptr<SyncRepository>> m_repositories;
    QSet<QString> m_neverGiveUp;
    std::shared_ptr<SharedResult<bool>> m_running;
    // The pass that runs, told of changes recorded meanwhile so that it sends them too.
    std::shared_ptr<Pass> m_openPass;
    bool m_again = false;
    std::optional<QDateTime> m_forcedSince;
    TimerHandle m_wakeTimer;
    int m_offlineStreak = 0;
    std::optional<QDateTime> m_quietUntil;
    bool m_disposed = false;
    // Answered, not yet removed: still pending to every count.
    QList<SyncEvent> m_answered;
    QSet<QString> m_answeredKeys;
    TimerHandle m_removalTimer;
    // The lowered number of sends in flight and when the last throttling answer lowered it.
    int m_throttledWindow = 0;
    std::optional<QDateTime> m_throttledAt;
    CancellationSource m_sessionSends;
    // Whether the next pass that finds the site's re-scope owed asks the sign-in service again.
    bool m_rescopeDue = true;
    bool m_heldLogged = false;
    SyncNotices m_notices;
    // Last, so it goes first: coroutines that outlive the coordinator check its token before
    // touching it.
    TaskScope m_tasks;
};

// Registers the provider's current repository now and again whenever it yields a new one.
template <typename P>
ProviderSubscription registerListenedRepository(ProviderContainer& container, SyncCoordinator& coordinator,
                                                const QString& entityType, const P& provider, bool neverGiveUp = false)
{
    // The container owns the repository; the coordinator only lends it until the next one.
    const auto lend = [&coordinator, entityType, neverGiveUp](SyncRepository& repository) {
        coordinator.registerRepository(entityType, std::shared_ptr<SyncRepository>(std::shared_ptr<void>(), &repository),
                                       neverGiveUp);
    };
    lend(container.read(provider));
    return container.listen(provider, [lend](const typename P::Value& next) { lend(const_cast<typename P::Value&>(next)); });
}

inline const Provider<SyncCoordinator> syncCoordinatorProvider{[](Ref& ref) {
    auto coordinator = std::make_shared<SyncCoordinator>(ref.container(),
        std::shared_ptr<LocalEventLog>(std::shared_ptr<void>(), &ref.watch(localEventLogProvider)));
    ref.listen(currentSiteIdProvider, [raw = coordinator.get()](const std::optional<QString>& before,
                                                                const std::optional<QString>& now) {
        if (now == before)
            return;
        raw->abandonSends();
        raw->siteChanged();
        if (now)
            raw->kick();
    });
    ref.listen(currentUserIdProvider, [raw = coordinator.get()](const std::optional<QString>& before,
                                                                const std::optional<QString>& now) {
        if (before && now != before)
            raw->abandonSends();
    });
    ref.onDispose([raw = coordinator.get()] { raw->dispose(); });
    return coordinator;
}};

}  // namespace brelvo
