// The change queue: recordChange into the log with its durable write (the drain switched off, so
// only the local apply and the append are timed), and draining 1,000 queued changes to
// DynamoDB Local, each as the balance-style transaction of the reliability test. Run by hand:
//   source scripts/lib/peers.sh; start_peers; build/bench/bench_sync; stop_peers

#include "bench_table.h"
#include "tests/sync_dynamo/ledger_sync.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace brelvo;

namespace {

constexpr int kChanges = 1000;

QCoro::Task<void> drive(QCoro::Task<void> work, std::exception_ptr* failed, bool* finished, QEventLoop* loop)
{
    try {
        co_await std::move(work);
    } catch (...) {
        *failed = std::current_exception();
    }
    *finished = true;
    loop->quit();
}

void await(QCoro::Task<void> task)
{
    std::exception_ptr error;
    bool finished = false;
    QEventLoop loop;
    auto driver = drive(std::move(task), &error, &finished, &loop);
    if (!finished)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}

struct Queue {
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::shared_ptr<LocalEventLog> log = std::make_shared<LocalEventLog>(*database);
    std::unique_ptr<ProviderContainer> container = test::ledgerContainer(log);
    SyncCoordinator& coordinator = container->read(syncCoordinatorProvider);
};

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

}  // namespace

static void BM_RecordChangeIntoTheLog(benchmark::State& state)
{
    Queue queue;
    auto ledger = std::make_shared<test::LedgerSync>(*queue.database, DynamoService(nullptr, [] { return QString(); }));
    queue.coordinator.registerRepository(QStringLiteral("ledger"), ledger);
    queue.coordinator.dispose();
    int i = 0;
    for (auto _ : state)
        await(queue.coordinator.recordChange(QJsonObject{{"id", QStringLiteral("c%1").arg(i++)}, {"amount", 4.5}},
                                             QStringLiteral("ledger"), QStringLiteral("create")));
    state.counters["changes_per_second"] = benchmark::Counter(double(i), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecordChangeIntoTheLog)->Iterations(2000)->UseRealTime();

static void BM_DrainThousandChangesToDynamoLocal(benchmark::State& state)
{
    const QUrl endpoint = DynamoClient::endpointOverride();
    if (endpoint.isEmpty()) {
        state.SkipWithError("BRELVO_DYNAMODB_ENDPOINT is not set: start_peers first");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Queue queue;
        auto client = test::ledgerClient(endpoint, QStringLiteral("BRELVOBENCH"));
        const QString table = createTable(*client);
        auto ledger = std::make_shared<test::LedgerSync>(*queue.database, DynamoService(client, [table] { return table; }));
        queue.coordinator.registerRepository(QStringLiteral("ledger"), ledger);
        for (int i = 0; i < kChanges; ++i) {
            SyncEvent event;
            event.id = QStringLiteral("2026030120%1").arg(i, 7, 10, QLatin1Char('0'));
            event.siteId = test::kLedgerSite;
            event.entityType = QStringLiteral("ledger");
            event.operation = QStringLiteral("create");
            event.data = QJsonObject{{"id", QStringLiteral("c%1").arg(i)}};
            event.timestamp = QDateTime::currentDateTime();
            event.userId = QStringLiteral("u1");
            queue.log->add(event);
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        await(queue.coordinator.drain());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["changes_per_second"] = kChanges / seconds;
        if (queue.log->getPendingCount() != 0)
            state.SkipWithError("the drain left changes behind");
    }
}
BENCHMARK(BM_DrainThousandChangesToDynamoLocal)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
