/*
 * Sorts lists by an optional position and then by name, working on by-value copies so the caller's
 * list is left alone. Both ordering functions go through one template and differ only in the key
 * and name they hand it.
 */
#include "features/online/model/web_order.h"

#include <algorithm>
#include <optional>

namespace brelvo {

namespace {

// Absent keys last, then smaller keys first; equal or both absent: by `name`.
template <typename T, typename Key, typename Name>
void sortByKeyThenName(QList<T>& items, Key key, Name name)
{
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
        const auto ka = key(a);
        const auto kb = key(b);
        // Having a position outranks its number: positions 5, none, 2 come out as 2, 5, none.
        if (ka.has_value() != kb.has_value())
            return ka.has_value();
        if (ka && *ka != *kb)
            return *ka < *kb;
        return QString::compare(name(a), name(b), Qt::CaseSensitive) < 0;
    });
}

}  // namespace

QString webDisplayName(const Product& product)
{
    // A web name made only of blanks trims to empty and so counts as none.
    const QString web = product.webName.value_or(QString()).trimmed();
    return web.isEmpty() ? product.name : web;
}

QList<Category> webOrderedCategories(QList<Category> categories)
{
    sortByKeyThenName(
        categories, [](const Category& c) { return c.sortWeb ? c.sortWeb : c.sort; },
        [](const Category& c) { return c.name; });
    return categories;
}

QList<Product> webOrderedProducts(QList<Product> products)
{
    sortByKeyThenName(
        products, [](const Product& p) { return p.sortWeb; }, [](const Product& p) { return webDisplayName(p); });
    return products;
}

}  // namespace brelvo
