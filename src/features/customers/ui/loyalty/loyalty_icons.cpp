/*
 * Holds the table that ties stored icon keys to glyphs, with two lookups over it: a strict one
 * that may find nothing and one that falls back to the loyalty glyph.
 */
#include "features/customers/ui/loyalty/loyalty_icons.h"

namespace brelvo {

const QList<std::pair<QString, PosIcon>>& loyaltyIconSet()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<std::pair<QString, PosIcon>> set{
        {QStringLiteral("loyalty"), PosIcon::loyalty},
        {QStringLiteral("coffee"), PosIcon::coffee},
        {QStringLiteral("local_cafe"), PosIcon::localCafe},
        {QStringLiteral("local_bar"), PosIcon::localBar},
        {QStringLiteral("bakery_dining"), PosIcon::bakeryDining},
        {QStringLiteral("lunch_dining"), PosIcon::lunchDining},
        {QStringLiteral("restaurant"), PosIcon::restaurant},
        {QStringLiteral("local_pizza"), PosIcon::localPizza},
        {QStringLiteral("icecream"), PosIcon::icecream},
        {QStringLiteral("cake"), PosIcon::cake},
        {QStringLiteral("local_grocery_store"), PosIcon::localGroceryStore},
        {QStringLiteral("shopping_bag"), PosIcon::shoppingBag},
        {QStringLiteral("eco"), PosIcon::eco},
        {QStringLiteral("redeem"), PosIcon::redeem},
        {QStringLiteral("card_giftcard"), PosIcon::giftCard},
        {QStringLiteral("star"), PosIcon::star},
    };
    return set;
}

// Searches from the front and matches the key exactly, case included: "coffee" finds its glyph,
// "Coffee" finds none.
std::optional<PosIcon> loyaltyIconData(const std::optional<QString>& key)
{
    if (!key)
        return std::nullopt;
    for (const auto& [name, icon] : loyaltyIconSet())
        if (name == *key)
            return icon;
    return std::nullopt;
}

PosIcon loyaltyIconOrDefault(const std::optional<QString>& key)
{
    return loyaltyIconData(key).value_or(PosIcon::loyalty);
}

}  // namespace brelvo
