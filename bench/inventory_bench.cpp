// Stock movements: recording 1,000 into the device's outbox, each taken into the summary mirror
// and appended to the change log durably in one transaction (the drain switched off, so only the
// local work is timed), and draining 1,000 queued movements to DynamoDB Local, each one ledger
// transaction of the movement, its marker and the summary's addition.
// Goal: each movement recorded durably in under 2 ms. Run by hand:
//   source scripts/lib/peers.sh; start_peers; build/bench/bench_inventory; stop_peers

#include "bench_await.h"
#include "bench_table.h"
#include "stock_shop.h"
#include "tests/support/local_cloud.h"

#include "core/sync/sync_coordinator.h"
#include "features/inventory/services/stock/stock_providers.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

using namespace brelvo;
using brelvo::bench::await;

namespace {

// Measures the two halves of a stock movement's way to the cloud: recording it into the outbox and
// draining the change log. Both benchmarks build a StockShop, feed it movements from saleMovement,
// time the whole batch with a steady clock and then check the log's pending count. The time per
// movement goes into a counter and into g_msPerMovement, from which main prints its summary after
// the benchmarks have run.
constexpr int kMovements = 1000;
constexpr double kGoalMs = 2;

// A sale's use of one of 50 items, as the posting of sales forms its ids.
StockMovement saleMovement(int i)
{
    // For i = 73 the item is item23 and the id ord#o73#item23. The order number keeps ids distinct
    // although the items repeat.
    const QString item = QStringLiteral("item%1").arg(i % 50);
    return StockMovement::create(QStringLiteral("ord#o%1#%2").arg(i).arg(item), QStringLiteral("s1"), item,
                                 StockMovementType::sold, -1, 1.25,
                                 StockMovementRef{QStringLiteral("order"), QStringLiteral("o%1").arg(i)},
                                 QDateTime::currentDateTimeUtc());
}

// A benchmark that was filtered out or returned early leaves no entry, so main looks each key up
// with find and prints nothing for a missing one.
std::map<std::string, double> g_msPerMovement;

}  // namespace

static void BM_RecordThousandMovementsLocally(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        bench::StockShop shop(DynamoService(nullptr, [] { return QString(); }), {}, true);
        // This has to come before the first record: a drain running during the loop could take
        // events out of the log, adding to the time and upsetting the pending count checked below.
        shop.container->read(syncCoordinatorProvider).dispose();
        StockMovementSyncRepository& outbox = shop.container->read(stockMovementSyncRepositoryProvider);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kMovements; ++i)
            await(outbox.record(saleMovement(i), true));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        // All 1,000 movements must be pending. item0 is sold once at i = 0, 50, 100 and so on up
        // to 950, so its stock must be -1000 / 50 = -20; -19 would mean a lost movement and -21
        // one counted twice.
        if (shop.log->getPendingCount() != kMovements
            || shop.container->read(stockSummariesLocalRepositoryProvider).fetchOne("s1", "item0")->onHand
                   != -kMovements / 50)
            state.SkipWithError("a movement was lost or counted twice");
        state.counters["ms_per_movement"] = ms / kMovements;
        g_msPerMovement["record"] = ms / kMovements;
        state.ResumeTiming();
    }
}
// Real time is reported because waiting, such as for the disk, does not show up in CPU time.
BENCHMARK(BM_RecordThousandMovementsLocally)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_DrainThousandMovementsToDynamoLocal(benchmark::State& state)
{
    const QUrl endpoint = DynamoClient::endpointOverride();
    if (endpoint.isEmpty()) {
        state.SkipWithError("BRELVO_DYNAMODB_ENDPOINT is not set: start_peers first");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto client = test::localDynamoClient(endpoint, QStringLiteral("BRELVOBENCH"));
        const QJsonObject request = bench::freshTableRequest(QStringLiteral("bench_inventory_"));
        await(bench::createTable(*client, request));
        const QString table = request.value("TableName").toString();
        bench::StockShop shop(DynamoService(client, [table] { return table; }), {}, true);
        // Queued as a day offline would have left them.
        shop.database->transaction([&] {
            // The events are added straight to the log inside a single transaction, so filling the
            // queue does not need a commit for each of them.
            for (int i = 0; i < kMovements; ++i) {
                const StockMovement movement = saleMovement(i);
                SyncEvent event;
                // The number is padded to seven digits, so i = 42 gives 20260301200000042. With
                // equal lengths, the ids sort as text in the order they were queued.
                event.id = QStringLiteral("2026030120%1").arg(i, 7, 10, QLatin1Char('0'));
                event.siteId = QStringLiteral("s1");
                event.accountId = QStringLiteral("acc");
                event.entityType = StockMovementSyncRepository::kEntityType;
                event.operation = QStringLiteral("create");
                event.recordId = movement.movementId;
                // The payload comes from the repository's own helper, so the queue's format is not
                // written out a second time here.
                event.data = StockMovementSyncRepository::queuedData(movement, true, std::nullopt);
                event.timestamp = QDateTime::currentDateTime();
                event.userId = QStringLiteral("u1");
                shop.log->add(event);
            }
        });
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        await(shop.container->read(syncCoordinatorProvider).drain());
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        // Events still pending would mean that fewer than 1,000 movements were sent, and dividing
        // by kMovements would then give too low a time.
        if (shop.log->getPendingCount() != 0)
            state.SkipWithError("the drain left movements behind");
        state.counters["ms_per_movement"] = ms / kMovements;
        g_msPerMovement["drain"] = ms / kMovements;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DrainThousandMovementsToDynamoLocal)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which is when Qt picks its platform plug-in.
    // It lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The comparison is strict: 1.5 ms prints "met", while exactly 2 ms prints "NOT MET".
    if (const auto found = g_msPerMovement.find("record"); found != g_msPerMovement.end())
        std::printf("\nrecording a movement: %.3f ms each (goal under %.0f ms): %s\n", found->second, kGoalMs,
                    found->second < kGoalMs ? "met" : "NOT MET");
    if (const auto found = g_msPerMovement.find("drain"); found != g_msPerMovement.end())
        std::printf("draining to DynamoDB Local: %.3f ms a movement\n", found->second);
    benchmark::Shutdown();
    return 0;
}
