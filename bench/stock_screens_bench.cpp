// The stock screens' two slow paths.
// - The price what-if over 5,000 products, each using the ingredient (goal: under 16 ms a run,
//   one frame, so the latest cost typed shows at once).
// - The inventory home's first open: the oldest receipts read from a two-year ledger of 100,000
//   movements in DynamoDB Local, through the ledger window of twice the longest shelf life and
//   two days (goal: loaded within 2 s).
// Figures: docs/architecture.md, "Measured paths".
// Run by hand: source scripts/lib/peers.sh; start_peers; build/bench/bench_stock_screens; stop_peers

#include "bench_await.h"
#include "bench_table.h"
#include "stock_shop.h"
#include "tests/support/local_cloud.h"

#include "core/tax_providers.h"
#include "features/inventory/data/stock_receipts_memory.h"
#include "features/inventory/services/costing/product_cost_service.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/services/stock/work_list_service.h"
#include "features/inventory/ui/inventory_dashboard_screen.h"
#include "features/products/data/products_local_repository.h"
#include "utils/dynamo_attributes.h"

#include <QApplication>
#include <QJsonArray>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

using namespace brelvo;
using brelvo::bench::await;

namespace {

constexpr int kProducts = 5000;
constexpr double kWhatIfGoalMs = 16;
constexpr int kMovements = 100000;
constexpr int kLedgerItems = 50;
constexpr double kOldestGoalMs = 2000;

// The till with the products' device copy and one tax rate of 15 %.
bench::StockShop::More withProducts()
{
    return [](DocumentDatabase& database, std::vector<Override>& overrides) {
        overrides.push_back(productsLocalRepositoryProvider.overrideWithValue(
            std::make_shared<ProductsLocalRepository>(database, Clock::system())));
        overrides.push_back(
            taxRatesProvider.overrideWithValue(std::make_shared<TaxRates>(15, TaxRates::CategoryRates{})));
    };
}

QCoro::Task<void> batchWrite(DynamoClient& client, QString table, QJsonArray puts)
{
    QJsonObject left{{table, puts}};
    while (!left.isEmpty()) {
        const QJsonObject answer = co_await client.call(QStringLiteral("BatchWriteItem"), QJsonObject{{"RequestItems", left}});
        left = answer.value("UnprocessedItems").toObject();
    }
}

template <typename T>
T awaitValue(QCoro::Task<T> task)
{
    std::optional<T> out;
    await([](QCoro::Task<T> running, std::optional<T>* into) -> QCoro::Task<void> {
        *into = co_await std::move(running);
    }(std::move(task), &out));
    return std::move(*out);
}

std::map<std::string, double> g_ms;

}  // namespace

static void BM_WhatIfOverFiveThousandProducts(benchmark::State& state)
{
    bench::StockShop shop(DynamoService(nullptr, [] { return QString(); }), withProducts());
    StockItem beans{.id = "beans", .name = "Coffee beans", .baseUnit = BaseUnit::g, .typedCost = 0.016};
    beans.siteSettings.insert("s1", StockSiteSettings{.track = true});
    shop.container->read(stockItemsLocalRepositoryProvider).upsert("acc", beans);
    for (int i = 0; i < 5; ++i) {
        StockItem milk{.id = QStringLiteral("milk%1").arg(i), .name = QStringLiteral("Milk %1").arg(i),
                       .baseUnit = BaseUnit::ml, .typedCost = 0.002};
        milk.siteSettings.insert("s1", StockSiteSettings{.track = true});
        shop.container->read(stockItemsLocalRepositoryProvider).upsert("acc", milk);
    }
    QList<Product> products;
    for (int i = 0; i < kProducts; ++i) {
        Product product;
        product.id = QStringLiteral("p%1").arg(i);
        product.name = QStringLiteral("Coffee %1").arg(i);
        product.price = 5 + (i % 40) * 0.25;
        product.consumes = {Consumption{.stockItemId = "beans", .qtyBase = 10.0 + i % 30},
                            Consumption{.stockItemId = QStringLiteral("milk%1").arg(i % 5), .qtyBase = 200}};
        products.append(product);
    }
    shop.container->read(productsLocalRepositoryProvider).write("s1", products);
    // As the margins screen runs it: the ingredient's basis read once when it is chosen (and again
    // when products, costs or tax rates change), then every keystroke's costs worked out from it.
    CostWhatIfService& whatIf = shop.container->read(costWhatIfServiceProvider);
    const auto basisStart = std::chrono::steady_clock::now();
    const WhatIfBasis basis = awaitValue(whatIf.basisFor("beans"));
    g_ms["basis"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - basisStart).count();
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QList<WhatIfRow> rows = basis.rowsAt(0.02 + runs * 0.0001);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        if (rows.size() != kProducts)
            state.SkipWithError("a product using the beans was left out");
    }
    state.counters["ms_per_run"] = total / runs;
    state.counters["basis_ms"] = g_ms["basis"];
    g_ms["whatIf"] = total / runs;
}
BENCHMARK(BM_WhatIfOverFiveThousandProducts)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_InventoryHomeOldestReceiptsFromTwoYears(benchmark::State& state)
{
    const QUrl endpoint = DynamoClient::endpointOverride();
    if (endpoint.isEmpty()) {
        state.SkipWithError("BRELVO_DYNAMODB_ENDPOINT is not set: start_peers first");
        return;
    }
    auto client = test::localDynamoClient(endpoint, QStringLiteral("BRELVOBENCH"));
    const QJsonObject request = bench::freshTableRequest(QStringLiteral("bench_stock_home_"));
    await(bench::createTable(*client, request));
    const QString table = request.value("TableName").toString();
    bench::StockShop shop(DynamoService(client, [table] { return table; }), withProducts());

    // Two years of movements, 137 a day: one in ten of each item's a delivery received, the rest sales.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qint64 span = qint64(730) * 24 * 3600;
    QJsonArray puts;
    for (int i = 0; i < kMovements; ++i) {
        const QString item = QStringLiteral("item%1").arg(i % kLedgerItems);
        const QDateTime at = now.addSecs(-span + span * i / kMovements);
        const bool received = (i / kLedgerItems) % 10 == 0;   // every item, one run in ten
        const StockMovement movement = StockMovement::create(
            QStringLiteral("m%1").arg(i), QStringLiteral("s1"), item,
            received ? StockMovementType::received : StockMovementType::sold, received ? 40 : -1, 1.25, std::nullopt, at);
        QJsonObject moved = movement.toJson();
        moved.insert("pk", QStringLiteral("SITE#s1"));
        moved.insert("sk", movement.sk());
        puts.append(QJsonObject{{"PutRequest", QJsonObject{{"Item", jsonToDdb(moved)}}}});
        if (puts.size() == 25) {
            await(batchWrite(*client, table, puts));
            puts = {};
        }
    }
    if (!puts.isEmpty())
        await(batchWrite(*client, table, puts));
    QList<StockItem> items;
    QHash<QString, double> onHand;
    for (int i = 0; i < kLedgerItems; ++i) {
        StockItem item{.id = QStringLiteral("item%1").arg(i), .name = QStringLiteral("Item %1").arg(i)};
        item.shelfLifeDays = 30 + i * 3;   // the longest 177 days: a window of 356 days
        items.append(item);
        onHand.insert(item.id, 60);
    }
    // As the home reads them: its first open, an open after it, and the worst case, an item with
    // more on hand than came in over the window, so the whole window is read.
    StockReceiptsMemory& memory = shop.container->read(stockReceiptsMemoryProvider);
    const auto open = [&](const QHash<QString, double>& held, int& read) {
        const auto start = std::chrono::steady_clock::now();
        const auto window = oldestReceiptsWindow(items, QDateTime::currentDateTimeUtc());
        const auto enough = [&held](const QList<StockMovement>& receipts) {
            bool reached = false;
            oldestStockOnShelf(held, receipts, &reached);
            return reached;
        };
        const QList<StockMovement> receipts = awaitValue(memory.receipts("s1", window->first, window->second, enough));
        const QHash<QString, QDateTime> oldest = oldestStockOnShelf(held, receipts);
        read = int(receipts.size());
        if (oldest.size() != kLedgerItems)
            state.SkipWithError("an item's oldest receipt was not found");
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        int read = 0;
        g_ms["oldest"] = open(onHand, read);
        state.counters["receipts_first"] = read;
        g_ms["reopen"] = open(onHand, read);
        memory.forget("s1");
        QHash<QString, double> hoarded = onHand;
        hoarded.insert("item0", 1e9);
        g_ms["whole"] = open(hoarded, read);
        state.counters["receipts_whole"] = read;
        state.counters["ms"] = g_ms["oldest"];
        state.counters["reopen_ms"] = g_ms["reopen"];
        state.counters["whole_window_ms"] = g_ms["whole"];
    }
}
BENCHMARK(BM_InventoryHomeOldestReceiptsFromTwoYears)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (const auto found = g_ms.find("whatIf"); found != g_ms.end())
        std::printf("\nwhat-if over %d products: %.2f ms a run (goal under %.0f ms): %s; its basis read once in %.0f ms\n",
                    kProducts, found->second, kWhatIfGoalMs, found->second < kWhatIfGoalMs ? "met" : "NOT MET",
                    g_ms["basis"]);
    if (const auto found = g_ms.find("oldest"); found != g_ms.end())
        std::printf("oldest receipts from %d movements: %.0f ms on the first open (goal under %.0f ms): %s; "
                    "%.0f ms on a later open; %.0f ms when the whole window is read\n",
                    kMovements, found->second, kOldestGoalMs, found->second < kOldestGoalMs ? "met" : "NOT MET",
                    g_ms["reopen"], g_ms["whole"]);
    benchmark::Shutdown();
    return 0;
}
