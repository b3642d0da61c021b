// A list screen refreshed with one record changed: the new list is applied to the model and
// the shown view updates. The whole refresh has to fit one 16 ms frame.

#include "common_widgets/keyed_list_model.h"
#include "widget_bench_main.h"

#include <QApplication>
#include <QListView>

#include <benchmark/benchmark.h>

namespace {

struct Product {
    QString id;
    QString name;
    qint64 priceCents = 0;
    int stock = 0;
    bool operator==(const Product&) const = default;
};

class ProductModel : public brelvo::KeyedListModel<Product> {
public:
    ProductModel() : KeyedListModel([](const Product& p) { return p.id; }) {}
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const Product& p = record(index.row());
        return QStringLiteral("%1  $%2  (%3 left)").arg(p.name).arg(p.priceCents / 100.0, 0, 'f', 2).arg(p.stock);
    }
};

QList<Product> products(int n)
{
    QList<Product> list;
    list.reserve(n);
    for (int i = 0; i < n; ++i)
        list.append({QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Product %1").arg(i),
                     450 + i % 300, i % 40});
    return list;
}

constexpr int kRows = 5000;

// A shown list, scrolled to its middle with a row there selected.
struct ShownList {
    ProductModel model;
    QListView view;

    explicit ShownList(const QList<Product>& list)
    {
        model.setRecords(list);
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(480, 720);
        view.show();
        view.setCurrentIndex(model.index(kRows / 2 + 3));
        view.scrollTo(model.index(kRows / 2), QAbstractItemView::PositionAtCenter);
        QApplication::processEvents();
    }

    // The new list, the view's reaction to it and the next frame.
    void refresh(const QList<Product>& list)
    {
        model.setRecords(list);
        QApplication::processEvents();
        view.viewport()->repaint();
    }
};

// The model alone: compare, and announce the one changed row.
void BM_RefreshModel(benchmark::State& state)
{
    ProductModel model;
    QList<Product> list = products(kRows);
    model.setRecords(list);
    int tick = 0;
    for (auto _ : state) {
        list[kRows / 2].stock = ++tick;
        model.setRecords(list);
    }
}
BENCHMARK(BM_RefreshModel)->Unit(benchmark::kMillisecond);

// What the user waits for: the model, the view's reaction and the next painted frame.
void BM_RefreshShownList(benchmark::State& state)
{
    QList<Product> list = products(kRows);
    ShownList shown(list);
    int tick = 0;
    for (auto _ : state) {
        list[kRows / 2].stock = ++tick;
        shown.refresh(list);
    }
}
BENCHMARK(BM_RefreshShownList)->Unit(benchmark::kMillisecond);

// A refresh that also brings a new row near the top and drops another: inserts and removes
// shift every row below them.
void BM_RefreshWithInsertAndRemove(benchmark::State& state)
{
    const QList<Product> base = products(kRows);
    ShownList shown(base);
    QList<Product> changed = base;
    changed.insert(10, {QStringLiteral("NEW"), QStringLiteral("New product"), 500, 1});
    changed.removeAt(200);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        shown.refresh(flip ? changed : base);
    }
}
BENCHMARK(BM_RefreshWithInsertAndRemove)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return brelvo::bench::runWidgetBenchmarks(argc, argv);
}
