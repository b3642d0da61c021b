// The change queue: recordChange into the log with its durable write (the drain switched off, so
// only the local apply and the append are timed), beside a raw SQLite durable insert of the same
// record; recordChange again with the connectivity mark and its panel alive over a queue of 0,
// 1,000 and 10,000 changes, and over 10,000 in turns with the raw insert; draining 1,000 queued
// changes to DynamoDB Local, each as the balance-style transaction of the reliability test,
// without and with the mark and panel; draining 1,000 conditional puts with 1, 8, 16 and 32 in
// flight beside AWS's JavaScript client sending the same puts one PutItem each with 1 to 64 in
// flight, or as TransactWriteItems of 100 with 8 (bench/sync_drain_js.js); and a day of sales
// (200 orders, each written three times as a till writes it) drained through the order queue
// with 1, 8 and 16 in flight. The day of sales, the puts and the JavaScript client's single puts
// go again through a line with a 20 ms round trip (delayed_line.h), as a shop reaches its table.
// The drain of puts goes again with the same signed puts over keep-alive connections of its own
// (own_connections.h), without the network manager, to show what the manager's per-reply work
// costs; each drain of puts also gives the interface thread's CPU a change.
// Goals: recordChange with 10,000 queued at least 0.5x the rate with none queued and, taken in
// turns, 0.5x the raw insert; the drain with the mark at least 0.9x the drain without; the drain
// of puts with 8 in flight at least 1.0x the JavaScript client's single puts and 2.5x the drain
// with 1 in flight, and with the drain's own 16 at least 1.2x the client's transactions; the day
// of sales with 8 in flight at least 4x with 1, as different orders go side by side. Run by hand
// (on a shared machine, repetitions taken in random order keep the disk's and the peer's drift
// off the ratios):
//   source scripts/lib/peers.sh; start_peers; build/bench/bench_sync; stop_peers
//   build/bench/bench_sync --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true

#include "bench_await.h"
#include "bench_table.h"
#include "delayed_line.h"
#include "own_connections.h"
#include "tests/sync_dynamo/ledger_sync.h"

#include "common_widgets/connectivity_detail_dialog.h"
#include "common_widgets/connectivity_dot.h"
#include "core/sync/pending_sync_provider.h"
#include "core/sync/sync_now.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_user.h"
#include "features/pos/data/cart_remote_sync_queue.h"
#include "features/pos/data/orders_local_cache.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <utility>

using namespace brelvo;
using brelvo::bench::await;

namespace {

constexpr int kChanges = 1000;
// A shop's line to its table; fewer changes go over it, as one at a time they take that long each.
constexpr std::chrono::milliseconds kRoundTrip{20};
constexpr int kChangesOverTheLine = 200;

struct Queue {
    explicit Queue(int inFlight = 8)
        : container(test::ledgerContainer(log, {syncSendsInFlightProvider.overrideWithValue(inFlight)})),
          coordinator(container->read(syncCoordinatorProvider))
    {
    }
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::shared_ptr<LocalEventLog> log = std::make_shared<LocalEventLog>(*database);
    std::unique_ptr<ProviderContainer> container;
    SyncCoordinator& coordinator;

    // Appended in one transaction, as a day offline would have left them.
    void fill(int count, const QString& prefix)
    {
        database->transaction([&] {
            for (int i = 0; i < count; ++i) {
                SyncEvent event;
                event.id = QStringLiteral("2026030120%1").arg(i, 7, 10, QLatin1Char('0'));
                event.siteId = test::kLedgerSite;
                event.entityType = QStringLiteral("ledger");
                event.operation = QStringLiteral("create");
                event.recordId = prefix + QString::number(i);
                event.data = QJsonObject{{"id", prefix + QString::number(i)}, {"amount", 4.5}};
                event.timestamp = QDateTime::currentDateTime();
                event.userId = QStringLiteral("u1");
                log->add(event);
            }
        });
    }
};

// The mark in an app bar and its details panel open, as staff see them, with start-up's
// listener on the snapshots.
struct MarkAlive {
    explicit MarkAlive(ProviderContainer& container)
        : keptAlive(container.listen(pendingSyncProvider, [](const auto&) {})),
          dot(container),
          details(container, syncNowStepsFor(container))
    {
        dot.show();
        details.show();
        QCoreApplication::processEvents();
    }
    ProviderSubscription keptAlive;
    ConnectivityDot dot;
    ConnectivityDetailDialog details;
};

// The item the yardstick puts too, keyed by the change.
QJsonObject ledgerItem(const SyncEvent& event)
{
    return {{"pk", QStringLiteral("SITE#") + event.siteId},
            {"sk", QStringLiteral("LEDGER#") + event.data.value("id").toString()},
            {"amount", event.data.value("amount")}};
}

// One conditional put per change. A refused put means an earlier send was stored.
class ConditionalPutSync : public test::LedgerSync {
public:
    ConditionalPutSync(DocumentDatabase& database, DynamoService table) : LedgerSync(database, table), m_table(std::move(table)) {}

    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override
    {
        const QJsonObject item = ledgerItem(event);
        DynamoService table = m_table.cancellable(cancel);
        try {
            co_await table.putItemIf(jsonToDdb(item), QStringLiteral("attribute_not_exists(pk)"), QJsonObject());
        } catch (const DynamoException& refused) {
            if (!refused.isConditionalCheckFailed())
                throw;
        }
    }

private:
    DynamoService m_table;
};

// The same puts signed and sent as DynamoClient does, over keep-alive connections of our own.
class LeanPutSync : public test::LedgerSync {
public:
    LeanPutSync(DocumentDatabase& database, QUrl endpoint, QString table)
        : LedgerSync(database, DynamoService(nullptr, [] { return QString(); })),
          m_endpoint(std::move(endpoint)),
          m_table(std::move(table))
    {
    }

    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override
    {
        const QJsonObject body{{"TableName", m_table},
                               {"Item", jsonToDdb(ledgerItem(event))},
                               {"ConditionExpression", QStringLiteral("attribute_not_exists(pk)")}};
        const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
        QNetworkRequest request(m_endpoint);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-amz-json-1.0"));
        request.setRawHeader("X-Amz-Target", "DynamoDB_20120810.PutItem");
        request.setRawHeader("Accept-Encoding", "identity");
        request.setRawHeader("User-Agent", "Brelvo Agent");
        const AwsCredentials credentials{QStringLiteral("BRELVOBENCH"),
                                         QStringLiteral("localsecret"),
                                         QStringLiteral("localtoken"),
                                         {}};
        SigV4Signer(QStringLiteral("ap-southeast-2"), QStringLiteral("dynamodb"))
            .sign(request, "POST", payload, credentials, QDateTime::currentDateTimeUtc());
        const HttpResponse response =
            co_await m_http.send(request, "POST", payload, DynamoClient::defaultTimeout, cancel, Clock::system());
        if (response.isSuccess()) {
            if (!QJsonDocument::fromJson(response.body).isObject())
                throw HttpTransportException("ClientException: not the table's answer");
            co_return;
        }
        const DynamoException refused = DynamoException::fromResponse(response);
        if (!refused.isConditionalCheckFailed())
            throw refused;
    }

private:
    bench::KeepAliveConnections m_http;
    QUrl m_endpoint;
    QString m_table;
};

// CPU time of the calling thread.
double threadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QCoro::Task<void> createTableCall(DynamoClient& client, QJsonObject request)
{
    co_await client.call(QStringLiteral("CreateTable"), std::move(request));
}

QString createTable(DynamoClient& client)
{
    const QJsonObject request = bench::freshTableRequest(QStringLiteral("bench_sync_"));
    await(createTableCall(client, request));
    return request.value("TableName").toString();
}

// DynamoDB Local's address; empty, and the benchmark skipped, when the peers were not started.
QUrl peerEndpoint(benchmark::State& state)
{
    const QUrl endpoint = DynamoClient::endpointOverride();
    if (endpoint.isEmpty())
        state.SkipWithError("BRELVO_DYNAMODB_ENDPOINT is not set: start_peers first");
    return endpoint;
}

// Each run one whole drain, timed once in seconds of real time.
void wholeRuns(benchmark::internal::Benchmark* runs)
{
    runs->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}

// Runs `drain` with the address of the peer behind a line of the shop's round trip.
template <typename Drain>
void overTheLine(benchmark::State& state, Drain drain)
{
    const QUrl endpoint = peerEndpoint(state);
    if (endpoint.isEmpty())
        return;
    bench::DelayedLine line(endpoint, kRoundTrip);
    drain(line.url());
}

void recordChanges(benchmark::State& state, Queue& queue)
{
    int i = 0;
    for (auto _ : state)
        await(queue.coordinator.recordChange(QJsonObject{{"id", QStringLiteral("c%1").arg(i++)}, {"amount", 4.5}},
                                             QStringLiteral("ledger"), QStringLiteral("create")));
    state.counters["changes_per_second"] = benchmark::Counter(double(i), benchmark::Counter::kIsRate);
}

}  // namespace

namespace {

// The same table, pragmas and record text as the log's append, one autocommit insert each.
class RawInsert {
public:
    RawInsert()
    {
        sqlite3_open(m_directory.filePath("raw.db").toUtf8().constData(), &m_db);
        sqlite3_exec(m_db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE records (store TEXT NOT NULL, key NOT NULL, value TEXT NOT NULL,"
                     " PRIMARY KEY (store, key)) WITHOUT ROWID;",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(m_db, "INSERT INTO records (store, key, value) VALUES ('sync_events', ?, ?)", -1, &m_insert,
                           nullptr);
        SyncEvent event;
        event.id = QStringLiteral("20260301200000000");
        event.siteId = test::kLedgerSite;
        event.entityType = QStringLiteral("ledger");
        event.operation = QStringLiteral("create");
        event.recordId = QStringLiteral("c0");
        event.data = QJsonObject{{"id", "c0"}, {"amount", 4.5}};
        event.timestamp = QDateTime::currentDateTime();
        event.userId = QStringLiteral("u1");
        m_json = QJsonDocument(event.toStored()).toJson(QJsonDocument::Compact);
        // A fresh file's first pages cost more than the log's steady state: they are not timed.
        for (int i = 0; i < 200; ++i)
            insertOne();
        m_warm = m_key;
    }
    ~RawInsert()
    {
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }
    RawInsert(const RawInsert&) = delete;
    RawInsert& operator=(const RawInsert&) = delete;

    bool insertOne()
    {
        sqlite3_bind_int64(m_insert, 1, ++m_key);
        sqlite3_bind_text(m_insert, 2, m_json.constData(), int(m_json.size()), SQLITE_STATIC);
        const bool done = sqlite3_step(m_insert) == SQLITE_DONE;
        sqlite3_reset(m_insert);
        return done;
    }
    // Inserted since the warm-up.
    sqlite3_int64 timed() const { return m_key - m_warm; }

private:
    QTemporaryDir m_directory;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    QByteArray m_json;
    sqlite3_int64 m_key = 0;
    sqlite3_int64 m_warm = 0;
};

}  // namespace

static void BM_RawSqliteDurableInsert(benchmark::State& state)
{
    RawInsert raw;
    for (auto _ : state) {
        if (!raw.insertOne())
            state.SkipWithError("the insert failed");
    }
    state.counters["changes_per_second"] = benchmark::Counter(double(raw.timed()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawSqliteDurableInsert)->Iterations(2000)->UseRealTime();

static void BM_RecordChangeIntoTheLog(benchmark::State& state)
{
    Queue queue;
    auto ledger = std::make_shared<test::LedgerSync>(*queue.database, DynamoService(nullptr, [] { return QString(); }));
    queue.coordinator.registerRepository(QStringLiteral("ledger"), ledger);
    queue.coordinator.dispose();
    recordChanges(state, queue);
}
BENCHMARK(BM_RecordChangeIntoTheLog)->Iterations(2000)->UseRealTime();

static void BM_RecordChangeWithTheMarkAlive(benchmark::State& state)
{
    Queue queue;
    auto ledger = std::make_shared<test::LedgerSync>(*queue.database, DynamoService(nullptr, [] { return QString(); }));
    queue.coordinator.registerRepository(QStringLiteral("ledger"), ledger);
    queue.coordinator.dispose();
    queue.fill(int(state.range(0)), QStringLiteral("q"));
    MarkAlive mark(*queue.container);
    recordChanges(state, queue);
    if (queue.log->getPendingCount() != state.range(0) + int(state.iterations()))
        state.SkipWithError("the log lost a change");
}
BENCHMARK(BM_RecordChangeWithTheMarkAlive)->ArgName("queued")->Arg(0)->Arg(1000)->Arg(10000)
    ->Iterations(2000)->UseRealTime();

// One raw insert and one recordChange in turn, each timed alone, so both meet the disk as it
// is at that moment: on a machine shared with builds its syncs swing tenfold within a minute,
// far more than the two differ, so rates taken one benchmark after the other compare moments.
static void BM_RecordChangeInTurnsWithTheRawInsert(benchmark::State& state)
{
    RawInsert raw;
    Queue queue;
    auto ledger = std::make_shared<test::LedgerSync>(*queue.database, DynamoService(nullptr, [] { return QString(); }));
    queue.coordinator.registerRepository(QStringLiteral("ledger"), ledger);
    queue.coordinator.dispose();
    queue.fill(int(state.range(0)), QStringLiteral("q"));
    MarkAlive mark(*queue.container);
    using Clock = std::chrono::steady_clock;
    Clock::duration rawTime{}, changeTime{};
    int i = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!raw.insertOne())
            state.SkipWithError("the insert failed");
        const auto between = Clock::now();
        await(queue.coordinator.recordChange(QJsonObject{{"id", QStringLiteral("c%1").arg(i++)}, {"amount", 4.5}},
                                             QStringLiteral("ledger"), QStringLiteral("create")));
        changeTime += Clock::now() - between;
        rawTime += between - start;
    }
    state.counters["changes_per_second"] = i / std::chrono::duration<double>(changeTime).count();
    state.counters["raw_per_second"] = i / std::chrono::duration<double>(rawTime).count();
}
BENCHMARK(BM_RecordChangeInTurnsWithTheRawInsert)->ArgName("queued")->Arg(10000)->Iterations(2000)->UseRealTime();

static void BM_DrainThousandChangesToDynamoLocal(benchmark::State& state)
{
    const QUrl endpoint = peerEndpoint(state);
    if (endpoint.isEmpty())
        return;
    // DynamoDB Local's JIT warms up over its first thousand writes; one untimed drain first keeps
    // that cost off whichever case runs first.
    static bool warmedUp = false;
    const auto drainOnce = [&](bool withMark, bool timed) {
        Queue queue;
        auto client = test::ledgerClient(endpoint, QStringLiteral("BRELVOBENCH"));
        const QString table = createTable(*client);
        auto ledger = std::make_shared<test::LedgerSync>(*queue.database, DynamoService(client, [table] { return table; }));
        queue.coordinator.registerRepository(QStringLiteral("ledger"), ledger);
        queue.fill(kChanges, QStringLiteral("c"));
        std::optional<MarkAlive> mark;
        if (withMark)
            mark.emplace(*queue.container);
        if (timed)
            state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        await(queue.coordinator.drain());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (timed)
            state.PauseTiming();
        if (queue.log->getPendingCount() != 0)
            state.SkipWithError("the drain left changes behind");
        return seconds;
    };
    for (auto _ : state) {
        state.PauseTiming();
        if (!std::exchange(warmedUp, true))
            drainOnce(false, false);
        state.counters["changes_per_second"] = kChanges / drainOnce(state.range(0) != 0, true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DrainThousandChangesToDynamoLocal)->ArgName("mark")->Arg(0)->Arg(1)->Apply(wholeRuns);

namespace {

void drainConditionalPuts(benchmark::State& state, const QUrl& endpoint, int changes, bool lean = false)
{
    for (auto _ : state) {
        state.PauseTiming();
        Queue queue(int(state.range(0)));
        auto client = test::ledgerClient(endpoint, QStringLiteral("BRELVOBENCH"));
        const QString table = createTable(*client);
        std::shared_ptr<test::LedgerSync> puts;
        if (lean)
            puts = std::make_shared<LeanPutSync>(*queue.database, endpoint, table);
        else
            puts =
                std::make_shared<ConditionalPutSync>(*queue.database, DynamoService(client, [table] { return table; }));
        queue.coordinator.registerRepository(QStringLiteral("ledger"), puts);
        // As the yardstick does: a first untimed run opens the connections and warms the peer to
        // this many at once.
        queue.fill(changes, QStringLiteral("w"));
        await(queue.coordinator.drain());
        queue.fill(changes, QStringLiteral("c"));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpuBefore = threadCpuSeconds();
        await(queue.coordinator.drain());
        const double cpu = threadCpuSeconds() - cpuBefore;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (queue.log->getPendingCount() != 0)
            state.SkipWithError("the drain left changes behind");
        state.counters["changes_per_second"] = changes / seconds;
        state.counters["ui_thread_ms_per_change"] = cpu * 1000 / changes;
        state.ResumeTiming();
    }
}

}  // namespace

static void BM_DrainThousandConditionalPuts(benchmark::State& state)
{
    const QUrl endpoint = peerEndpoint(state);
    if (!endpoint.isEmpty())
        drainConditionalPuts(state, endpoint, kChanges);
}
BENCHMARK(BM_DrainThousandConditionalPuts)->ArgName("in_flight")->Arg(1)->Arg(8)->Arg(16)->Arg(32)->Apply(wholeRuns);

static void BM_DrainThousandConditionalPutsOverOwnConnections(benchmark::State& state)
{
    const QUrl endpoint = peerEndpoint(state);
    if (!endpoint.isEmpty())
        drainConditionalPuts(state, endpoint, kChanges, true);
}
BENCHMARK(BM_DrainThousandConditionalPutsOverOwnConnections)->ArgName("in_flight")->Arg(8)->Arg(16)->Apply(wholeRuns);

static void BM_DrainConditionalPutsOverA20msRoundTrip(benchmark::State& state)
{
    overTheLine(state, [&](const QUrl& over) { drainConditionalPuts(state, over, kChangesOverTheLine); });
}
BENCHMARK(BM_DrainConditionalPutsOverA20msRoundTrip)->ArgName("in_flight")->Arg(8)->Apply(wholeRuns);

namespace {

void drainADayOfSales(benchmark::State& state, const QUrl& endpoint)
{
    constexpr int kOrders = 200;
    constexpr int kWrites = 3;   // opened, paid, printed
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir directory;
        std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
        auto log = std::make_shared<LocalEventLog>(*database);
        auto client = test::ledgerClient(endpoint, QStringLiteral("BRELVOBENCH"));
        const QString table = createTable(*client);
        DocumentDatabase* local = database.get();
        auto container = test::ledgerContainer(
            log, {syncSendsInFlightProvider.overrideWithValue(int(state.range(0))),
                  currentUserProvider.overrideWithValue(std::optional<AppUser>()),
                  ordersLocalCacheProvider.overrideWith([local](Ref&) {
                      return std::make_unique<OrdersLocalCache>(Clock::system(), local);
                  }),
                  dynamoServiceProvider.overrideWith([client, table](Ref&) {
                      return DynamoService(client, [table] { return table; });
                  })});
        // As a day offline leaves them: each order's writes in the order made, orders interleaved.
        database->transaction([&] {
            for (int write = 0; write < kWrites; ++write)
                for (int order = 0; order < kOrders; ++order) {
                    Cart cart;
                    cart.id = QStringLiteral("20260301120000#ORDER%1").arg(order, 3, 10, QLatin1Char('0'));
                    cart.timestamp = QStringLiteral("2026-03-01T12:00:00.000+13:00");
                    cart.note = QStringLiteral("write %1").arg(write);
                    SyncEvent event;
                    event.id = QStringLiteral("20260301%1").arg(write * kOrders + order, 9, 10, QLatin1Char('0'));
                    event.siteId = test::kLedgerSite;
                    event.entityType = CartRemoteSyncQueue::entityType;
                    event.operation = QStringLiteral("update");
                    event.recordId = cart.id;
                    event.data = QJsonObject{{"op", "upsert"}, {"cart", QString::fromUtf8(cart.toJson())}};
                    event.timestamp = QDateTime::currentDateTime();
                    event.userId = QStringLiteral("u1");
                    log->add(event);
                }
        });
        container->read(cartRemoteSyncQueueProvider);   // registers itself with the queue
        SyncCoordinator& coordinator = container->read(syncCoordinatorProvider);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        await(coordinator.drain());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (log->getPendingCount() != 0)
            state.SkipWithError("the drain left sales behind");
        state.counters["changes_per_second"] = kOrders * kWrites / seconds;
        container.reset();
        state.ResumeTiming();
    }
}

}  // namespace

static void BM_DrainADayOfSales(benchmark::State& state)
{
    const QUrl endpoint = peerEndpoint(state);
    if (!endpoint.isEmpty())
        drainADayOfSales(state, endpoint);
}
BENCHMARK(BM_DrainADayOfSales)->ArgName("in_flight")->Arg(1)->Arg(8)->Arg(16)->Apply(wholeRuns);

static void BM_DrainADayOfSalesOverA20msRoundTrip(benchmark::State& state)
{
    overTheLine(state, [&](const QUrl& over) { drainADayOfSales(state, over); });
}
BENCHMARK(BM_DrainADayOfSalesOverA20msRoundTrip)->ArgName("in_flight")->Arg(1)->Arg(8)->Arg(16)->Apply(wholeRuns);

namespace {

// `clients` at once share the sends in flight, each on a thread of its own.
void javaScriptClientPuts(benchmark::State& state, const QUrl& endpoint, int changes, bool transact, int clients = 1)
{
    auto client = test::ledgerClient(endpoint, QStringLiteral("BRELVOBENCH"));
    const QString script = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("sync_drain_js.js"));
    for (auto _ : state) {
        state.PauseTiming();
        const QString table = createTable(*client);
        QProcess node;
        node.start(QStringLiteral("node"),
                   {QStringLiteral("--no-warnings"), script, endpoint.toString(), table, QString::number(changes),
                    QString::number(state.range(0)), transact ? QStringLiteral("transact") : QStringLiteral("single"),
                    QString::number(clients)});
        if (!node.waitForFinished(300000) || node.exitCode() != 0) {
            state.SkipWithError(("the JavaScript client failed: " + node.readAllStandardError()).constData());
            return;
        }
        state.counters["changes_per_second"] =
            QJsonDocument::fromJson(node.readAllStandardOutput()).object().value("puts_per_second").toDouble();
        state.ResumeTiming();
    }
}

}  // namespace

static void BM_YardstickAwsJavaScriptClientPuts(benchmark::State& state)
{
    const QUrl endpoint = peerEndpoint(state);
    if (!endpoint.isEmpty())
        javaScriptClientPuts(state, endpoint, kChanges, state.range(1) != 0);
}
BENCHMARK(BM_YardstickAwsJavaScriptClientPuts)
    ->ArgNames({"in_flight", "transact"})
    ->Args({1, 0})
    ->Args({8, 0})
    ->Args({16, 0})
    ->Args({32, 0})
    ->Args({64, 0})
    ->Args({8, 1})
    ->Apply(wholeRuns);

// How many single puts the peer itself takes: one client's own cost a request bounds its puts
// long before the peer is full, so several send at once, four times as many puts, as each
// client's JIT warms up on its own share.
static void BM_PeerCeilingAwsJavaScriptClientsSinglePuts(benchmark::State& state)
{
    const QUrl endpoint = peerEndpoint(state);
    if (!endpoint.isEmpty())
        javaScriptClientPuts(state, endpoint, 4 * kChanges, false, int(state.range(1)));
}
BENCHMARK(BM_PeerCeilingAwsJavaScriptClientsSinglePuts)
    ->ArgNames({"in_flight", "clients"})
    ->Args({32, 4})
    ->Args({64, 8})
    ->Apply(wholeRuns);

static void BM_YardstickAwsJavaScriptClientPutsOverA20msRoundTrip(benchmark::State& state)
{
    overTheLine(state, [&](const QUrl& over) { javaScriptClientPuts(state, over, kChangesOverTheLine, false); });
}
BENCHMARK(BM_YardstickAwsJavaScriptClientPutsOverA20msRoundTrip)
    ->ArgNames({"in_flight", "transact"})
    ->Args({1, 0})
    ->Args({8, 0})
    ->Apply(wholeRuns);

namespace {

// Prints as usual and keeps each run's rate, for the ratios of the goals.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (const auto found = run.counters.find("changes_per_second"); found != run.counters.end())
                rates[run.benchmark_name()] = found->second.value;
            if (const auto found = run.counters.find("raw_per_second"); found != run.counters.end())
                rates["raw:" + run.benchmark_name()] = found->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;  // a run's "raw_per_second" under "raw:" and its name
};

// With --benchmark_repetitions the medians are compared.
void printRatio(const RateReporter& reporter, const char* what, const std::string& of, const std::string& to)
{
    const auto find = [&reporter](const std::string& name) {
        const auto median = reporter.rates.find(name + "_median");
        return median != reporter.rates.end() ? median : reporter.rates.find(name);
    };
    const auto a = find(of), b = find(to);
    if (a != reporter.rates.end() && b != reporter.rates.end() && b->second > 0)
        std::printf("%-58s %.2fx\n", what, a->second / b->second);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string marked = "BM_RecordChangeWithTheMarkAlive/queued:";
    const std::string suffix = "/iterations:2000/real_time";
    std::printf("\n");
    printRatio(reporter, "recordChange, mark alive, 10,000 vs 0 queued (goal 0.5x)", marked + "10000" + suffix,
               marked + "0" + suffix);
    printRatio(reporter, "recordChange, mark alive, 10,000 queued vs raw, one after the other",
               marked + "10000" + suffix, "BM_RawSqliteDurableInsert" + suffix);
    const std::string inTurns = "BM_RecordChangeInTurnsWithTheRawInsert/queued:10000" + suffix;
    printRatio(reporter, "recordChange, mark alive, 10,000 queued vs raw, in turns (goal 0.5x)", inTurns,
               "raw:" + inTurns);
    printRatio(reporter, "recordChange alone vs raw", "BM_RecordChangeIntoTheLog" + suffix,
               "BM_RawSqliteDurableInsert" + suffix);
    printRatio(reporter, "drain with the mark vs without (goal 0.9x)",
               "BM_DrainThousandChangesToDynamoLocal/mark:1/iterations:1/real_time",
               "BM_DrainThousandChangesToDynamoLocal/mark:0/iterations:1/real_time");
    const std::string puts = "BM_DrainThousandConditionalPuts/in_flight:";
    const std::string once = "/iterations:1/real_time";
    const std::string yardstick = "BM_YardstickAwsJavaScriptClientPuts/in_flight:8/transact:";
    printRatio(reporter, "drain of puts, 8 in flight vs the JavaScript client (goal 1.0x)", puts + "8" + once,
               yardstick + "0" + once);
    printRatio(reporter, "drain of puts, 8 in flight vs its transactions of 100", puts + "8" + once,
               yardstick + "1" + once);
    printRatio(reporter, "drain of puts, 8 in flight vs 1 (goal 2.5x)", puts + "8" + once, puts + "1" + once);
    printRatio(reporter, "drain of puts, 16 in flight vs 8", puts + "16" + once, puts + "8" + once);
    printRatio(reporter, "drain of puts, 32 in flight vs 8", puts + "32" + once, puts + "8" + once);
    printRatio(reporter, "drain of puts, 16 in flight (the drain's own) vs its transactions of 100 (goal 1.2x)",
               puts + "16" + once, yardstick + "1" + once);
    const std::string own = "BM_DrainThousandConditionalPutsOverOwnConnections/in_flight:";
    for (const char* inFlight : {"8", "16"}) {
        printRatio(
            reporter,
            (std::string("drain of puts over own connections, ") + inFlight + " in flight vs the transactions").c_str(),
            own + inFlight + once, yardstick + "1" + once);
        printRatio(reporter,
                   (std::string("drain of puts over own connections vs the network manager's, ") + inFlight
                    + " in flight")
                       .c_str(),
                   own + inFlight + once, puts + inFlight + once);
    }
    printRatio(reporter, "JavaScript client's puts, 8 in flight vs 1", yardstick + "0" + once,
               "BM_YardstickAwsJavaScriptClientPuts/in_flight:1/transact:0" + once);
    for (const char* clients : {"32/clients:4", "64/clients:8"})
        printRatio(
            reporter,
            (std::string("JavaScript clients' puts, ") + clients + " vs the transactions (the peer's ceiling)").c_str(),
            "BM_PeerCeilingAwsJavaScriptClientsSinglePuts/in_flight:" + std::string(clients) + once,
            yardstick + "1" + once);
    for (const char* inFlight : {"8", "16", "32", "64"})
        printRatio(
            reporter,
            (std::string("JavaScript client's puts, ") + inFlight + " in flight vs its transactions of 100").c_str(),
            "BM_YardstickAwsJavaScriptClientPuts/in_flight:" + std::string(inFlight) + "/transact:0" + once,
            yardstick + "1" + once);
    const std::string sales = "BM_DrainADayOfSales/in_flight:";
    printRatio(reporter, "a day of sales, 8 in flight vs 1 (goal 4x)", sales + "8" + once, sales + "1" + once);
    printRatio(reporter, "a day of sales, 16 in flight vs 8", sales + "16" + once, sales + "8" + once);
    const std::string salesOver = "BM_DrainADayOfSalesOverA20msRoundTrip/in_flight:";
    printRatio(reporter, "a day of sales over a 20 ms round trip, 8 vs 1 (goal 4x)", salesOver + "8" + once,
               salesOver + "1" + once);
    printRatio(reporter, "a day of sales over a 20 ms round trip, 16 vs 8", salesOver + "16" + once,
               salesOver + "8" + once);
    const std::string yardstickOver = "BM_YardstickAwsJavaScriptClientPutsOverA20msRoundTrip/in_flight:";
    printRatio(reporter, "JavaScript client's puts over a 20 ms round trip, 8 vs 1",
               yardstickOver + "8/transact:0" + once, yardstickOver + "1/transact:0" + once);
    printRatio(reporter, "drain of puts over a 20 ms round trip vs the JavaScript client, 8 in flight",
               "BM_DrainConditionalPutsOverA20msRoundTrip/in_flight:8" + once, yardstickOver + "8/transact:0" + once);
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        std::printf("load average (1, 5, 15 min): %s\n", loadavg.readAll().split(' ').mid(0, 3).join(' ').constData());
    benchmark::Shutdown();
    return 0;
}
