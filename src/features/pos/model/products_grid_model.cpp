/*
 * Turns a site's products and categories into positioned rows for a scrolling grid.
 * ProductsGridModel::build filters and sorts the products and cuts them into runs by category;
 * ProductsGridLayout::of places those runs as header and cell rows; rowsIn then finds the rows a
 * viewport touches. Runs and rows hold half-open index ranges into the model's product list, so a
 * layout fits only the model it was made from.
 */
#include "features/pos/model/products_grid_model.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// A product without a category and one with an unknown id both get -1, and so can share a run.
int categoryIndex(const QHash<QString, int>& byId, const std::optional<QString>& id)
{
    if (!id)
        return -1;
    return byId.value(*id, -1);
}

// The first category with each id, as the site's list is searched front to back.
QHash<QString, int> firstCategoryById(const QList<Category>& categories)
{
    QHash<QString, int> byId;
    byId.reserve(categories.size());
    for (int i = 0; i < categories.size(); ++i)
        if (!byId.contains(categories[i].id))
            byId.insert(categories[i].id, i);
    return byId;
}

}  // namespace

// Orders by category rank and then by name, ignoring case. Small keys are sorted instead of the
// products, so each name is lowered and each rank looked up once, and each product is moved once
// at the end.
QList<Product> sortProducts(QList<Product> products, const QList<Category>& categories)
{
    QHash<QString, qint64> rankById;
    rankById.reserve(categories.size());
    for (int i = 0; i < categories.size(); ++i)
        if (!rankById.contains(categories[i].id))
            rankById.insert(categories[i].id, categories[i].sort.value_or(i));
    // Puts products of no known category behind the categories ranked by position: with three of
    // those, at ranks 0 to 2, the rest get 3.
    const qint64 unknown = categories.size();
    struct Keyed {
        qint64 rank;
        QString name;
        int at;
    };
    QList<Keyed> keys;
    keys.reserve(products.size());
    for (int i = 0; i < products.size(); ++i) {
        const std::optional<QString>& id = products[i].categoryId;
        keys.push_back({id ? rankById.value(*id, unknown) : unknown, products[i].name.toLower(), i});
    }
    // A stable sort keeps products of equal rank and name in their incoming order, so tiles don't
    // swap places between builds.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.name < b.name;
    });
    QList<Product> sorted;
    sorted.reserve(products.size());
    for (const Keyed& key : keys)
        sorted.push_back(std::move(products[key.at]));
    return sorted;
}

// Joins only neighbours, so the products must already be sorted. Category indexes 0, 0, 1 give the
// runs {0, 0, 2} and {1, 2, 3}. Categories with equal sort values can interleave by name and then
// appear in several runs.
QList<ProductRun> runsOf(const QList<Product>& sorted, const QList<Category>& categories)
{
    const QHash<QString, int> byId = firstCategoryById(categories);
    QList<ProductRun> runs;
    for (int i = 0; i < sorted.size(); ++i) {
        const int category = categoryIndex(byId, sorted[i].categoryId);
        if (!runs.isEmpty() && runs.back().category == category)
            runs.back().end = i + 1;
        else
            runs.push_back({category, i, i + 1});
    }
    return runs;
}

ProductsGridModel ProductsGridModel::build(QList<Product> products, QList<Category> categories,
                                           const ProductsGridOptions& options)
{
    ProductsGridModel model;
    // Favourites are dropped from the ordinary view only; a search must still find them.
    if (!options.favouritesView && !options.searching && options.favouriteIds && !options.favouriteIds->isEmpty())
        products.removeIf([&](const Product& product) { return options.favouriteIds->contains(product.id); });
    // The favourites view keeps the order in which the caller passed the products.
    if (!options.favouritesView)
        products = sortProducts(std::move(products), categories);
    model.m_grouped = options.groupByCategory && !options.favouritesView && !options.searching;
    const QHash<QString, int> byId = firstCategoryById(categories);
    model.m_categoryOf.reserve(products.size());
    // Must come after filtering and sorting, since entry i belongs to product i of the final list.
    for (const Product& product : products)
        model.m_categoryOf.push_back(categoryIndex(byId, product.categoryId));
    if (model.m_grouped)
        model.m_runs = runsOf(products, categories);
    else
        model.m_runs = {ProductRun{-1, 0, int(products.size())}};
    // Moved last, because the steps above still read both lists.
    model.m_products = std::move(products);
    model.m_categories = std::move(categories);
    return model;
}

// Null for an index out of range as well as for a product without a known category. The pointer
// leads into the model's own list, so it must not outlive the model.
const Category* ProductsGridModel::categoryOf(int product) const
{
    const int index = m_categoryOf.value(product, -1);
    return index < 0 ? nullptr : &m_categories[index];
}

ProductsGridLayout ProductsGridLayout::of(const ProductsGridModel& model, double width, double tileWidth,
                                          double tileHeight)
{
    ProductsGridLayout layout;
    const double available = std::max(0.0, width - kLeft - kRight);
    // At least one column, however narrow the view. With 500 available, tiles of 110 and a gap of,
    // say, 10, four columns fit, and each cell is then stretched to (500 - 30) / 4 = 117.5.
    layout.columns = std::max(1, int(std::floor(available / (tileWidth + kGap))));
    layout.cellWidth = std::max(0.0, (available - (layout.columns - 1) * kGap) / layout.columns);
    layout.cellHeight = tileHeight > 0 ? layout.cellWidth * tileHeight / tileWidth : 0;

    double y = 0;
    auto addCells = [&](int run, int begin, int end, bool addNew) {
        // The tile for a new product counts as one more cell after the products. Seven products in
        // three columns make eight cells, so the last row holds one product and that tile.
        const int cellCount = end - begin + (addNew ? 1 : 0);
        for (int first = 0; first < cellCount; first += layout.columns) {
            const int last = std::min(cellCount, first + layout.columns);
            ProductsGridRow row{.kind = ProductsGridRow::Kind::cells, .top = y, .height = layout.cellHeight, .run = run};
            row.begin = begin + first;
            // Clamped because the extra cell is no product. When the products fill their rows
            // exactly, the last row has an empty range and only the new tile.
            row.end = std::min(end, begin + last);
            row.addNew = addNew && last == cellCount;
            layout.rows.push_back(row);
            y += layout.cellHeight + kGap;
        }
    };
    const QList<ProductRun>& runs = model.runs();
    if (model.grouped()) {
        for (int r = 0; r < runs.size(); ++r) {
            const double height = r == 0 ? kFirstHeaderHeight : kHeaderHeight;
            layout.rows.push_back({.kind = ProductsGridRow::Kind::header, .top = y, .height = height, .run = r,
                                   .firstHeader = r == 0});
            y += height;
            addCells(r, runs[r].begin, runs[r].end, false);
        }
        // In the grouped view the new tile belongs to no category, so it gets its own row after
        // the last group, with run -1 and an empty product range.
        const int end = int(model.products().size());
        addCells(-1, end, end, true);
    } else {
        addCells(0, 0, int(model.products().size()), true);
    }
    // Each row of cells adds a gap below itself; the one after the last row is taken off again.
    layout.height = std::max(0.0, y - kGap);
    return layout;
}

// Binary search works because rows are stored from top to bottom without overlap. The result is
// half-open, and a row that merely touches either edge is left out. The second search starts at
// the first hit, so the range can be empty but never reversed.
std::pair<int, int> ProductsGridLayout::rowsIn(double top, double bottom) const
{
    const auto first = std::partition_point(rows.begin(), rows.end(),
                                            [top](const ProductsGridRow& row) { return row.top + row.height <= top; });
    const auto last = std::partition_point(first, rows.end(),
                                           [bottom](const ProductsGridRow& row) { return row.top < bottom; });
    return {int(first - rows.begin()), int(last - rows.begin())};
}

}  // namespace brelvo
