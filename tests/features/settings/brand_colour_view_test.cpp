/*
 * Runs the view that decides what the brand section shows through a table of profile states, with
 * and without a colour offered from the logo. The view is computed from those two inputs alone, so
 * no screen, container or network is needed. An offered colour never replaces the standing one: it
 * adds "use" and withholds "own" until it is settled.
 */
#include "features/settings/services/brand_colour_view.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

TEST(BrandColourView, TheStoredColourAndTheLogosOfferDecideWhatStands)
{
    using Read = AsyncValue<std::optional<PubProfile>>;
    PubProfile plain;
    plain.logoKey = "logo/1.png";
    PubProfile branded = plain;
    branded.accent = "FF2E7D32";
    // Has no logo key either, so its row expects no logo as well as no brand colour.
    PubProfile unreadable;
    unreadable.accent = "not a colour";
    const QColor offered(200, 80, 20);
    const struct {
        const char* what;
        Read read;
        std::optional<QColor> fromLogo;
        bool brand;
        QString label;
        bool hasLogo;
        bool use;
        bool own;
    } cases[] = {
        {"nothing read yet", Read::loading(), std::nullopt, false, "The look's own", false, false, false},
        {"no profile", Read::data(std::nullopt), std::nullopt, false, "The look's own", false, false, false},
        {"a logo, no colour of its own", Read::data(plain), std::nullopt, false, "The look's own", true, false, false},
        {"the logo's colour offered", Read::data(plain), offered, false, "The look's own", true, true, false},
        {"a colour of its own", Read::data(branded), std::nullopt, true, "Your colour", true, false, true},
        {"a colour of its own, read again", Read::loadingAgain(Read::data(branded), {}), std::nullopt, true,
         "Your colour", true, false, true},
        {"a colour of its own and one offered", Read::data(branded), offered, true, "Your colour", true, true, false},
        {"a stored colour that cannot be read", Read::data(unreadable), std::nullopt, false, "The look's own", false,
         false, false},
    };
    // The row for a repeated load expects the old colour to stay, so the section does not flicker
    // back to the look's own.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const BrandColourView view = BrandColourView::of(item.read, item.fromLogo);
        EXPECT_EQ(view.brand.has_value(), item.brand);
        EXPECT_EQ(view.brandLabel, item.label);
        EXPECT_EQ(view.fromLogo, item.fromLogo);
        EXPECT_EQ(view.hasLogo, item.hasLogo);
        EXPECT_EQ(view.offersUse, item.use);
        EXPECT_EQ(view.offersOwn, item.own);
    }
    // The stored text puts alpha first: FF, then 2E, 7D and 32 for red, green and blue.
    EXPECT_EQ(BrandColourView::of(Read::data(branded), std::nullopt).brand, QColor(0x2E, 0x7D, 0x32));
}

}  // namespace
}  // namespace brelvo
