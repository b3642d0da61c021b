#pragma once

// What the catalogue screen shows of a shop's products, as pure functions of the list: the
// catalogue (no built-in products), the chip counts, the search, filter and sort, and the
// sentences of its bulk actions and banner.

#include "features/products/model/product.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace brelvo {

struct Category;

enum class CatalogueFilter { all, noPrice, noCategory, listed, notListed };
enum class CatalogueSort { name, price, recent };

struct CatalogueCounts {
    int noPrice = 0;
    int noCategory = 0;
    int listed = 0;
    int notListed = 0;

    bool operator==(const CatalogueCounts&) const = default;
};

// No per-shop entries and no special kind: the products a share would move to the account.
bool isShopPrivate(const Product& product);

// The catalogue of a shop's list, searchable at each keystroke: built once per list and set of
// categories, with the texts the search reads already lower-cased.
class CatalogueIndex {
public:
    CatalogueIndex() = default;
    CatalogueIndex(const QList<Product>& products, const QList<Category>& categories);

    // The products of the list that are no built-in product, in the list's order.
    const QList<Product>& catalogue() const { return m_catalogue; }
    const CatalogueCounts& counts() const { return m_counts; }
    // The category's name, none when the shop has no category of that id.
    std::optional<QString> categoryName(const std::optional<QString>& categoryId) const;

    // Positions in `catalogue()` of the products that pass, in the chosen order. With a scan
    // match only the matched ids pass, whatever the filter and the search.
    QList<int> visible(const QString& query, CatalogueFilter filter, CatalogueSort sort,
                       const std::optional<QSet<QString>>& scanMatch = std::nullopt) const;

private:
    struct Entry {
        QString name;      // lower-cased
        QString barcode;   // lower-cased, empty when none
        QString category;  // lower-cased name of its category, empty when none
    };

    QList<Product> m_catalogue;
    std::vector<Entry> m_entries;
    QHash<QString, QString> m_categoryNames;
    CatalogueCounts m_counts;
};

// "12d": days the stock lasts at the last week's sales, at most 90; an em dash without sales.
QString daysOfCover(double onHand, std::optional<double> vel7);

// "3 deleted", or "2 of 3 deleted -- try again" when the action stopped early.
QString bulkReport(int done, int total, const QString& verb);
// The listing's report, the products with sizes named apart since they are never listed.
QString listingReport(int done, int asked, int withSizes);
// "Shared 3", or "Shared 1 of 3. Try again to finish the rest.".
QString shareReport(int shared, int asked);
// "This business shares every product -- 3 from this shop aren't shared yet."
QString sharedProductsBannerText(int privateCount);

}  // namespace brelvo
