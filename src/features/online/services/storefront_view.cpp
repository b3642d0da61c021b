/*
 * Flattens a stored profile into what the form needs: a layout index and a list of named texts.
 * The address names and the address members are two lists matched by position, so they have to
 * change together.
 */
#include "features/online/services/storefront_view.h"

namespace brelvo {

const QList<StorefrontLayout>& storefrontLayouts()
{
    static const QList<StorefrontLayout> layouts{
        {"Automatic (recommended)", "Chooses the best layout for your catalogue size and photos", std::nullopt},
        {"Single page", "Everything on one scrolling page. Best for menus.", QStringLiteral("single")},
        {"Photo grid", "Browse by category with large photos. Best for shops.", QStringLiteral("grid")},
        {"Compact list", "Browse by category, text-led. Best for large catalogues without photos.",
         QStringLiteral("list")},
    };
    return layouts;
}

const QStringList& storefrontAddressFields()
{
    static const QStringList names{QStringLiteral("line1"), QStringLiteral("line2"),    QStringLiteral("suburb"),
                                   QStringLiteral("city"),  QStringLiteral("postcode"), QStringLiteral("country")};
    return names;
}

StorefrontView StorefrontView::of(const PubProfile& profile)
{
    StorefrontView view{.logoKey = profile.logoKey, .heroKey = profile.heroKey, .listed = profile.listed};
    // The comparison is between optionals, so a profile without a layout matches the first entry
    // and gives 0, while "grid" gives 2. A name that matches no entry leaves the default of -1.
    for (int i = 0; i < storefrontLayouts().size(); ++i)
        if (storefrontLayouts()[i].stored == profile.layout)
            view.layout = i;
    const auto field = [&view](const QString& name, const std::optional<QString>& value) {
        view.fields.append({name, value.value_or(QString())});
    };
    field(QStringLiteral("tagline"), profile.tagline);
    field(QStringLiteral("blurb"), profile.blurb);
    field(QStringLiteral("phone"), profile.phone);
    field(QStringLiteral("hours"), profile.hours);
    const Address address = profile.addr.value_or(Address());
    // Same order and length as `storefrontAddressFields`: the loop below takes its bounds from the
    // names, so a name added without a member here would read past this array.
    const std::optional<QString> Address::*parts[] = {&Address::line1, &Address::line2,    &Address::suburb,
                                                      &Address::city,  &Address::postcode, &Address::country};
    for (int i = 0; i < storefrontAddressFields().size(); ++i)
        field(storefrontAddressFields()[i], address.*parts[i]);
    return view;
}

}  // namespace brelvo
