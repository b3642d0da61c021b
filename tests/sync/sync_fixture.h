/*
 * Wires a sync coordinator to a local event log and a scripted repository, so a test can drive the
 * real queue and then read back what was sent, when, and how much overlapped. A change recorded
 * through the coordinator meets the repository when it is applied to the local copy and again when
 * it is sent to the remote. Log, logger, repository and coordinator share one fake clock, so
 * delays and timestamps move only as the test moves that clock. Scripts, delay and fallback have
 * to be set before the send they are meant for, because a send picks its reply as it starts.
 */
#pragma once

// A change queue over a scratch database on the fake clock, with a repository whose answers
// the test scripts.

#include "fake_clock.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/sync/sync_coordinator.h"
#include "core/session/current_site.h"
#include "core/sync/sync_session.h"
#include "utils/dynamo_client.h"
#include "utils/http_client.h"
#include "utils/logging_providers.h"

#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

namespace brelvo::test {

using namespace std::chrono_literals;


// Only ok lets a send return. Refused, offline and throttled throw, and silent does neither until
// the send is cancelled, when it throws too.
enum class Reply { ok, refused, offline, silent, throttled };

// Answers each send as scripted (per record id, else the default), after `delay` on the fake
// clock, and notes what it was sent and how many sends were out at once.
class ScriptedRepository : public SyncRepository {
public:
    explicit ScriptedRepository(DocumentDatabase& database) : m_database(database) {}

    AfterCommit applyCreate(const QJsonObject& data) override { return apply("create", data); }
    AfterCommit applyUpdate(const QJsonObject& data) override { return apply("update", data); }
    AfterCommit applyDelete(const QJsonObject& data) override { return apply("delete", data); }

    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override
    {
        // Runs before anything is noted or the reply is chosen, so a hook can still change the
        // script, delay or fallback for this very send.
        if (onSend)
            onSend(event);
        sent.push_back(event);
        sentAt.push_back(clock->now());
        const QString key = event.recordKey().value_or(event.id);
        // Tested before the insert, which would otherwise make each send look like an overlap with
        // itself. The flag stays set once raised.
        overlapped = overlapped || outRecords.contains(key);
        outRecords.insert(key);
        maxInFlight = std::max(maxInFlight, int(outRecords.size()));
        // Frees the key however the send ends, be it a return, an exception or the coroutine being
        // destroyed while suspended. Without it, a failed send would make the next try of its
        // record look like an overlap.
        const auto settled = qScopeGuard([this, key] { outRecords.remove(key); });
        Reply reply = fallback;
        // Scripts go by record id, not by the record key used above, and an event without a record
        // id takes its replies from the empty name. With {offline, ok} scripted for r1, its first
        // send fails, its second succeeds and its third gets the fallback.
        auto& queue = scripts[event.recordId.value_or(QString())];
        if (!queue.empty()) {
            reply = queue.front();
            queue.pop_front();
        }
        // With no delay a scripted answer comes without suspending, so a test of sends in flight
        // needs a delay or a silent reply to see more than one out.
        if (delay.count() > 0 && reply != Reply::silent)
            co_await clock->sleep(delay, cancel);   // a coordinator that goes frees the sends it left out
        switch (reply) {
        case Reply::ok:
            co_return;
        case Reply::refused:
            // The table's own answer: never an outage, whatever its name holds.
            throw DynamoException(QStringLiteral("UnrecognizedClientException"), QStringLiteral("bad token"), 400);
        case Reply::throttled:
            // Carries the same status 400 as a refusal, so only the exception's name and message
            // tell the two apart.
            throw DynamoException(QStringLiteral("ThrottlingException"), QStringLiteral("Rate of requests exceeds the allowed throughput"), 400);
        case Reply::offline:
            throw HttpTransportException("ClientException: Connection refused", QNetworkReply::ConnectionRefusedError);
        case Reply::silent: {
            // Shared between this coroutine and the cancel callback, so the result outlives
            // whichever of them goes first.
            auto aborted = std::make_shared<SharedResult<bool>>();
            const CancellationRegistration onCancel = cancel.onCancel([aborted] { aborted->setValue(true); });
            co_await *aborted;
            // Counts silent sends that were cancelled; one cancelled during its delay does not
            // reach this line.
            ++cancelled;
            throw RequestCancelledException("aborted");
        }
        }
    }

    QStringList sentIds() const
    {
        // An event without a record id gives an empty string, which keeps the positions in step
        // with sent.
        QStringList ids;
        for (const SyncEvent& event : sent)
            ids << event.recordId.value_or(QString());
        return ids;
    }

    int inFlight() const { return int(outRecords.size()); }

    // Has to be set before the first send, which reads the time through it; the fixture does so in
    // SetUp.
    FakeClock* clock = nullptr;
    Reply fallback = Reply::ok;
    std::chrono::milliseconds delay{0};
    std::function<void(const SyncEvent&)> onSend;
    QSet<QString> outRecords;   // record keys with a send out
    int maxInFlight = 0;
    bool overlapped = false;    // two sends of one record were out at once
    std::map<QString, std::deque<Reply>> scripts;
    std::vector<SyncEvent> sent;
    std::vector<QDateTime> sentAt;
    QStringList applied;
    bool applyFails = false;
    int afterCommits = 0;
    int cancelled = 0;

private:
    // Creates, updates and deletes alike store the data under the record's copy key, so even a
    // delete leaves a copy behind. An update of r1 writes copy_r1 and notes update:r1.
    AfterCommit apply(const char* operation, const QJsonObject& data)
    {
        m_database.put(mainStore, QStringLiteral("copy_") + data.value("id").toString(), data);
        // Fails after the write on purpose of order: the copy is already put, so a test can check
        // whether the caller's transaction takes it back. A failed change is not added to applied.
        if (applyFails)
            throw std::runtime_error("local copy refused the change");
        applied << QString::fromLatin1(operation) + QLatin1Char(':') + data.value("id").toString();
        // Counted when the caller runs the returned function, not here, so afterCommits can lag
        // behind applied.
        return [this] { ++afterCommits; };
    }
    DocumentDatabase& m_database;
};

class SyncCoordinatorTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last, after the database whose file lies in it. The members
    // below build on those above them, so their order matters.
    QTemporaryDir directory;
    FakeClock clock;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::shared_ptr<LocalEventLog> log = std::make_shared<LocalEventLog>(*database, clock);
    std::shared_ptr<DebugLoggerService> logger = std::make_shared<DebugLoggerService>(clock);
    std::shared_ptr<ScriptedRepository> repository = std::make_shared<ScriptedRepository>(*database);
    int sendsInFlight = 8;   // read at the first pass
    int leftEvents = 0;
    // The clock is a plain member, hence the shared pointer with a deleter that does nothing. The
    // overrides capture this fixture, so the container must not outlive it.
    std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>(std::vector<Override>{
        clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
        syncSendsInFlightProvider.overrideWith([this](Ref&) { return sendsInFlight; }),
        localEventLogProvider.overrideWithValue(log),
        debugLoggerProvider.overrideWithValue(logger),
        currentSiteProvider.overrideWithValue(std::optional<Site>(cafe()))});

    static Site cafe()
    {
        Site site;
        site.id = QStringLiteral("A");
        site.name = QStringLiteral("Cafe");
        return site;
    }
    void signIn(std::optional<QString> user, std::optional<QString> account)
    {
        container->read(currentUserIdProvider.notifier()).set(std::move(user));
        container->read(currentSiteAccountIdProvider.notifier()).set(std::move(account));
    }

    void SetUp() override
    {
        repository->clock = &clock;
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("A"));
        signIn(QStringLiteral("u1"), QStringLiteral("acc"));
        // One repository serves both types, so sent and applied hold their changes in one common
        // order.
        coordinator().registerRepository(QStringLiteral("stockItem"), repository);
        coordinator().registerRepository(QStringLiteral("cart"), repository, true);
    }
    // Drops the container, and the coordinator with it, while the members its overrides point to
    // are still alive.
    void TearDown() override { container.reset(); }

    SyncCoordinator& coordinator() { return container->read(syncCoordinatorProvider); }
    void record(const QString& recordId, const QString& type = QStringLiteral("stockItem"))
    {
        runTask(coordinator().recordChange(QJsonObject{{"id", recordId}}, type, QStringLiteral("update")));
    }
    int logged(const QString& tag, const QString& message) const
    {
        int count = 0;
        for (const DebugLogEntry& entry : logger->logs())
            count += entry.tag == tag && entry.message == message ? 1 : 0;
        return count;
    }
    std::vector<qint64> gapsBetweenSends() const
    {
        std::vector<qint64> gaps;
        // Fewer than two sends give no gaps. The gaps run between starts of sends, in whole
        // seconds: 1.5 s apart counts as 1.
        for (std::size_t i = 1; i < repository->sentAt.size(); ++i)
            gaps.push_back(repository->sentAt[i - 1].secsTo(repository->sentAt[i]));
        return gaps;
    }
    // A stock change of the site recorded now, as an earlier run would have left it; each with an
    // id of its own, in the order they were made.
    SyncEvent leftEvent(const QString& recordId, const QString& site = QStringLiteral("A"))
    {
        SyncEvent event;
        // The counter is padded to seven digits, so ids sort as text in the order they were made
        // even when the clock has not moved between them.
        event.id = QStringLiteral("2026030120%1").arg(++leftEvents, 7, 10, QLatin1Char('0'));
        event.siteId = site;
        event.entityType = QStringLiteral("stockItem");
        event.operation = QStringLiteral("update");
        event.recordId = recordId;
        event.data = QJsonObject{{"id", recordId}};
        event.timestamp = clock.now();
        event.userId = QStringLiteral("u1");
        return event;
    }
    // Puts such an event straight into the log.
    void leftInLog(const QString& recordId, int retryCount, std::optional<QDateTime> lastTriedAt,
                   const QString& site = QStringLiteral("A"))
    {
        SyncEvent event = leftEvent(recordId, site);
        event.retryCount = retryCount;
        event.lastTriedAt = lastTriedAt;
        log->add(event);
    }
};


}  // namespace brelvo::test
