/*
 * Checks how an asynchronous read becomes what a campaign screen shows: a body or state, a notice,
 * and lists of label and figure pairs. The tests build loading, data and error values by hand and
 * pass them straight to the static of() functions, so no table or window takes part. The two tests
 * with case arrays loop over them under SCOPED_TRACE, so a failure names its case. The last test
 * covers the key that a campaign's activity is read under, whose start depends on the time zone
 * passed in.
 */
#include "features/online/services/campaign_view.h"

#include "exceptions/app_exception.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace brelvo {
namespace {

// Has neither a cost nor an offer, so a test adds just what its case is about. The tag must stay
// equal to the literal passed to CampaignScreenView::of and to the one expected in the activity
// key.
Campaign flyer()
{
    return Campaign{.tag = "flyer-dec", .name = "December flyer", .start = QDate(2026, 12, 1)};
}

TEST(CampaignScreenView, EachReadOfTheCampaignsShowsItsBody)
{
    using Body = CampaignScreenView::Body;
    // The wanted campaign is second, so a view that simply took the first entry would show the
    // wrong name.
    const QList<Campaign> listed{Campaign{.tag = "radio"}, flyer()};
    const struct {
        const char* what;
        AsyncValue<QList<Campaign>> read;
        Body body;
        QString notice;
    } cases[] = {
        {"not read yet", AsyncValue<QList<Campaign>>::loading(), Body::loading, ""},
        {"read", AsyncValue<QList<Campaign>>::data(listed), Body::shown, ""},
        {"the tag is not listed", AsyncValue<QList<Campaign>>::data({Campaign{.tag = "radio"}}), Body::missing,
         "No campaign with that tag."},
        {"a refusal follows the lead with its own sentence",
         AsyncValue<QList<Campaign>>::error(std::make_exception_ptr(AppException("Sign in again."))), Body::failed,
         "Could not load: Sign in again."},
        {"offline",
         AsyncValue<QList<Campaign>>::error(std::make_exception_ptr(std::runtime_error("Connection refused"))),
         Body::failed, "Could not load: Connection refused"},
        {"any other failure follows the lead with its text",
         AsyncValue<QList<Campaign>>::error(std::make_exception_ptr(std::runtime_error("ValidationException: sk"))),
         Body::failed, "Could not load: ValidationException: sk"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const CampaignScreenView view = CampaignScreenView::of(item.read, "flyer-dec");
        EXPECT_EQ(view.body, item.body);
        EXPECT_EQ(view.notice, item.notice);
        EXPECT_EQ(view.campaign.has_value(), item.body == Body::shown);
        // An EXPECT lets the test run on after a failure, so this guard is what prevents reading
        // through an empty optional.
        if (view.campaign)
            EXPECT_EQ(view.campaign->name, "December flyer");
    }
}

TEST(CampaignResultsView, TheFiguresFollowWhatTheCampaignHas)
{
    using Figures = CampaignResultsView::Figures;
    // Figures are compared as an ordered list, so the order of these labels is checked along with
    // their text.
    const Figures funnel{
        {"Visits", "40"}, {"Added to cart", "9"}, {"Opened checkout", "5"}, {"Orders", "3"}, {"Order value", "$60.00"}};
    const SourceSummary online{.visits = 40, .addedToCart = 9, .openedCheckout = 5, .orders = 3, .orderValue = 60};
    // The counter adds one sale worth 15 to the online orders worth 60, so Brought in becomes 60 +
    // 15 = $75.00. The discount of 2.5 is listed by itself and not subtracted.
    SourceSummary counter = online;
    counter.counterSales = 1;
    counter.counterValue = 15;
    counter.discount = 2.5;
    // A cost of 90 over the 3 orders gives $30.00 per order. The unsold copy has the same cost but
    // no orders, where a division would have no answer, so a dash is expected.
    Campaign costed = flyer();
    costed.cost = 90;
    Campaign codeOnly = flyer();
    codeOnly.hasLink = false;
    // The offer's value of 10 appears nowhere in the expected figures; Discount given comes from
    // the total.
    codeOnly.offer = CampaignOffer{.value = 10};
    Campaign unsold = costed;
    const struct {
        const char* what;
        Campaign campaign;
        SourceSummary total;
        QList<std::pair<QString, Figures>> sections;
    } cases[] = {
        {"a link without cost or offer", flyer(), online, {{"Since it started", funnel}}},
        {"a cost brings the money figures",
         costed,
         online,
         {{"Since it started", funnel},
          {"Money", {{"Brought in", "$60.00"}, {"What it cost", "$90.00"}, {"Cost per order", "$30.00"}}}}},
        {"nothing sold yet costs nothing per order",
         unsold,
         SourceSummary{},
         {{"Since it started",
           {{"Visits", "0"},
            {"Added to cart", "0"},
            {"Opened checkout", "0"},
            {"Orders", "0"},
            {"Order value", "$0.00"}}},
          {"Money", {{"Brought in", "$0.00"}, {"What it cost", "$90.00"}, {"Cost per order", "-"}}}}},
        {"a code only always shows the counter, and a sale is one",
         codeOnly,
         counter,
         {{"Since it started", funnel + Figures{{"At the counter: 1 sale", "$15.00"}}},
          {"Money", {{"Brought in", "$75.00"}, {"Discount given", "$2.50"}}}}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        // The same single day goes into each case, so the days must not vary with cost, link or
        // offer. The 41.5 is expected as money with two decimals, and the date without its year.
        const CampaignResultsView view =
            CampaignResultsView::of(item.campaign,
                                    AsyncValue<OnlineActivity>::data(
                                        OnlineActivity{.total = item.total,
                                                       .days = {DaySummary{QDate(2026, 12, 4), 7, 2, 41.5}}}));
        EXPECT_EQ(view.state, CampaignResultsView::State::shown);
        EXPECT_EQ(view.sections, item.sections);
        EXPECT_EQ(view.days, (QList<QStringList>{{"Fri 4 Dec", "7", "2", "$41.50"}}));
    }
}

TEST(CampaignResultsView, AReadNotInOrFailedShowsNoFigures)
{
    // The whole view is compared with a default-constructed one, so the defaults of
    // CampaignResultsView must go on meaning a read still loading.
    EXPECT_EQ(CampaignResultsView::of(flyer(), AsyncValue<OnlineActivity>::loading()), CampaignResultsView{});
    const CampaignResultsView failed =
        CampaignResultsView::of(flyer(), AsyncValue<OnlineActivity>::error(
                                             std::make_exception_ptr(std::runtime_error("ThrottlingException"))));
    EXPECT_EQ(failed.state, CampaignResultsView::State::failed);
    EXPECT_EQ(failed.failure, "Could not load visits: ThrottlingException");
    EXPECT_TRUE(failed.sections.isEmpty());
}

TEST(CampaignResultsView, ACodedCampaignReadsItsOwnTagFromItsStartDay)
{
    // The start is midnight in this zone, not in UTC. Auckland is 13 hours ahead in December, so 1
    // December begins at 11:00 UTC on 30 November.
    const QTimeZone zone("Pacific/Auckland");
    Campaign untagged = flyer();
    // Without a code the key keeps the same start but carries no tag.
    untagged.hasCode = false;
    EXPECT_EQ(campaignActivityKeyOf(flyer(), zone),
              (CampaignActivityKey{QDateTime(QDate(2026, 12, 1), QTime(0, 0), zone), QStringLiteral("flyer-dec")}));
    EXPECT_EQ(campaignActivityKeyOf(untagged, zone),
              (CampaignActivityKey{QDateTime(QDate(2026, 12, 1), QTime(0, 0), zone), std::nullopt}));
}

}  // namespace
}  // namespace brelvo
