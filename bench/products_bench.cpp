// A shop's product list at 5,000 products: decoding the stored copy (goal under 100 ms, and at
// most 1.5x Qt's parse of the same products' JSON), merging 5,000 own with 5,000 shared rows in
// memory (under 100 ms) and the name search over an already decoded list (under 5 ms). One
// product edit in the device store at 5,000 and 50,000 products: at most 3x one durable row
// write into the same file.

#include "bench_ratios.h"
#include "core/storage/document_database.h"
#include "features/products/data/product_merge.h"
#include "features/products/data/products_local_repository.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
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

QList<Product> benchList(bool shared, int count = kProducts)
{
    QList<Product> products;
    for (int i = 0; i < count; ++i)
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

// The reference of the decode: Qt's parse of the same products' JSON as one text.
static void BM_QtParseOfTheSameJson(benchmark::State& state)
{
    QJsonArray items;
    for (const Product& product : benchList(false))
        items.append(product.toJson());
    const QByteArray text = QJsonDocument(items).toJson(QJsonDocument::Compact);
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(text).array().size());
}
BENCHMARK(BM_QtParseOfTheSameJson)->Unit(benchmark::kMillisecond);

// One shop's list of `range(0)` products in a store of its own, with a row store beside it.
struct EditStore {
    explicit EditStore(int products)
    {
        repository.write("me", benchList(false, products));
    }
    QTemporaryDir dir;
    std::unique_ptr<DocumentDatabase> db = DocumentDatabase::open(QDir(dir.path()).filePath("products.db"));
    ProductsLocalRepository repository{*db};
};

static void BM_ProductEdit(benchmark::State& state)
{
    EditStore store(int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        Product edited = benchProduct(i % int(state.range(0)), false);
        edited.price = 3.0 + i++ % 11;
        QCoro::waitFor(store.repository.updateProduct("me", std::move(edited)));
    }
}
BENCHMARK(BM_ProductEdit)->ArgName("products")->Arg(5000)->Arg(50000)->Iterations(300)->Unit(benchmark::kMillisecond);

// The reference of the edit: one durable write of a product's row into the same file.
static void BM_DurableRowWrite(benchmark::State& state)
{
    EditStore store(int(state.range(0)));
    const StringStore rows{QStringLiteral("bench_rows")};
    int i = 0;
    for (auto _ : state) {
        Product edited = benchProduct(i % int(state.range(0)), false);
        edited.price = 3.0 + i++ % 11;
        store.db->put(rows, edited.id, QJsonObject{{"place", i}, {"product", edited.toJson()}});
    }
}
BENCHMARK(BM_DurableRowWrite)->ArgName("products")->Arg(5000)->Arg(50000)->Iterations(300)->Unit(benchmark::kMillisecond);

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
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.printAtMost("decode of 5,000 products vs Qt's parse of their JSON", "BM_FetchProducts",
                         "BM_QtParseOfTheSameJson", 1.5);
    reporter.printAtMost("one product edit at 5,000 vs one durable row write", "BM_ProductEdit/products:5000/",
                         "BM_DurableRowWrite/products:5000/", 3);
    reporter.printAtMost("one product edit at 50,000 vs one durable row write", "BM_ProductEdit/products:50000/",
                         "BM_DurableRowWrite/products:50000/", 3);
    bench::RatioReporter::printLoad();
    benchmark::Shutdown();
    return 0;
}
