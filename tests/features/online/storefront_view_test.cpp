/*
 * Checks that StorefrontView::of turns a stored profile into the text of ten form fields, a layout
 * position, the listed flag and the logo key. It is a plain conversion of values, so one table of
 * cases covers it without a screen or a store.
 */
#include "features/online/services/storefront_view.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using Fields = QList<std::pair<QString, QString>>;

TEST(StorefrontView, TheStoredProfileFillsEveryFieldAndPicksItsLayout)
{
    // Only some values are set; phone, line2, suburb, postcode and country are left out and must
    // come back as empty text.
    PubProfile filled;
    filled.tagline = "Fresh daily";
    filled.blurb = "Two lines\nof words";
    filled.hours = "Closed public holidays";
    filled.addr = Address{.line1 = "1 Quay St", .city = "Auckland"};
    filled.logoKey = "logo/1.png";
    filled.listed = true;
    filled.layout = "grid";
    PubProfile odd;
    odd.layout = "carousel";  // a layout of another name
    // The layout is a position among the choices: 0 when none is stored, 2 for "grid", and -1 for
    // an unknown name, so that no choice is selected instead of a wrong one.
    const struct {
        const char* what;
        PubProfile profile;
        int layout;
        Fields fields;
    } cases[] = {
        {"nothing stored", PubProfile{}, 0,
         Fields{{"tagline", ""},
                {"blurb", ""},
                {"phone", ""},
                {"hours", ""},
                {"line1", ""},
                {"line2", ""},
                {"suburb", ""},
                {"city", ""},
                {"postcode", ""},
                {"country", ""}}},
        {"a filled profile", filled, 2,
         Fields{{"tagline", "Fresh daily"},
                {"blurb", "Two lines\nof words"},
                {"phone", ""},
                {"hours", "Closed public holidays"},
                {"line1", "1 Quay St"},
                {"line2", ""},
                {"suburb", ""},
                {"city", "Auckland"},
                {"postcode", ""},
                {"country", ""}}},
        {"a layout this version does not know", odd, -1,
         Fields{{"tagline", ""},
                {"blurb", ""},
                {"phone", ""},
                {"hours", ""},
                {"line1", ""},
                {"line2", ""},
                {"suburb", ""},
                {"city", ""},
                {"postcode", ""},
                {"country", ""}}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const StorefrontView view = StorefrontView::of(item.profile);
        EXPECT_EQ(view.layout, item.layout);
        // Compares the whole list, so a field that is missing, renamed or out of order fails as
        // well as a wrong text.
        EXPECT_EQ(view.fields, item.fields);
        EXPECT_EQ(view.listed, item.profile.listed);
        EXPECT_EQ(view.logoKey, item.profile.logoKey);
    }
}

}  // namespace
}  // namespace brelvo
