// The cart service's one-at-a-time change: `setItem` on a cart kept at 50 lines, each change
// durably written as the till writes it: the cart record, the order upload with its
// recent-orders copy, and the audit event (the change log's drain is off, so no network is
// timed). Beside it, the floor: one durable put of the same cart record into a fresh file, as
// bench_local_database times a put. Goal: a change within the floor times the commits counted
// per change, plus half of that and 1 ms for the work between commits. Its CPU column counts
// the work between commits, which a loaded machine's fsync times hide. Figures measured are in
// src/features/pos/README.md. Run by hand:
//   build/bench/bench_cart_service

#include "bench_await.h"
#include "sale_till.h"

#include "core/audit/audit_repository.h"
#include "features/pos/services/cart_service.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace brelvo;
using brelvo::bench::await;

namespace {

constexpr int kLines = 50;

double g_floorMs = 0;
double g_changeMs = 0;
double g_commitsPerChange = 0;

CartItem benchLine(int i, double quantity)
{
    CartItem item{.id = QStringLiteral("line-%1").arg(i), .productId = QStringLiteral("product-%1").arg(i),
                  .name = QStringLiteral("Flat white %1").arg(i), .basePrice = 4.5 + i % 7, .quantity = quantity};
    item.price = item.totalPrice();
    return item;
}

Cart fiftyLines(const Clock& clock)
{
    Cart cart = Cart::make(clock);
    for (int i = 0; i < kLines; ++i)
        cart.items.append(benchLine(i, 1));
    return cart;
}

// The till of site s1 with a signed-in user and a loaded site, so each change is also audited.
struct Till : brelvo::bench::SaleTill {
    Till()
        : SaleTill(Clock::system(), [](SaleTill& till, std::vector<Override>& overrides) {
              overrides.push_back(auditRepositoryProvider.overrideWith([&till](Ref&) {
                  return std::make_unique<AuditRepository>(DynamoService(nullptr, [] { return QString(); }),
                                                           till.clock);
              }));
          })
    {
        // Only the local writes are timed.
        container->read(syncCoordinatorProvider).dispose();
        await(container->read(currentCartLocalRepositoryProvider).setCart(fiftyLines(clock)));
    }
};

}  // namespace

static void BM_DurableCartRecordPut(benchmark::State& state)
{
    QTemporaryDir directory;
    auto database = DocumentDatabase::open(directory.filePath("floor.db"));
    const QString record = QString::fromUtf8(fiftyLines(Clock::system()).toJson());
    for (int i = 0; i < 50; ++i)
        database->put(mainStore, QStringLiteral("cart"), record);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        database->put(mainStore, QStringLiteral("cart"), record);
    g_floorMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count()
                / double(state.iterations());
}
BENCHMARK(BM_DurableCartRecordPut)->Iterations(500)->UseRealTime()->Unit(benchmark::kMillisecond);

static void BM_SetItemOnFiftyLineCart(benchmark::State& state)
{
    Till till;
    CartService& service = till.container->read(cartServiceProvider);
    int commits = 0;
    const DocumentDatabase::Subscription counting = till.database->onChanges(
        QStringList{mainStore.name, LocalEventLog::store.name, OrdersLocalCache::store.name},
        [&commits](const QList<RecordChange>&) { ++commits; });
    int i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The quantity moves each round, so every change is a real one.
        await(service.setItem(benchLine(i % kLines, 1 + (i / kLines) % 2 + 1)));
        QCoreApplication::processEvents();
        ++i;
    }
    g_changeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count()
                 / double(state.iterations());
    g_commitsPerChange = double(commits) / double(state.iterations());
    state.counters["commits_per_change"] = g_commitsPerChange;
}
BENCHMARK(BM_SetItemOnFiftyLineCart)->Iterations(500)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_floorMs > 0 && g_changeMs > 0) {
        const double goal = g_floorMs * g_commitsPerChange * 1.5 + 1.0;
        std::printf("\nfsync floor (one durable put of the cart record): %.3f ms\n", g_floorMs);
        std::printf("setItem on 50 lines: %.3f ms a change, %.1f commits a change\n", g_changeMs, g_commitsPerChange);
        std::printf("goal (floor x commits x 1.5 + 1 ms): %.3f ms: %s\n", goal, g_changeMs <= goal ? "met" : "MISSED");
    }
    return 0;
}
