#pragma once

// What a campaign's discount controls show for the draft: the kind and its sign, the scope with
// its own list, the last day's words, a chip per site category (ticked where chosen) and a chip per
// chosen product; and what the product picker lists for a search.

#include "features/online/model/offer_draft.h"
#include "features/online/model/web_order.h"
#include "features/products/model/product.h"
#include "features/settings/model/category.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <algorithm>

namespace brelvo {

// A product as the offer editor offers it: shown online, under its display name.
struct OfferProductChoice {
    QString id;
    QString name;

    bool operator==(const OfferProductChoice&) const = default;
};

// The site's products shown online, under their display names, sorted by their own names ignoring case.
inline QList<OfferProductChoice> offerProductChoices(const QList<Product>& products)
{
    // In the order of the products' own names, whatever name each shows online.
    QList<const Product*> offered;
    for (const Product& product : products)
        if (product.visibleToCustomer)
            offered.append(&product);
    std::stable_sort(offered.begin(), offered.end(), [](const Product* a, const Product* b) {
        return a->name.compare(b->name, Qt::CaseInsensitive) < 0;
    });
    QList<OfferProductChoice> choices;
    for (const Product* product : offered)
        choices.append({product->id, webDisplayName(*product)});
    return choices;
}

// The products whose name holds the search, ignoring case and the blanks around it; all for none.
inline QList<OfferProductChoice> offerPickerRows(const QList<OfferProductChoice>& products, const QString& search)
{
    const QString wanted = search.trimmed();
    QList<OfferProductChoice> rows;
    for (const OfferProductChoice& product : products)
        if (wanted.isEmpty() || product.name.contains(wanted, Qt::CaseInsensitive))
            rows.append(product);
    return rows;
}

struct OfferChipLook {
    QString id;
    QString name;
    bool chosen = false;

    bool operator==(const OfferChipLook&) const = default;
};

struct OfferFieldsView {
    bool percent = true;  // "% off", else "$ off"
    bool showsCategories = false;
    bool showsProducts = false;
    QString lastDayText;
    bool showsClearLastDay = false;
    QList<OfferChipLook> categories;  // the site's, in its order
    QList<OfferChipLook> products;    // the chosen ones still offered, in the offered order

    bool operator==(const OfferFieldsView&) const = default;

    static OfferFieldsView of(const OfferDraft& draft, const QList<Category>& categories,
                              const QList<OfferProductChoice>& products)
    {
        OfferFieldsView view;
        view.percent = draft.kind == OfferKind::percent;
        view.showsCategories = draft.scope == OfferScope::categories;
        view.showsProducts = draft.scope == OfferScope::products;
        view.lastDayText = draft.lastDay ? QStringLiteral("Stops working after ")
                                               + QLocale::c().toString(*draft.lastDay, QStringLiteral("ddd d MMM"))
                                         : QStringLiteral("No end date");
        view.showsClearLastDay = draft.lastDay.has_value();
        for (const Category& category : categories)
            view.categories.append({category.id, category.name, draft.categoryIds.contains(category.id)});
        for (const OfferProductChoice& product : products)
            if (draft.productIds.contains(product.id))
                view.products.append({product.id, product.name, true});
        return view;
    }
};

}  // namespace brelvo
