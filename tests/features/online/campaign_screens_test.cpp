/*
 * Drives the campaign list, the single campaign and the new-campaign form as real widgets over a
 * container whose providers are overridden with fixed data. The fixture holds a fake clock, a site
 * and a campaign list; the overrides read the last two when they run, so a test can change the
 * list, invalidate its provider and wait for the screen to follow. Loading is asynchronous, so
 * tests wait for a loaded card or figure before they check loaded data. The last test renders the
 * three screens in two themes and two widths for screenshots.
 */
#include "fake_clock.h"
#include "run_task.h"
#include "screen_check.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/theme_controller.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/online/data/campaign_providers.h"
#include "features/online/data/online_activity_repository.h"
#include "features/online/services/online_activity_view.h"
#include "features/online/ui/campaign_create_screen.h"
#include "features/online/ui/campaign_screen.h"
#include "features/online/ui/campaigns_screen.h"
#include "features/online/ui/offer/campaign_offer_fields.h"
#include "features/online/ui/online_tap_card.h"
#include "features/products/data/products_cached_repository.h"
#include "features/settings/services/pub_profile_provider.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// One zone for the clock and the expected day words. Noon on 16 December here is 23:00 on the 15th
// in UTC, so another zone could shift the dates.
const QTimeZone kCampaignZone("Pacific/Auckland");

// Finds a dialog that a screen opened by itself and gave no handle to. Hidden dialogs are skipped,
// so a null result means none of that type is open. With several open, the first in Qt's unordered
// widget list wins.
template <typename T>
T* visibleDialog()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Tests pick entries by position, so the order matters: 0 has a running percent offer, 1 has a
// paused amount offer and no link, 2 is archived and has no offer.
QList<Campaign> seededCampaignList()
{
    return {
        Campaign{.tag = "flyer-dec", .name = "December flyer", .channel = CampaignChannel::flyer,
                 .start = QDate(2026, 12, 1), .cost = 100,
                 .offer = CampaignOffer{.value = 10, .maxUses = 50}, .offerUses = 12},
        Campaign{.tag = "radio", .name = "Radio spot", .channel = CampaignChannel::other, .start = QDate(2026, 11, 20),
                 .hasLink = false, .offer = CampaignOffer{.kind = OfferKind::amount, .value = 5, .on = false}},
        Campaign{.tag = "spring", .name = "Spring post", .channel = CampaignChannel::social, .start = QDate(2026, 9, 1),
                 .archived = true},
    };
}

// Each source lands in a different place on the list: flyer-dec matches an active campaign, spring
// an archived one, summer-flyer no campaign at all, and the last has no tag. There is deliberately
// no source for radio, whose card then has no numbers.
OnlineActivity seededMonth()
{
    OnlineActivity activity;
    activity.sources = {
        SourceSummary{.tag = "flyer-dec", .visits = 40, .addedToCart = 12, .openedCheckout = 6, .orders = 3,
                      .orderValue = 96, .counterSales = 1, .counterValue = 20, .discount = 11.6},
        SourceSummary{.tag = "spring", .visits = 2},
        SourceSummary{.tag = "summer-flyer", .visits = 1, .orders = 0},
        SourceSummary{.visits = 25, .orders = 4, .orderValue = 120},
    };
    // The total repeats the flyer-dec source instead of adding up all four, so it holds 40 visits
    // and not 68.
    activity.total = activity.sources[0];
    // Newest day first, from 16 back to 12 December. The first number falls from 8 to 4, and the
    // odd steps carry one order worth 32.
    for (int i = 0; i < 5; ++i)
        activity.days.append(DaySummary{QDate(2026, 12, 16).addDays(-i), 8 - i, i % 2, i % 2 ? 32.0 : 0.0});
    return activity;
}

// Builds the container once per test with every provider the screens need, so no test depends on
// stored data.
class CampaignScreens : public testing::Test {
protected:
    CampaignScreens()
    {
        site.id = "A";
        site.enabledFeatures.append(SiteFeature::selfOrder);
        site.categories = {Category{.id = "c1", .name = "Coffee"}};
        // The clock is a member of the fixture, so the shared pointer gets a deleter that does
        // nothing; the default one would try to delete a member. The site and campaign lambdas
        // capture this and read the members on each run, not at construction.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            currentSiteIdProvider.overrideWithValue(std::optional<QString>("A")),
            // Copies: QCoro's co_return of a named lvalue moves from it, which would empty the fixture.
            currentSiteProvider.overrideWith([this](Ref&) -> QCoro::Task<std::optional<Site>> { co_return Site(site); }),
            campaignsProvider.overrideWith([this](Ref&) -> QCoro::Task<QList<Campaign>> { co_return QList<Campaign>(campaigns); }),
            onlineActivityProvider.overrideWith(
                [](Ref&, const int&) -> QCoro::Task<OnlineActivity> { co_return seededMonth(); }),
            campaignActivityProvider.overrideWith(
                [](Ref&, const CampaignActivityKey&) -> QCoro::Task<OnlineActivity> { co_return seededMonth(); }),
            productsListFutureProvider.overrideWith([](Ref&) -> QCoro::Task<QList<Product>> { co_return {}; }),
            pubProfileFutureProvider.overrideWith([](Ref&) -> QCoro::Task<std::optional<PubProfile>> {
                PubProfile profile;
                profile.slug = QStringLiteral("cafe-nord");
                // Moving from this local does no harm, as each run builds a new profile.
                co_return profile;
            }),
        });
        clock.setTimeZone(kCampaignZone);
        window.resize(1280, 900);
    }
    // Puts a screen into the shared window and returns it with its own type. No layout sizes it,
    // so it takes the window's size at this moment: resize the window first. An earlier screen
    // stays a child of the window unless the caller deletes it.
    template <typename S>
    S& show(S* screen)
    {
        window.show();
        screen->resize(window.size());
        // A child added to a window that is already visible stays hidden until it is shown itself.
        screen->show();
        // Only the latest screen is remembered, which the screenshot test uses to delete it before
        // the next one.
        shown = screen;
        return *screen;
    }

    // Member order matters, because destruction runs backwards: the window goes first with its
    // screens, then the container they refer to, and last the campaigns, site and clock that the
    // overrides point at.
    test::FakeClock clock{QDateTime(QDate(2026, 12, 16), QTime(12, 0), kCampaignZone)};
    Site site;
    QList<Campaign> campaigns = seededCampaignList();
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    QWidget* shown = nullptr;
};

// Plain functions, so no fixture is needed. Counter sales and discount appear only when there are
// some, while visits, orders and value are written even at zero.
TEST(CampaignWords, NumbersAndOfferPartsOfARow)
{
    EXPECT_EQ(sourceNumbers(std::nullopt), "No visits yet");
    EXPECT_EQ(sourceNumbers(SourceSummary{.visits = 1}), "1 visit · 0 orders · $0.00");
    EXPECT_EQ(sourceNumbers(SourceSummary{.visits = 3, .orders = 1, .orderValue = 1234.5, .counterSales = 2, .discount = 4}),
              "3 visits · 1 order · $1,234.50 · 2 at the counter · $4.00 off");
    // The words bring their own leading separator, and a campaign without an offer gives empty
    // text, so a caller can append the result without checking.
    EXPECT_EQ(campaignOfferWords(seededCampaignList()[1]), " · $5 off with RADIO (paused)");
    EXPECT_EQ(campaignOfferWords(seededCampaignList()[2]), "");
}

TEST_F(CampaignScreens, TheListSplitsActiveArchivedUnsavedAndUntagged)
{
    CampaignsScreen& list = show(new CampaignsScreen(*container, {}, &window));
    // The untagged card needs the activity to be loaded, so it is the sign that the cards' numbers
    // can be checked.
    ASSERT_TRUE(test::waitUntil([&] { return list.cards("untagged").size() == 1; }));
    ASSERT_EQ(list.cards("campaign").size(), 2);
    EXPECT_EQ(list.cards("campaign")[0]->subtitle()->text(),
              "40 visits · 3 orders · $96.00 · 1 at the counter · $11.60 off\nSince 1 Dec · 10% off with FLYER-DEC");
    // No source carries the radio tag, which gives the same words as sourceNumbers with no value.
    EXPECT_EQ(list.cards("campaign")[1]->subtitle()->text(), "No visits yet\nSince 20 Nov · $5 off with RADIO (paused)");
    ASSERT_EQ(list.cards("archived").size(), 1);
    // The archived campaign's tag is no unsaved source.
    ASSERT_EQ(list.cards("unsaved").size(), 1);
    EXPECT_EQ(list.cards("unsaved")[0]->title()->text(), "summer-flyer");
    EXPECT_TRUE(list.newButton()->isVisible());

    campaigns = {seededCampaignList()[2]};   // every campaign archived
    // Makes the override run again and pick up the changed member; changing the list alone would
    // not reach the screen.
    container->invalidate(campaignsProvider);
    // Waits for both halves, since the old list also has exactly one archived card.
    ASSERT_TRUE(test::waitUntil([&] { return list.cards("campaign").isEmpty() && list.cards("archived").size() == 1; }));
    // Archived campaigns still count as campaigns, so the empty state stays away and the button
    // for a new one remains.
    EXPECT_EQ(list.emptyState(), nullptr);
    EXPECT_TRUE(list.newButton()->isVisible());

    campaigns = {};
    container->invalidate(campaignsProvider);
    // The activity still holds four sources here, so the empty state depends on the campaigns and
    // not on the visits.
    ASSERT_TRUE(test::waitUntil([&] { return list.emptyState() != nullptr; }));
    EXPECT_FALSE(list.newButton()->isVisible());
}

TEST_F(CampaignScreens, TheCampaignShowsItsMoneyAndRefusesACostThatIsNoAmount)
{
    CampaignScreen& screen = show(new CampaignScreen(*container, "flyer-dec", {}, &window));
    ASSERT_TRUE(test::waitUntil([&] { return !screen.figure("Visits").isEmpty(); }));
    EXPECT_EQ(screen.appBar()->title(), "December flyer");
    EXPECT_EQ(screen.figure("At the counter: 1 sale"), "$20.00");
    // Web orders and till sales together: 96 + 20 = 116.
    EXPECT_EQ(screen.figure("Brought in"), "$116.00");
    EXPECT_EQ(screen.figure("Cost per order"), "$25.00");   // 100 over 3 web orders and 1 till sale
    EXPECT_EQ(screen.dayRows()->item(0, 0)->text(), "Wed 16 Dec");

    screen.editButton()->click();
    CampaignEditDialog* dialog = nullptr;
    // The condition also stores the dialog, so the assertion guards every later use of the
    // pointer.
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = visibleDialog<CampaignEditDialog>()) != nullptr; }));
    EXPECT_EQ(dialog->costField()->text(), "100.00");
    dialog->costField()->setText("abc");
    dialog->saveButton()->click();
    // A refused cost keeps the dialog open with its message, so the typed text is not lost.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->message()->text(), "The cost should be an amount, like 120.");
    dialog->reject();
    ASSERT_TRUE(test::waitUntil([] { return visibleDialog<CampaignEditDialog>() == nullptr; }));
    // Neither the refused save nor closing the dialog may touch the campaign's cost.
    EXPECT_EQ(screen.campaign()->cost, 100);

    CampaignScreen& missing = show(new CampaignScreen(*container, "nope", {}, &window));
    ASSERT_TRUE(test::waitUntil([&] { return missing.shownState() == "missing"; }));
    EXPECT_EQ(missing.notice()->text(), "No campaign with that tag.");

    CampaignScreen& codeOnly = show(new CampaignScreen(*container, "radio", {}, &window));
    // The activity override ignores its key, so radio gets the same figures as flyer-dec and this
    // wait works for it too.
    ASSERT_TRUE(test::waitUntil([&] { return !codeOnly.figure("Visits").isEmpty(); }));
    EXPECT_EQ(codeOnly.view()->findChild<QLabel*>("campaign-line")->text(), "Something else · since Fri 20 Nov 2026");
    // A campaign with hasLink off shows the no-link widget in place of the code card, so one must
    // exist and the other must not.
    EXPECT_NE(codeOnly.view()->findChild<QWidget*>("campaign-no-link"), nullptr);
    EXPECT_EQ(codeOnly.view()->findChild<QWidget*>("campaign-code-card"), nullptr);
}

TEST_F(CampaignScreens, TheNewCampaignFollowsTheNameAndChecksBeforeItSaves)
{
    CampaignCreateScreen& form = show(new CampaignCreateScreen(*container, {}, {}, &window));
    // Asks whether the part is hidden within the form, whatever the state of the window around it.
    EXPECT_FALSE(form.filling()->isVisibleTo(&form));
    form.channelCard(CampaignChannel::flyer)->click();
    ASSERT_TRUE(form.filling()->isVisibleTo(&form));
    // The suggestion joins the chosen channel with today's date from the fake clock.
    EXPECT_EQ(form.nameField()->placeholderText(), "Flyer, 16 Dec");
    form.nameField()->setText("Summer Flyer 2025!");
    EXPECT_EQ(form.tagField()->text(), "summer-flyer-2025");
    form.tagField()->setText("sf25");
    // setText does not emit textEdited, which Qt keeps for edits by the user. Emitting it by hand
    // marks the tag as typed, and from then on a new name must leave it alone.
    emit form.tagField()->textEdited("sf25");
    form.nameField()->setText("Summer flyer");
    EXPECT_EQ(form.tagField()->text(), "sf25");
    EXPECT_EQ(form.startButton()->text(), "Starts Wed 16 Dec");
    // The check for a tag already in use needs the campaign list, so it has to be loaded before
    // the first save.
    ASSERT_TRUE(test::waitUntil([&] { return container->read(campaignsProvider).hasValue(); }));

    struct Refusal {
        QString tag, cost, message;
    };
    // Each row leaves the form as it is apart from tag and cost, and save must stop with exactly
    // its message. The 41 letters are all allowed characters, so that row fails on length; "-x"
    // fails on its leading dash; "-4" is a number but below zero.
    for (const Refusal& row : std::vector<Refusal>{
             {"new", "", "That tag is used by the app. Pick another."},
             {"spring", "", "Another campaign already uses that tag."},   // archived, still taken
             {QString(41, 'a'), "", "The tag can only have lowercase letters, numbers and dashes."},
             {"-x", "", "The tag can only have lowercase letters, numbers and dashes."},
             {"sf25", "abc", "The cost should be an amount, like 120."},
             {"sf25", "-4", "The cost should be an amount, like 120."},
         }) {
        SCOPED_TRACE(row.tag.toStdString());
        form.tagField()->setText(row.tag);
        form.costField()->setText(row.cost);
        // Runs the save to its end, so the error text belongs to this row and not to the one
        // before.
        test::runTask(form.save());
        EXPECT_EQ(form.error()->text(), row.message);
    }

    // The offer comes first, because the no-link box is only shown with an offer.
    form.offerSwitch()->click();
    form.noLinkBox()->click();
    EXPECT_FALSE(form.destinationBox()->isVisibleTo(&form));
    EXPECT_EQ(form.saveButton()->text(), "Save campaign");
    EXPECT_EQ(form.tagLabel()->text(), "Code");
    form.costField()->clear();
    form.tagField()->setText("FRIDAY10");
    test::runTask(form.save());
    // Nothing has filled in the offer's value, and the empty cost draws no complaint of its own.
    EXPECT_EQ(form.error()->text(), "Say how much off, like 10 for 10%.");

    // Starting from a tag already seen in visits, the name is made from it by turning dashes into
    // spaces. The tag is locked, as changing it would cut the new campaign off from links in use,
    // and the already-out box has nothing left to ask.
    CampaignCreateScreen& seeded = show(new CampaignCreateScreen(*container, CampaignDraftSeed{"back-to-school"}, {}, &window));
    EXPECT_EQ(seeded.channel(), CampaignChannel::other);
    EXPECT_EQ(seeded.nameField()->text(), "back to school");
    EXPECT_TRUE(seeded.tagField()->isReadOnly());
    EXPECT_EQ(seeded.tagHelp()->text(), "Already on a link out there, so it stays.");
    EXPECT_FALSE(seeded.alreadyOutBox()->isVisibleTo(&seeded));
}

TEST_F(CampaignScreens, ScreenshotsInPaperAndDuskWideAndNarrow)
{
    // Creates the folder with any parents before the first picture.
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    // Two presets, two widths and three screens make twelve pictures, with names like
    // online_campaign_paper_1280.
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            // Runs after the theme is installed, so the canvas colour comes from the current
            // preset.
            test::paintCanvas(window, PosTokensContext::of(&window).canvas);
            window.resize(width, 900);

            // Removes the previous screen so that it cannot lie under the next one. On the first
            // pass the pointer is null, which delete accepts; deleting a child also takes it off
            // the window's list, so it is not freed twice.
            delete shown;
            CampaignScreen& one = show(new CampaignScreen(*container, "flyer-dec", {}, &window));
            // Without the wait the picture could catch the screen before its figures arrive.
            ASSERT_TRUE(test::waitUntil([&] { return !one.figure("Visits").isEmpty(); }));
            EXPECT_EQ(one.appBar()->title(), "December flyer");
            EXPECT_EQ(one.figure("Visits"), "40");
            test::expectScreenshot(window, QStringLiteral("online_campaign_%1_%2").arg(preset).arg(width));

            delete shown;
            CampaignsScreen& list = show(new CampaignsScreen(*container, {}, &window));
            ASSERT_TRUE(test::waitUntil([&] { return list.cards("untagged").size() == 1; }));
            EXPECT_EQ(list.appBar()->title(), "Campaigns");
            EXPECT_EQ(list.cards("campaign")[0]->title()->text(), "December flyer");
            test::expectScreenshot(window, QStringLiteral("online_campaigns_%1_%2").arg(preset).arg(width));

            delete shown;
            CampaignCreateScreen& form = show(new CampaignCreateScreen(*container, {}, {}, &window));
            form.channelCard(CampaignChannel::flyer)->click();
            form.offerSwitch()->click();
            form.nameField()->setText("Summer Flyer 2025!");
            EXPECT_EQ(form.appBar()->title(), "New campaign");
            EXPECT_EQ(form.tagField()->text(), "summer-flyer-2025");
            test::expectScreenshot(window, QStringLiteral("online_campaign_new_%1_%2").arg(preset).arg(width));
        }
    }
}

}  // namespace
}  // namespace brelvo
