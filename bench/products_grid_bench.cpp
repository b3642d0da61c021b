// The till's product grid over 5,000 products: rebuilding the grid's model and layout after a
// search keystroke (goal under 8 ms), the same for the whole catalogue sorted and grouped, and
// scrolling the grid by a page, which builds the tiles coming into view (within a 16 ms frame),
// and laying the page out at a new width.

#include "bench/widget_bench_main.h"
#include "core/storage/document_database.h"
#include "features/pos/model/products_grid_model.h"
#include "features/pos/ui/products_grid.h"
#include "features/products/data/product_merge.h"
#include "features/settings/data/local_settings_repository.h"

#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace brelvo;

namespace {

constexpr int kProducts = 5000;
constexpr int kCategories = 40;

QList<Category> benchCategories()
{
    QList<Category> categories;
    for (int i = 0; i < kCategories; ++i) {
        Category category;
        category.id = QStringLiteral("cat-%1").arg(i);
        category.name = QStringLiteral("Category %1").arg(i);
        if (i % 3)
            category.sort = kCategories - i;
        categories.push_back(category);
    }
    return categories;
}

QList<Product> benchProducts()
{
    QList<Product> products;
    for (int i = 0; i < kProducts; ++i) {
        Product product;
        product.id = QStringLiteral("p-%1").arg(i);
        product.name = QStringLiteral("%1 product %2").arg(i % 3 ? "Latte" : "Scone").arg((i * 7919) % kProducts);
        product.categoryId = QStringLiteral("cat-%1").arg(i % (kCategories + 2));   // some unknown
        product.price = 4.5 + i % 7;
        products.push_back(product);
    }
    return products;
}

// A search keystroke: the results are filtered again and the grid's model and layout rebuilt.
void gridAfterKeystroke(benchmark::State& state, const QString& query, bool grouped)
{
    const QList<Product> products = benchProducts();
    const QList<Category> categories = benchCategories();
    for (auto _ : state) {
        QList<Product> found = filterProducts(products, std::nullopt, query);
        const ProductsGridModel model = ProductsGridModel::build(
            std::move(found), categories,
            {.searching = !query.isEmpty(), .groupByCategory = grouped, .favouriteIds = QSet<QString>{}});
        benchmark::DoNotOptimize(ProductsGridLayout::of(model, 1000, 120, 68).rows.size());
    }
}

}  // namespace

static void BM_GridAfterSearchKeystroke(benchmark::State& state)
{
    gridAfterKeystroke(state, QStringLiteral("la"), false);
}
BENCHMARK(BM_GridAfterSearchKeystroke)->Unit(benchmark::kMillisecond);

static void BM_GridWholeCatalogueSorted(benchmark::State& state)
{
    gridAfterKeystroke(state, QString(), false);
}
BENCHMARK(BM_GridWholeCatalogueSorted)->Unit(benchmark::kMillisecond);

static void BM_GridWholeCatalogueGrouped(benchmark::State& state)
{
    gridAfterKeystroke(state, QString(), true);
}
BENCHMARK(BM_GridWholeCatalogueGrouped)->Unit(benchmark::kMillisecond);

static void BM_GridScrollOnePage(benchmark::State& state)
{
    QTemporaryDir dir;
    auto database = DocumentDatabase::open(QDir(dir.path()).filePath("local.db"));
    ProviderContainer container{{localSettingsRepositoryProvider.overrideWithValue(
        std::make_shared<LocalSettingsRepository>(*database))}};
    ProductsGridView view({&container, {}, {}, ProductsGridSizes{}});
    view.resize(1000, 640);
    view.setModel(ProductsGridModel::build(benchProducts(), benchCategories(), {.favouriteIds = QSet<QString>{}}));
    view.show();
    QScrollBar* bar = view.verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        view.viewport()->repaint();
    }
    state.counters["tiles"] = double(view.tiles().size());
}
BENCHMARK(BM_GridScrollOnePage)->Unit(benchmark::kMillisecond);

// Turning the till or opening the cart beside the grid: the page in view laid out at the other
// width, its tiles kept.
static void BM_GridNewWidth(benchmark::State& state)
{
    QTemporaryDir dir;
    auto database = DocumentDatabase::open(QDir(dir.path()).filePath("local.db"));
    ProviderContainer container{
        {localSettingsRepositoryProvider.overrideWithValue(std::make_shared<LocalSettingsRepository>(*database))}};
    ProductsGridView view({&container, {}, {}, ProductsGridSizes{}});
    view.resize(1000, 640);
    view.setModel(ProductsGridModel::build(benchProducts(), benchCategories(), {.favouriteIds = QSet<QString>{}}));
    view.show();
    bool wide = true;
    for (auto _ : state) {
        wide = !wide;
        view.resize(wide ? 1000 : 760, 640);
        view.viewport()->repaint();
    }
    state.counters["tiles"] = double(view.tiles().size());
}
BENCHMARK(BM_GridNewWidth)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return brelvo::bench::runWidgetBenchmarks(argc, argv);
}
