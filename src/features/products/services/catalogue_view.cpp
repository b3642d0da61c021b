/*
 * Turns a shop's product list into rows, counts and sentences for display. Building a
 * CatalogueIndex does the heavy work once: it drops the built-in products, counts the rest and
 * lower-cases the searched texts, so a later search just scans and sorts. A search answers with
 * positions, which fit only the list of the index that gave them. The free functions depend on
 * nothing but their arguments.
 */
#include "features/products/services/catalogue_view.h"

#include "features/products/model/system_products.h"
#include "features/settings/model/category.h"

#include <algorithm>
#include <cmath>

namespace brelvo {

bool isShopPrivate(const Product& product)
{
    return !product.sites && !product.type;
}

CatalogueIndex::CatalogueIndex(const QList<Product>& products, const QList<Category>& categories)
{
    // The names go in before the product loop, because categoryName() reads them there for the
    // search entries.
    for (const Category& category : categories)
        m_categoryNames.insert(category.id, category.name);
    m_catalogue.reserve(products.size());
    m_entries.reserve(products.size());
    for (const Product& product : products) {
        // Skipped before both appends, so m_catalogue[i] and m_entries[i] stay the same product;
        // visible() reads the two by one position.
        if (SystemProducts::isSystemProduct(product.id))
            continue;
        m_catalogue.append(product);
        m_entries.push_back({product.name.toLower(), product.barcode.value_or(QString()).toLower(),
                             categoryName(product.categoryId).value_or(QString()).toLower()});
        if (!product.price)
            ++m_counts.noPrice;
        // An empty id counts as no category, as in visible()'s filter. An id the shop does not
        // know counts as having one, though its searchable name is empty.
        if (!product.categoryId || product.categoryId->isEmpty())
            ++m_counts.noCategory;
        if (product.visibleToCustomer)
            ++m_counts.listed;
        else
            ++m_counts.notListed;
    }
}

std::optional<QString> CatalogueIndex::categoryName(const std::optional<QString>& categoryId) const
{
    if (!categoryId)
        return std::nullopt;
    const auto found = m_categoryNames.constFind(*categoryId);
    return found == m_categoryNames.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

QList<int> CatalogueIndex::visible(const QString& query, CatalogueFilter filter, CatalogueSort sort,
                                   const std::optional<QSet<QString>>& scanMatch) const
{
    const QString q = query.trimmed().toLower();
    const auto passesFilter = [filter](const Product& product) {
        switch (filter) {
        case CatalogueFilter::all:
            return true;
        case CatalogueFilter::noPrice:
            return !product.price.has_value();
        case CatalogueFilter::noCategory:
            return !product.categoryId || product.categoryId->isEmpty();
        case CatalogueFilter::listed:
            return product.visibleToCustomer;
        case CatalogueFilter::notListed:
            return !product.visibleToCustomer;
        }
        return true;
    };
    QList<int> shown;
    shown.reserve(m_catalogue.size());
    for (int i = 0; i < m_catalogue.size(); ++i) {
        const Product& product = m_catalogue[i];
        // An empty set is still a scan match and shows nothing; no set at all leaves the filter
        // and the search in charge.
        if (scanMatch) {
            if (scanMatch->contains(product.id))
                shown.append(i);
            continue;
        }
        if (!passesFilter(product))
            continue;
        const Entry& entry = m_entries[size_t(i)];
        if (q.isEmpty() || entry.name.contains(q) || entry.barcode.contains(q) || entry.category.contains(q))
            shown.append(i);
    }
    switch (sort) {
    case CatalogueSort::name:
        // Stable, so products with equal names keep the list's order. The comparison goes by
        // character code, not by language: "é" comes after "z".
        std::stable_sort(shown.begin(), shown.end(),
                         [this](int a, int b) { return m_entries[size_t(a)].name < m_entries[size_t(b)].name; });
        break;
    case CatalogueSort::price:
        std::stable_sort(shown.begin(), shown.end(), [this](int a, int b) {
            // A missing price sorts as -1, ahead of a product priced 0.
            return m_catalogue[a].price.value_or(-1) < m_catalogue[b].price.value_or(-1);
        });
        break;
    case CatalogueSort::recent:
        std::stable_sort(shown.begin(), shown.end(), [this](int a, int b) {
            // Compared as text in descending order; a product without an edit mark counts as empty
            // text and goes last.
            return m_catalogue[a].lastEdit.value_or(QString()) > m_catalogue[b].lastEdit.value_or(QString());
        });
        break;
    }
    return shown;
}

QString daysOfCover(double onHand, std::optional<double> vel7)
{
    const double daily = vel7.value_or(0) / 7;
    // Written as a negation so that a NaN rate ends here too, along with zero and negative sales.
    if (!(daily > 0))
        return QStringLiteral("—");
    // 24 on hand with 14 sold gives 2 a day and "12d"; 300 on hand would be 150 days and shows
    // "90d". Negative stock counts as 0.
    const double days = std::min(std::max(onHand, 0.0) / daily, 90.0);
    return QString::number(qint64(std::round(days))) + QLatin1Char('d');
}

QString bulkReport(int done, int total, const QString& verb)
{
    if (done == total)
        return QString::number(done) + QLatin1Char(' ') + verb;
    return QStringLiteral("%1 of %2 %3 -- try again").arg(done).arg(total).arg(verb);
}

QString listingReport(int done, int asked, int withSizes)
{
    QString text = bulkReport(done, asked, QStringLiteral("listed"));
    // With 2 of 2 listed and 1 left out: "2 listed · 1 with sizes stays off the online menu".
    if (withSizes > 0)
        text += QStringLiteral(" · %1 with sizes %2 off the online menu")
                    .arg(withSizes)
                    .arg(withSizes == 1 ? QStringLiteral("stays") : QStringLiteral("stay"));
    return text;
}

QString shareReport(int shared, int asked)
{
    if (shared < asked)
        return QStringLiteral("Shared %1 of %2. Try again to finish the rest.").arg(shared).arg(asked);
    return QStringLiteral("Shared %1").arg(shared);
}

QString sharedProductsBannerText(int privateCount)
{
    return QStringLiteral("This business shares every product -- %1 from this shop %2 shared yet.")
        .arg(privateCount)
        .arg(privateCount == 1 ? QStringLiteral("isn't") : QStringLiteral("aren't"));
}

}  // namespace brelvo
