#include "sync_coordinator.h"

#include "base/clock_provider.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/connectivity/offline_error.h"
#include "core/session/auth_providers.h"
#include "core/sync/sync_session.h"
#include "utils/dynamo_client.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"
#include "utils/http_client.h"
#include "utils/log_categories.h"
#include "utils/logging_providers.h"

#include <QScopeGuard>

#include <algorithm>
#include <deque>
#include <set>

namespace brelvo {

namespace {

const QString kCreate = QStringLiteral("create");
const QString kUpdate = QStringLiteral("update");
const QString kDelete = QStringLiteral("delete");

}  // namespace

// What one pass shares with the sends it started, which may outlive the coordinator.
struct SyncCoordinator::Pass {
    CancellationToken session;
    int bound = 1;
    int inFlight = 0;
    // However many sends were out when the line went, the offline streak rises once a pass.
    bool offlineSeen = false;
    std::vector<std::pair<std::size_t, Outcome>> settled;   // chain, outcome
    std::exception_ptr failure;
    std::shared_ptr<SharedResult<bool>> wake;               // set while the pass waits
    bool grown = false;                                     // changes were recorded since it read the log
};

SyncCoordinator::SyncCoordinator(ProviderContainer& container, std::shared_ptr<LocalEventLog> log)
    : m_container(container),
      m_log(std::move(log)),
      m_ids(m_container.read(clockProvider)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "SyncCoordinator"); })
{
    m_log->setLogger(&m_container.read(debugLoggerProvider));
}

SyncCoordinator::~SyncCoordinator()
{
    dispose();
    m_log->setLogger(nullptr);
}

Clock& SyncCoordinator::clock() const
{
    return m_container.read(clockProvider);
}

void SyncCoordinator::log(const QString& tag, const QString& message, std::optional<QJsonObject> data)
{
    m_container.read(debugLoggerProvider).log(tag, message, std::move(data));
}

std::optional<QString> SyncCoordinator::currentSiteId() const
{
    return m_container.read(currentSiteIdProvider);
}

std::optional<QString> SyncCoordinator::currentAccountId() const
{
    return readSyncSession(m_container).accountId;
}

void SyncCoordinator::reportConnectivity(bool reached)
{
    try {
        auto& connectivity = m_container.read(connectivityServiceProvider.notifier());
        if (reached)
            connectivity.reportSuccess();
        else
            connectivity.reportFailure();
    } catch (...) {
        // Telling the connectivity state never fails a send.
    }
}

std::chrono::seconds SyncCoordinator::gapAfter(int countedTries)
{
    if (countedTries <= 0)
        return std::chrono::seconds(0);
    const int exponent = std::min(countedTries - 1, 16);
    const qint64 gap = 5LL << exponent;
    return std::chrono::seconds(std::min<qint64>(gap, 60));
}

bool SyncCoordinator::hasGivenUp(const SyncEvent& event) const
{
    return event.retryCount >= triesBeforeGivingUp && !m_neverGiveUp.contains(event.entityType);
}

void SyncCoordinator::registerRepository(const QString& entityType, std::shared_ptr<SyncRepository> repository,
                                         bool neverGiveUp)
{
    m_repositories[entityType] = std::move(repository);
    if (neverGiveUp)
        m_neverGiveUp.insert(entityType);
}

AfterCommit SyncCoordinator::applyLocally(const SyncEvent& event)
{
    const auto found = m_repositories.find(event.entityType);
    if (found == m_repositories.end())
        throw SyncException(QStringLiteral("No repository registered for entity type: ") + event.entityType);
    SyncRepository& repository = *found->second;
    if (event.operation == kCreate)
        return repository.applyCreate(event.data);
    if (event.operation == kUpdate)
        return repository.applyUpdate(event.data);
    if (event.operation == kDelete)
        return repository.applyDelete(event.data);
    throw SyncException(QStringLiteral("Unknown operation: ") + event.operation);
}

QCoro::Task<void> SyncCoordinator::recordChange(QJsonObject data, QString entityType, QString operation,
                                                std::optional<QString> recordId)
{
    const SyncEvent event = newEvent(std::move(data), std::move(entityType), std::move(operation), std::move(recordId));
    // The local write and the append commit together; what lives outside the file follows the
    // commit, so a failure leaves neither the change nor a trace of it.
    AfterCommit afterCommit;
    m_log->addWith(event, [&] { afterCommit = applyLocally(event); });
    if (afterCommit)
        afterCommit();
    kick();
    co_return;
}

void SyncCoordinator::recordChanges(const std::function<void(const ChangeRecorder&)>& changes)
{
    QList<AfterCommit> afterCommits;
    m_log->database().transaction([&] {
        changes([&](QJsonObject data, QString entityType, QString operation) {
            const SyncEvent event =
                newEvent(std::move(data), std::move(entityType), std::move(operation), std::nullopt);
            m_log->addWith(event, [&] { afterCommits.append(applyLocally(event)); });
        });
    });
    for (const AfterCommit& afterCommit : afterCommits)
        if (afterCommit)
            afterCommit();
    kick();
}

SyncEvent SyncCoordinator::newEvent(QJsonObject data, QString entityType, QString operation,
                                    std::optional<QString> recordId)
{
    const std::optional<QString> siteId = currentSiteId();
    if (!siteId)
        throw SyncException(QStringLiteral("Cannot record change: No active site"));
    const SyncSession session = readSyncSession(m_container);
    if (!session.userId)
        throw SyncException(QStringLiteral("Cannot record change: No authenticated user"));

    SyncEvent event;
    event.id = m_ids.next();
    event.siteId = *siteId;
    event.userId = *session.userId;
    event.accountId = session.accountId;
    event.siteName = session.siteName;
    if (recordId)
        event.recordId = recordId;
    else if (data.value("id").isString())
        event.recordId = data.value("id").toString();
    event.entityType = std::move(entityType);
    event.operation = std::move(operation);
    event.data = std::move(data);
    event.timestamp = clock().now();
    return event;
}

void SyncCoordinator::kick()
{
    if (!m_disposed)
        m_tasks.start(drain());
}

void SyncCoordinator::wake()
{
    m_quietUntil.reset();
    m_rescopeDue = true;
    kick();
}

void SyncCoordinator::siteChanged()
{
    m_rescopeDue = true;
    m_heldLogged = false;
}

// Sending a site's changes under credentials still narrowed to another site would only get them
// refused and counted until they give up; they wait instead until the re-scope is answered.
QCoro::Task<bool> SyncCoordinator::credentialsServe(QString siteId)
{
    AwsCredentialProvider* credentials = boundCredentialProvider(m_container);
    if (!credentials || credentials->rescopeOwed() != siteId)
        co_return true;
    if (std::exchange(m_rescopeDue, false)) {
        const CancellationToken alive = m_tasks.token();
        try {
            co_await credentials->rescopeToSite(siteId);
        } catch (...) {
            if (!alive.isCancelled())
                log(QStringLiteral("SyncEvent"), QStringLiteral("Credential re-scope failed"),
                    QJsonObject{{"error", ErrorLogger::errorText(std::current_exception())}});
        }
        if (alive.isCancelled())
            co_return false;
        if (credentials->rescopeOwed() != siteId)
            co_return true;
    }
    if (!std::exchange(m_heldLogged, true))
        log(QStringLiteral("SyncEvent"), QStringLiteral("Sends held until the credentials are scoped to the site"),
            QJsonObject{{"siteId", siteId}});
    co_return false;
}

QCoro::Task<void> SyncCoordinator::drain(bool force)
{
    if (force && !m_forcedSince)
        m_forcedSince = clock().now();
    std::shared_ptr<SharedResult<bool>> done = m_running;
    if (!done) {
        done = std::make_shared<SharedResult<bool>>();
        m_running = done;
        m_tasks.start(runLoop(done));
    } else {
        m_again = true;
        if (m_openPass) {
            m_openPass->grown = true;
            if (const auto wake = std::exchange(m_openPass->wake, nullptr))
                wake->setValue(true);
        }
    }
    co_await *done;
}

QCoro::Task<void> SyncCoordinator::runLoop(std::shared_ptr<SharedResult<bool>> done)
{
    const CancellationToken alive = m_tasks.token();
    std::exception_ptr logFailure;
    for (;;) {
        m_again = false;
        const std::optional<QDateTime> forcedSince = std::exchange(m_forcedSince, std::nullopt);
        std::exception_ptr passFailure;
        try {
            co_await runPass(forcedSince);
        } catch (...) {
            passFailure = std::current_exception();
        }
        if (alive.isCancelled()) {
            done->setValue(false);
            co_return;
        }
        if (passFailure) {
            if (!m_disposed) {
                try {
                    log(QStringLiteral("SyncEvent"), QStringLiteral("Send pass failed"),
                        QJsonObject{{"error", ErrorLogger::errorText(passFailure)}});
                } catch (...) {
                    logFailure = std::current_exception();
                }
            }
            break;
        }
        if (!m_again || m_disposed)
            break;
    }
    if (m_running == done)
        m_running.reset();
    try {
        scheduleWake();
    } catch (...) {
        // A wake that cannot be planned is planned again at the end of the next drain.
    }
    if (logFailure)
        done->setError(logFailure);
    else
        done->setValue(true);
}


QCoro::Task<void> SyncCoordinator::runPass(std::optional<QDateTime> forcedSince)
{
    const CancellationToken alive = m_tasks.token();
    const QDateTime now = clock().now();
    if (!forcedSince && m_quietUntil && *m_quietUntil > now)
        co_return;
    const std::optional<QString> siteId = currentSiteId();
    if (!siteId)
        co_return;
    if (!co_await credentialsServe(*siteId) || alive.isCancelled() || currentSiteId() != siteId)
        co_return;
    const std::optional<QString> accountId = currentAccountId();
    auto pass = std::make_shared<Pass>();
    pass->session = m_sessionSends.token();
    pass->bound = std::max(1, m_container.read(syncSendsInFlightProvider));

    // One chain per record key in log order, each change with its place in the log; a change
    // without a key is a chain of its own. A chain's head goes once the change before it was
    // answered; the heads go in log order, as many at once as the window allows, those that
    // failed before after those that have not, so a change that keeps failing steps aside.
    std::vector<std::deque<std::pair<int, SyncEvent>>> chains;
    std::vector<bool> held;   // a chain whose head failed or must wait: nothing more of it goes
    std::set<std::pair<int, std::size_t>> ready;
    const auto readyAt = [](const std::pair<int, SyncEvent>& head) {
        constexpr int kAfterFresh = 1 << 30;
        return head.second.retryCount > 0 ? kAfterFresh + head.first : head.first;
    };
    QHash<QString, std::size_t> chainOf;
    int place = 0;
    std::optional<qint64> lastKey;
    // Changes recorded while the pass runs join it: a sale made during a long drain goes beside
    // the sends out, not after them.
    const auto take = [&](QList<SyncEvent> events) {
        for (SyncEvent& event : events) {
            lastKey = event.storeKey;
            std::size_t chain = chains.size();
            if (const std::optional<QString> key = event.recordKey())
                chain = *chainOf.insert(*key, chainOf.value(*key, chains.size()));
            if (chain == chains.size()) {
                chains.emplace_back();
                held.push_back(false);
            }
            if (held[chain])
                continue;   // behind a change that waits: the next pass takes it
            chains[chain].emplace_back(place++, std::move(event));
            if (chains[chain].size() == 1)   // else its head is out or waits its turn already
                ready.emplace(readyAt(chains[chain].front()), chain);
        }
    };
    const auto hold = [&](std::size_t chain) {
        chains[chain].clear();   // its later changes wait for the next pass
        held[chain] = true;
    };
    m_openPass = pass;
    const auto closed = qScopeGuard([this, pass, alive] {
        if (!alive.isCancelled() && m_openPass == pass)
            m_openPass.reset();
    });
    take(m_log->getPending());
    bool dispatching = true;
    const auto takeSettled = [&] {
        for (const auto& [chain, outcome] : std::exchange(pass->settled, {})) {
            if (outcome != Outcome::sent) {
                hold(chain);
                if (outcome == Outcome::noConnection)
                    dispatching = false;
                continue;
            }
            chains[chain].pop_front();
            if (!chains[chain].empty())
                ready.emplace(readyAt(chains[chain].front()), chain);
        }
        if (pass->failure)
            dispatching = false;
    };
    for (;;) {
        takeSettled();
        try {
            if (std::exchange(pass->grown, false) && dispatching) {
                QList<SyncEvent> recorded;
                m_log->visitPending(std::nullopt, std::nullopt, [&recorded](SyncEvent&& event) {
                    recorded.push_back(std::move(event));
                    return true;
                }, lastKey);
                take(std::move(recorded));
            }
            while (dispatching && !ready.empty()) {
                if (alive.isCancelled() || m_disposed || pass->session.isCancelled()) {
                    dispatching = false;
                    break;
                }
                const QDateTime at = clock().now();
                if (pass->inFlight >= sendWindow(pass->bound, at))
                    break;
                const std::size_t chain = ready.begin()->second;
                ready.erase(ready.begin());
                const SyncEvent& event = chains[chain].front().second;
                const bool forced = forcedSince && (!event.lastTriedAt || *event.lastTriedAt < *forcedSince);
                const bool waiting = !forced && event.retryCount >= 1
                                     && (hasGivenUp(event)
                                         || (event.lastTriedAt && at < event.lastTriedAt->addSecs(gapAfter(event.retryCount).count())));
                if (event.siteId != *siteId || waiting) {
                    hold(chain);
                    continue;
                }
                // A crash may resend only the last answered change of a record, never an
                // earlier one over a later: the earlier leaves the log before the later goes.
                if (const std::optional<QString> key = event.recordKey(); key && m_answeredKeys.contains(*key))
                    flushRemovals();
                SyncEvent sending = event;
                if (!sending.accountId && accountId)
                    sending.accountId = accountId;
                startSend(std::move(sending), chain, pass);
                takeSettled();   // an answer given at once lets the record's next change go in order
            }
        } catch (...) {
            pass->failure = std::current_exception();
            dispatching = false;
        }
        if (pass->inFlight == 0 && pass->settled.empty())
            break;
        if (pass->settled.empty()) {
            const auto wake = std::make_shared<SharedResult<bool>>();
            pass->wake = wake;
            co_await *wake;
            if (alive.isCancelled())
                co_return;
        }
    }
    if (alive.isCancelled())
        co_return;
    flushRemovals();
    if (pass->failure)
        std::rethrow_exception(pass->failure);
}

void SyncCoordinator::startSend(SyncEvent event, std::size_t chain, std::shared_ptr<Pass> pass)
{
    ++pass->inFlight;
    m_tasks.start([this, event = std::move(event), chain, pass]() mutable -> QCoro::Task<void> {
        Outcome outcome = Outcome::noConnection;
        try {
            outcome = co_await send(std::move(event), pass);
        } catch (...) {
            if (!pass->failure)
                pass->failure = std::current_exception();
        }
        // Only the pass from here: the coordinator may be gone.
        --pass->inFlight;
        pass->settled.emplace_back(chain, outcome);
        if (const auto wake = std::exchange(pass->wake, nullptr))
            wake->setValue(true);
    });
}

QCoro::Task<void> SyncCoordinator::runSend(std::shared_ptr<SyncRepository> repository, SyncEvent event,
                                           CancellationToken cancel, std::shared_ptr<SharedResult<bool>> answer)
{
    try {
        co_await repository->syncToRemote(std::move(event), cancel);
        answer->setValue(true);
    } catch (...) {
        answer->setError(std::current_exception());
    }
}

namespace {

// The table asks for fewer requests: a 429, or DynamoDB's throttling answers.
bool isThrottling(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const DynamoException& answer) {
        static const QStringList types{QStringLiteral("ThrottlingException"),
                                       QStringLiteral("ProvisionedThroughputExceededException"),
                                       QStringLiteral("RequestLimitExceeded")};
        return answer.status() == 429 || types.contains(answer.type())
               || answer.cancellationReasons().contains(QStringLiteral("ThrottlingError"));
    } catch (const ServiceReplyException& answer) {
        return answer.status() == 429;
    } catch (...) {
        return false;
    }
}

}  // namespace

QCoro::Task<SyncCoordinator::Outcome> SyncCoordinator::send(SyncEvent event, std::shared_ptr<Pass> pass)
{
    const auto found = m_repositories.find(event.entityType);
    if (found == m_repositories.end())
        co_return Outcome::failed;
    const CancellationToken alive = m_tasks.token();
    const QDateTime startedAt = clock().now();
    const int windowAtStart = sendWindow(pass->bound, startedAt);

    // The send races its deadline; at the deadline the token aborts what the repository has in
    // flight, so a late answer cannot act after the pass has moved on.
    CancellationSource cancel;
    auto answer = std::make_shared<SharedResult<bool>>();
    // The coordinator going (its container torn down), a sign-out or another site abort the send
    // too, and the pass stops waiting for it at once, whatever the repository does with its token.
    const auto abort = [cancel, answer]() mutable {
        cancel.cancel();
        answer->setError(std::make_exception_ptr(RequestCancelledException("the send was abandoned")));
    };
    const CancellationRegistration whenGone = alive.onCancel(abort);
    const CancellationRegistration whenAbandoned = pass->session.onCancel(abort);
    auto timedOut = std::make_shared<bool>(false);
    TimerHandle deadline = clock().singleShot(sendTimeout, [answer, timedOut] {
        if (answer->isDone())
            return;
        *timedOut = true;
        answer->setError(std::make_exception_ptr(TimeoutException(
            "TimeoutException: the change was not answered within 15 seconds")));
    });
    m_tasks.start(runSend(found->second, event, cancel.token(), answer));
    std::exception_ptr failure;
    try {
        co_await *answer;
    } catch (...) {
        failure = std::current_exception();
    }
    deadline.cancel();
    cancel.cancel();
    if (alive.isCancelled())
        co_return Outcome::noConnection;

    if (!failure) {
        answered(event);
        if (!m_disposed) {
            m_offlineStreak = 0;
            m_quietUntil.reset();
            reportConnectivity(true);
            if (event.retryCount > 0)
                log(QStringLiteral("SyncRetry"), QStringLiteral("Event synced after retry"),
                    QJsonObject{{"entityType", event.entityType}, {"retries", event.retryCount}});
        }
        co_return Outcome::sent;
    }
    if (m_disposed || pass->session.isCancelled())
        co_return Outcome::noConnection;

    const QString errorText = ErrorLogger::errorText(failure);
    const bool offline = *timedOut || isOfflineError(failure);
    m_log->markTried(event, errorText, startedAt, !offline);
    if (offline) {
        if (!std::exchange(pass->offlineSeen, true) || m_offlineStreak == 0)
            ++m_offlineStreak;
        m_quietUntil = clock().now().addSecs(gapAfter(m_offlineStreak).count());
        reportConnectivity(false);
        co_return Outcome::noConnection;
    }

    // The service answered, so the network works: the failure is the change's own.
    reportConnectivity(true);
    if (isThrottling(failure))
        throttled(pass->bound, windowAtStart);
    const int failures = event.retryCount + 1;
    log(QStringLiteral("SyncEvent"), QStringLiteral("Send failed"),
        QJsonObject{{"entityType", event.entityType}, {"operation", event.operation}, {"failures", failures},
                    {"error", errorText}});
    if (failures == triesBeforeGivingUp) {
        const QString message = QStringLiteral("A change could not be saved after %1 tries: %2 %3")
                                    .arg(triesBeforeGivingUp)
                                    .arg(event.entityType, event.operation);
        try {
            emit m_notices.changeGaveUp(event, message, QJsonObject{{"eventId", event.id}, {"entityType", event.entityType}});
        } catch (const std::exception& notifyFailure) {
            qCWarning(lcSync).noquote() << QStringLiteral("SyncCoordinator: notification skipped: ")
                                               + QString::fromUtf8(notifyFailure.what());
        } catch (...) {
            qCWarning(lcSync).noquote() << QStringLiteral("SyncCoordinator: notification skipped: unknown failure");
        }
    }
    co_return Outcome::failed;
}

void SyncCoordinator::answered(const SyncEvent& event)
{
    m_answered.push_back(event);
    if (const std::optional<QString> key = event.recordKey())
        m_answeredKeys.insert(*key);
    if (m_disposed || m_answered.size() >= removalBatch) {
        flushRemovals();
        return;
    }
    if (!m_removalTimer.isActive())
        m_removalTimer = clock().singleShot(removalInterval, [this] {
            try {
                flushRemovals();
            } catch (...) {
                // Kept for the pass's own flush, which reports the failure.
            }
        });
}

void SyncCoordinator::flushRemovals()
{
    m_removalTimer.cancel();
    if (m_answered.isEmpty())
        return;
    m_log->remove(m_answered);
    m_answered.clear();
    m_answeredKeys.clear();
}

int SyncCoordinator::sendWindow(int bound, const QDateTime& now)
{
    if (!m_throttledAt)
        return bound;
    const qint64 eased = std::max<qint64>(0, m_throttledAt->secsTo(now) / throttleEase.count());
    if (m_throttledWindow + eased >= bound) {
        m_throttledAt.reset();
        return bound;
    }
    return m_throttledWindow + int(eased);
}

void SyncCoordinator::throttled(int bound, int windowAtStart)
{
    // Halved once for all the sends that went out under one window, not once for each of them.
    const QDateTime now = clock().now();
    m_throttledWindow = std::min(sendWindow(bound, now), std::max(1, windowAtStart / 2));
    m_throttledAt = now;
}

void SyncCoordinator::scheduleWake()
{
    m_wakeTimer.cancel();
    if (m_disposed)
        return;
    const std::optional<QString> siteId = currentSiteId();
    if (!siteId)
        return;
    const QDateTime now = clock().now();
    const bool quiet = m_quietUntil && *m_quietUntil > now;
    if (quiet) {
        // No try can be due before the quiet period ends, so the wake is its end, when anything
        // of this site can still go. Offline, every change lands here: finding the first such
        // change keeps its cost from growing with the queue.
        bool any = false;
        m_log->visitPending(*siteId, std::nullopt, [this, &any](SyncEvent&& event) {
            any = !hasGivenUp(event);
            return !any;
        });
        if (any)
            m_wakeTimer = clock().singleShot(std::chrono::milliseconds(now.msecsTo(*m_quietUntil)), [this] { kick(); });
        return;
    }
    std::optional<QDateTime> earliest;
    for (const SyncEvent& event : m_log->getPending(*siteId)) {
        if (hasGivenUp(event) || event.retryCount < 1 || !event.lastTriedAt)
            continue;
        const QDateTime due = event.lastTriedAt->addSecs(gapAfter(event.retryCount).count());
        if (!earliest || due < *earliest)
            earliest = due;
    }
    if (!earliest)
        return;
    const auto delay = std::chrono::milliseconds(now.msecsTo(std::max(*earliest, now)));
    m_wakeTimer = clock().singleShot(delay, [this] { kick(); });
}

QCoro::Task<int> SyncCoordinator::forceRetryPending()
{
    co_await drain(true);
    co_return m_log->getPendingCount();
}

QList<SyncEvent> SyncCoordinator::getPending()
{
    return m_log->getPending();
}

DocumentDatabase::Subscription SyncCoordinator::watchPendingCount(std::function<void(int)> onCount)
{
    return m_log->watchPendingCount(std::move(onCount));
}

PendingSync SyncCoordinator::pendingSnapshot(const QDateTime& now)
{
    return m_log->pendingSnapshot(now);
}

std::optional<SyncEvent> SyncCoordinator::firstPendingOf(const QString& siteId)
{
    return m_log->firstPendingOf(siteId);
}

QList<ShopBacklog> SyncCoordinator::otherShops(const std::optional<QString>& siteId) const
{
    return m_log->otherShops(siteId);
}

QList<SyncEvent> SyncCoordinator::givenUp()
{
    QList<SyncEvent> events = m_log->getPending();
    events.removeIf([this](const SyncEvent& event) { return !hasGivenUp(event); });
    return events;
}

QCoro::Task<void> SyncCoordinator::reapplyPending(QString entityType, QString siteId)
{
    for (const SyncEvent& event : m_log->getPending(siteId, entityType)) {
        AfterCommit afterCommit;
        m_log->database().transaction([&] { afterCommit = applyLocally(event); });
        if (afterCommit)
            afterCommit();
    }
    co_return;
}

void SyncCoordinator::dropPending(const QString& entityType, const QString& recordId)
{
    for (const SyncEvent& event : m_log->getPending(std::nullopt, entityType))
        if (event.recordId == recordId)
            m_log->remove(event);
}

void SyncCoordinator::adoptQueued(QJsonObject data, QString operation, std::optional<QString> recordId,
                                  QString siteId, std::optional<QString> siteName, QDateTime timestamp)
{
    SyncEvent event;
    event.id = m_ids.next();
    event.siteId = std::move(siteId);
    event.siteName = std::move(siteName);
    event.recordId = std::move(recordId);
    event.entityType = QStringLiteral("cart");
    event.operation = std::move(operation);
    event.data = std::move(data);
    event.timestamp = std::move(timestamp);
    event.userId = readSyncSession(m_container).userId.value_or(QString());
    m_log->add(event);
}

QCoro::Task<void> SyncCoordinator::reconcile()
{
    log(QStringLiteral("SyncReconcile"), QStringLiteral("Starting reconciliation"));
    m_log->clearSynced();
    co_await drain();
    log(QStringLiteral("SyncReconcile"), QStringLiteral("Completed"), QJsonObject{{"remaining", m_log->getPendingCount()}});
}

void SyncCoordinator::dispose()
{
    m_disposed = true;
    m_wakeTimer.cancel();
    try {
        flushRemovals();
    } catch (...) {
        // Left in the log, they are sent again and absorbed.
    }
}

void SyncCoordinator::abandonSends()
{
    std::exchange(m_sessionSends, CancellationSource()).cancel();
}

}  // namespace brelvo
