// The catalogue screen at 5,000 products: a search and a sort applied to the whole catalogue
// (goal under 8 ms), and the same with the rows handed to the list's model, as each keystroke
// of the search does (goal under 16 ms, one frame).

#include "features/products/services/catalogue_view.h"
#include "features/products/ui/catalog/catalogue_rows.h"
#include "features/settings/model/category.h"
#include "utils/currency_formatter.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace brelvo;

namespace {

// Builds a made-up catalogue whose fields all follow from the product's number, so each run works
// on the same data, then times the index alone and the index feeding the list's model. Both
// benchmarks build the index before the timed loop, so only the queries count. The keystroke
// benchmark also prepares one row look per product beforehand, and the index's answers pick from
// those by position.
constexpr int kCatalogueProducts = 5000;

// Each category sits at the list position its id names, cat-12 at index 12; BM_CatalogueKeystroke
// relies on this to find a product's category.
QList<Category> benchCategories()
{
    QList<Category> categories;
    for (int i = 0; i < 40; ++i)
        categories.append(Category{.id = QStringLiteral("cat-%1").arg(i), .name = QStringLiteral("Category %1").arg(i)});
    return categories;
}

QList<Product> benchCatalogue()
{
    QList<Product> products;
    for (int i = 0; i < kCatalogueProducts; ++i) {
        Product product;
        product.id = QStringLiteral("p%1").arg(i);
        product.name = QStringLiteral("Product %1 %2").arg(i).arg(i % 3 ? "latte" : "scone");
        product.categoryId = QStringLiteral("cat-%1").arg(i % 40);
        // Product 0 and every eleventh after it have no price set, so the price sort meets gaps
        // too; product 12 gets 4.5 + 5 = 9.5.
        if (i % 11)
            product.price = 4.5 + i % 7;
        product.barcode = QStringLiteral("94%1").arg(i, 11, 10, QLatin1Char('0'));
        // The day runs from 01 to 28, zero-padded, so it is a valid date for every product.
        product.lastEdit = QStringLiteral("2026-12-%1T10:00:00+13:00#u1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        product.visibleToCustomer = i % 4 == 0;
        products.append(product);
    }
    return products;
}

}  // namespace

static void BM_CatalogueSearchAndSort(benchmark::State& state)
{
    const CatalogueIndex index(benchCatalogue(), benchCategories());
    for (auto _ : state)
        benchmark::DoNotOptimize(index.visible(QStringLiteral(" LATTE"), CatalogueFilter::all, CatalogueSort::price).size());
}
BENCHMARK(BM_CatalogueSearchAndSort)->Unit(benchmark::kMillisecond);

static void BM_CatalogueKeystroke(benchmark::State& state)
{
    const QList<Category> categories = benchCategories();
    const CatalogueIndex index(benchCatalogue(), categories);
    const CurrencyFormatter money;
    // Filled in the order of index.catalogue(), because the positions visible() returns are used
    // below to index this list.
    QList<CatalogueRowLook> looks;
    for (const Product& product : index.catalogue())
        looks.append(CatalogueRowLook::of(product, &categories[product.categoryId->mid(4).toInt()], money));
    CatalogueRowsModel model;
    // Taken in turn, so consecutive rounds never repeat a query.
    const QString queries[] = {QStringLiteral("l"), QStringLiteral("la"), QStringLiteral("")};
    int turn = 0;
    for (auto _ : state) {
        const QList<int> shown = index.visible(queries[turn++ % 3], CatalogueFilter::all, CatalogueSort::name);
        QList<CatalogueRowLook> rows;
        rows.reserve(shown.size());
        for (int i : shown)
            rows.append(looks[i]);
        model.setRecords(std::move(rows));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_CatalogueKeystroke)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
