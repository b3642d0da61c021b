#pragma once

// What the till's product grid shows, as data: which products in which order, their category
// runs, and where each row lies for a given width. The view builds widgets only for the rows
// that the viewport crosses.

#include "features/products/model/product.h"
#include "features/settings/model/category.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace brelvo {

// By category rank (its `sort`, else its position in the site's list; an unknown or missing
// category after all of them), then by name in lower case.
QList<Product> sortProducts(QList<Product> products, const QList<Category>& categories);

// Consecutive products of one category (or of none known). Indexes are into the sorted list;
// `category` into the site's categories, -1 for none.
struct ProductRun {
    int category = -1;
    int begin = 0;
    int end = 0;

    bool operator==(const ProductRun&) const = default;
};
QList<ProductRun> runsOf(const QList<Product>& sorted, const QList<Category>& categories);

struct ProductsGridOptions {
    bool favouritesView = false;
    bool searching = false;          // the search text is not empty
    bool groupByCategory = false;
    // Shown in the favourites strip; none while they load.
    std::optional<QSet<QString>> favouriteIds = std::nullopt;
};

class ProductsGridModel {
public:
    ProductsGridModel() = default;
    // The favourites view keeps the given order; otherwise favourites leave the list (unless a
    // search runs) and the rest is sorted.
    static ProductsGridModel build(QList<Product> products, QList<Category> categories,
                                   const ProductsGridOptions& options);

    const QList<Product>& products() const { return m_products; }
    const QList<Category>& categories() const { return m_categories; }
    bool grouped() const { return m_grouped; }
    // Grouped: one run per category run; plain: one run of everything.
    const QList<ProductRun>& runs() const { return m_runs; }
    // The site's category of that product, or none.
    const Category* categoryOf(int product) const;

private:
    QList<Product> m_products;
    QList<Category> m_categories;
    QList<int> m_categoryOf;
    QList<ProductRun> m_runs;
    bool m_grouped = false;
};

// One laid-out row: a category header, or up to `columns` cells of one run. The last cell of the
// grid is the "Add New" cell, in the last row (a row of its own when grouped).
struct ProductsGridRow {
    enum class Kind { header, cells };
    Kind kind = Kind::cells;
    double top = 0;
    double height = 0;
    int run = -1;          // header: its run
    bool firstHeader = false;
    int begin = 0;         // cells: product indexes [begin, end)
    int end = 0;
    bool addNew = false;   // the row ends with the "Add New" cell
};

struct ProductsGridLayout {
    static constexpr double kLeft = 10;
    static constexpr double kRight = 4 + 12;
    static constexpr double kGap = 8;
    static constexpr double kCellPadding = 4;
    static constexpr double kFirstHeaderHeight = 2 + 20 + 6;
    static constexpr double kHeaderHeight = 1 + 12 + 20 + 6;

    int columns = 1;
    double cellWidth = 0;
    double cellHeight = 0;
    double height = 0;
    QList<ProductsGridRow> rows;

    // Columns: as many tiles plus gaps as fit, at least one; cells stretch to fill the width
    // and keep the tile's proportion.
    static ProductsGridLayout of(const ProductsGridModel& model, double width, double tileWidth, double tileHeight);

    // The rows that cross [top, bottom), as [first, last).
    std::pair<int, int> rowsIn(double top, double bottom) const;
    // The left edge of a cell's column.
    double cellLeft(int column) const { return kLeft + column * (cellWidth + kGap); }
};

}  // namespace brelvo
