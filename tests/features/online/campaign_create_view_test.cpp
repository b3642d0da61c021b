/*
 * Runs five sets of choices for a new campaign through CampaignCreateView::of and checks which
 * fields, words and save label come out. Each table row carries its own choices and expectations,
 * so rows share nothing but the start date. Turning the offer on swaps the tag wording for code
 * wording and hides the tag prefix.
 */
#include "features/online/services/campaign_create_view.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

TEST(CampaignCreateView, EachMixOfChoicesShowsItsFieldsWordsAndSave)
{
    const QDate friday(2026, 3, 6);
    const struct {
        const char* what;
        CampaignCreateChoices choices;
        bool offer;
        bool destination;
        QString tagLabel;
        QString tagHelpStart;
        bool alreadyOut;
        QString save;
    } cases[] = {
        {"a plain link", {.start = friday}, false, true, "Tag", "On the link.", true, "Save and get the code"},
        {"a link already out", {.alreadyOut = true, .start = friday}, false, true, "Tag", "On the link.", true,
         "Save campaign"},
        {"an offer with a link", {.withOffer = true, .start = friday}, true, true, "Code", "What customers type", false,
         "Save and get the code"},
        {"an offer without a link", {.withOffer = true, .noLink = true, .start = friday}, true, false, "Code",
         "What customers type", false, "Save campaign"},
        {"from a tag seen out there", {.seededTag = true, .start = friday}, false, true, "Tag", "Already on a link",
         false, "Save and get the code"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const CampaignCreateView view = CampaignCreateView::of(item.choices);
        EXPECT_EQ(view.showsOfferFields, item.offer);
        // Follows the offer alone, not the noLink choice: in the row without a link the
        // destination goes, yet the box that brings it back must stay.
        EXPECT_EQ(view.showsNoLink, item.offer);
        EXPECT_EQ(view.showsDestination, item.destination);
        EXPECT_EQ(view.tagLabel, item.tagLabel);
        EXPECT_EQ(view.showsTagPrefix, !item.offer);
        EXPECT_TRUE(view.tagHelp.startsWith(item.tagHelpStart)) << view.tagHelp.toStdString();
        EXPECT_EQ(view.showsAlreadyOut, item.alreadyOut);
        EXPECT_EQ(view.saveLabel, item.save);
        // The same for each row, since they all start on 6 March 2026, a Friday.
        EXPECT_EQ(view.startText, "Starts Fri 6 Mar");
    }
}

}  // namespace
}  // namespace brelvo
