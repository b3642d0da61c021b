// A shop's product list at 5,000 products: decoding the stored copy (goal under 100 ms), merging
// 5,000 own with 5,000 shared rows in memory (under 100 ms) and the name search over an already
// decoded list (under 5 ms).

#include "core/storage/document_database.h"
#include "features/products/data/product_merge.h"
#include "features/products/data/products_local_repository.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

using namespace brelvo;

namespace {

constexpr int kProducts = 5000;

Product benchProduct(int i, bool shared)
{
    Product product;
    product.id = QStringLiteral("%1-%2").arg(shared ? "shared" : "own").arg(i);
    product.name = QStringLiteral("Product %1 %2").arg(i).arg(i % 3 ? "latte" : "scone");
    product.categoryId = QStringLiteral("cat-%1").arg(i % 40);
    product.price = 4.5 + i % 7;
    product.description = QStringLiteral("A description long enough to look like a real one");
    product.imageKeys = {QStringLiteral("photos/%1.jpg").arg(i)};
    product.consumes = {Consumption{.stockItemId = QStringLiteral("milk"), .qtyBase = 200, .yieldPct = 100}};
    if (shared)
        product.sites = QMap<QString, ProductSiteEntry>{{"me", ProductSiteEntry{.price = 5.0, .categoryId = "cat-1"}},
                                                        {"them", ProductSiteEntry{.price = 6.0}}};
    return product;
}

QList<Product> benchList(bool shared)
{
    QList<Product> products;
    for (int i = 0; i < kProducts; ++i)
        products.append(benchProduct(i, shared));
    return products;
}

}  // namespace

static void BM_FetchProducts(benchmark::State& state)
{
    QTemporaryDir dir;
    auto db = DocumentDatabase::open(QDir(dir.path()).filePath("products.db"));
    ProductsLocalRepository repository(*db);
    repository.write("me", benchList(false));
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(repository.fetchProducts("me")).size());
}
BENCHMARK(BM_FetchProducts)->Unit(benchmark::kMillisecond);

static void BM_MergeForSite(benchmark::State& state)
{
    const QList<Product> own = benchList(false);
    const QList<Product> shared = benchList(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(mergeForSite("me", own, shared).size());
}
BENCHMARK(BM_MergeForSite)->Unit(benchmark::kMillisecond);

static void BM_NameSearch(benchmark::State& state)
{
    const QList<Product> products = benchList(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(filterProducts(products, std::nullopt, QStringLiteral("Latte")).size());
}
BENCHMARK(BM_NameSearch)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
