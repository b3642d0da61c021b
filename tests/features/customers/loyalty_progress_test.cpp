/*
 * Checks how a loyalty card's progress is drawn: first the look worked out from stamps, threshold
 * and enrolment, then the widget's own sizing and accessible name. The look is a plain value that
 * can be compared without painting.
 */
#include "features/customers/ui/loyalty/loyalty_progress_indicator.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

struct ProgressCase {
    const char* name;
    int stamps;
    int threshold;
    bool enrolled;
    // Fields a case leaves out must equal their defaults, so extra markers or pips also fail.
    LoyaltyProgressLook expected;
};

class LoyaltyProgressLooks : public testing::TestWithParam<ProgressCase> {};

TEST_P(LoyaltyProgressLooks, PipsForShortCardsABarForLongOnesAndTheMarkers)
{
    const ProgressCase& c = GetParam();
    EXPECT_EQ(LoyaltyProgressLook::of(c.stamps, c.threshold, c.enrolled), c.expected);
}

// Up to 12 stamps are drawn as pips, from 13 on as a bar. The gift card appears once the threshold
// is met, the star at exactly one short. Filled pips stay between 0 and the pip count, while the
// label keeps the true numbers, such as 12/10 or -2/5.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoyaltyProgressLooks,
    testing::Values(
        ProgressCase{"twelve_pips", 3, 12, true, {.pips = true, .pipCount = 12, .filledPips = 3, .countLabel = "3/12"}},
        ProgressCase{"thirteen_is_a_bar", 13, 13, true,
                     {.barFraction = 1, .countLabel = "13/13", .countWarns = true, .marker = PosIcon::giftCard}},
        ProgressCase{"over_full", 12, 10, true,
                     {.pips = true, .pipCount = 10, .filledPips = 10, .countLabel = "12/10", .countWarns = true,
                      .marker = PosIcon::giftCard}},
        ProgressCase{"one_to_go", 9, 10, true,
                     {.pips = true, .pipCount = 10, .filledPips = 9, .countLabel = "9/10", .marker = PosIcon::star}},
        ProgressCase{"one_to_go_of_one", 0, 1, true,
                     {.pips = true, .pipCount = 1, .filledPips = 0, .countLabel = "0/1", .marker = PosIcon::star}},
        ProgressCase{"no_threshold", 3, 0, true, {.countLabel = "3/0"}},
        ProgressCase{"negative", -2, 20, true, {.countLabel = "-2/20"}},
        ProgressCase{"negative_pips", -2, 5, true, {.pips = true, .pipCount = 5, .countLabel = "-2/5"}},
        ProgressCase{"opted_out", 9, 10, false, {.optedOut = true}}),
    [](const testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

TEST(LoyaltyProgressIndicatorWidget, PipsWrapWhenTheWidthRunsOut)
{
    LoyaltyProgressIndicator indicator(7, 12, true);
    const int wide = indicator.heightForWidth(400);
    // Just above the minimum width, so twelve pips cannot share one row.
    const int narrow = indicator.heightForWidth(indicator.minimumSizeHint().width() + 30);
    EXPECT_GT(narrow, wide);
    indicator.resize(400, wide);
    // Grabbing renders the widget, which runs its painting code without a window.
    EXPECT_FALSE(indicator.grab().isNull());
    LoyaltyProgressIndicator out(7, 12, false);
    EXPECT_FALSE(out.hasHeightForWidth());
    EXPECT_EQ(out.accessibleName(), "Not enrolled");
}

}  // namespace
