/*
 * Makes one shop's product list from its own rows and the rows shared across the account, and
 * narrows such a list for a search. The merge folds every shared row to the shop's view, drops
 * those the shop does not carry or has itself, and sorts the result. Nothing is kept between
 * calls.
 */
#include "features/products/data/product_merge.h"

#include <QSet>

#include <algorithm>

namespace brelvo {

std::optional<Product> foldForSite(const QString& siteId, const Product& shared)
{
    if (!shared.sites)
        return std::nullopt;
    const auto entry = shared.sites->constFind(siteId);
    if (entry == shared.sites->constEnd())
        return std::nullopt;
    // Starts from the shared row, so whatever is not set below, such as the name, stays common to
    // all shops. The listing fields are taken even when empty: an entry without a category leaves
    // the product without one.
    Product folded = shared;
    folded.price = entry->price;
    folded.categoryId = entry->categoryId;
    folded.sortWeb = entry->sortWeb;
    folded.visibleToCustomer = entry->visibleToCustomer;
    folded.webImgKeys = entry->webImgKeys;
    // Unlike the fields above, an unset recipe falls back to the shared one.
    if (entry->consumes)
        folded.consumes = *entry->consumes;
    return folded;
}

// Stable, so rows of one category keep their order, with the shop's own before the shared ones in
// a merge.
void sortByCategory(QList<Product>& products)
{
    // Texts compare by code units, as QString's operator< does.
    std::stable_sort(products.begin(), products.end(), [](const Product& a, const Product& b) {
        return a.categoryId.value_or(QString()) < b.categoryId.value_or(QString());
    });
}

QList<Product> mergeForSite(const QString& siteId, const QList<Product>& own, const QList<Product>& shared,
                            const std::function<void(const QString&)>& onBoth)
{
    QList<Product> merged = own;
    merged.reserve(own.size() + shared.size());
    QSet<QString> ownIds;
    ownIds.reserve(own.size());
    for (const Product& product : own)
        ownIds.insert(product.id);
    for (const Product& row : shared) {
        std::optional<Product> folded = foldForSite(siteId, row);
        if (!folded)
            continue;
        // With own rows A and shared rows A and B, both carried, `onBoth` hears A and the list
        // holds the own A and the shared B.
        if (ownIds.contains(folded->id)) {
            if (onBoth)
                onBoth(folded->id);
            continue;
        }
        merged.append(std::move(*folded));
    }
    sortByCategory(merged);
    return merged;
}

QList<Product> filterProducts(const QList<Product>& products, const std::optional<QStringList>& categories,
                              const std::optional<QString>& query)
{
    const bool byQuery = query && !query->trimmed().isEmpty();
    const bool byCategory = categories && !categories->isEmpty();
    if (!byQuery && !byCategory)
        return products;
    const QString needle = byQuery ? query->toLower() : QString();
    QList<Product> kept;
    for (const Product& product : products) {
        // A product without a category counts as the empty text, so it stays when `categories`
        // contains that. When both filters apply, a product must pass both.
        if (byCategory && !categories->contains(product.categoryId.value_or(QString())))
            continue;
        if (byQuery && !product.name.toLower().contains(needle))
            continue;
        kept.append(product);
    }
    return kept;
}

}  // namespace brelvo
