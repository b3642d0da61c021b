/*
 * Runs the campaign screens against a real table on DynamoDB Local and checks the stored items as
 * well as what the user sees. Each test builds a screen in a shared window, works its buttons and
 * fields, and waits until the screen, the router or the campaign list shows that the write is
 * through. Changes from another device are played by calling the repository or the table directly,
 * behind the back of the open screen. The fixture owns the router, the container and the current
 * screen, and takes them down in the order their dependencies need.
 */
#include "online_table.h"
#include "run_task.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/snack_bar.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "features/online/data/campaign_providers.h"
#include "features/online/data/campaigns_repository.h"
#include "features/online/data/online_activity_repository.h"
#include "features/online/services/online_activity_view.h"
#include "features/online/ui/campaign_create_screen.h"
#include "features/online/ui/campaign_screen.h"
#include "features/online/ui/offer/campaign_offer_fields.h"
#include "features/products/data/products_cached_repository.h"
#include "features/settings/services/pub_profile_provider.h"
#include "routing/app_route_table.h"
#include "routing/app_router_provider.h"
#include "utils/dynamo_attributes.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The campaign screens of site A writing to a table of their own on DynamoDB Local; the visits
// and the storefront profile are the test's own.
class CampaignScreensOnTheTable : public testing::Test {
protected:
    void SetUp() override
    {
        // Starts at the campaign list, so a test can tell whether a screen moved the route or left
        // it alone.
        router = std::make_unique<Router>(appRouteTable(), RedirectFunction{}, notFoundScreen, QStringLiteral("/online/campaigns"));
        Site site;
        site.id = "A";
        site.enabledFeatures.append(SiteFeature::selfOrder);
        // The site ID given here must match the "SITE#A" key that stored() reads. The router is
        // lent through a deleter that does nothing, as the fixture owns it and declares it ahead
        // of the container, so it outlives it.
        container = test::onlineTableContainer(
            clock, table, table.endpoint(),
            {currentSiteIdProvider.overrideWithValue(std::optional<QString>("A")),
             currentSiteProvider.overrideWith([site](Ref&) -> QCoro::Task<std::optional<Site>> { co_return Site(site); }),
             onlineActivityProvider.overrideWith(
                 [](Ref&, const int&) -> QCoro::Task<OnlineActivity> { co_return OnlineActivity(); }),
             campaignActivityProvider.overrideWith(
                 [](Ref&, const CampaignActivityKey&) -> QCoro::Task<OnlineActivity> { co_return OnlineActivity(); }),
             productsListFutureProvider.overrideWith([](Ref&) -> QCoro::Task<QList<Product>> { co_return {}; }),
             pubProfileFutureProvider.overrideWith(
                 [](Ref&) -> QCoro::Task<std::optional<PubProfile>> { co_return std::optional<PubProfile>(); }),
             appRouterProvider.overrideWithValue(std::shared_ptr<Router>(router.get(), [](Router*) {}))});
        window.resize(1280, 900);
        window.show();
    }
    void TearDown() override
    {
        // The screen goes first because it uses the container, then the list subscription, and the
        // container last.
        delete shown;
        listKept = {};
        container.reset();
    }

    template <typename S>
    S& show(S* screen)
    {
        // Deletes the screen shown before, so a reference returned by an earlier call must not be
        // used after the next one. The new screen must already have the window as its parent.
        delete shown;
        screen->resize(window.size());
        screen->show();
        shown = screen;
        return *screen;
    }
    QJsonObject stored(const QString& tag)
    {
        // A missing item comes back as an empty object, so tests can check for absence with
        // isEmpty() and for a missing attribute with contains().
        const std::optional<QJsonObject> item = table.item("SITE#A", "CAMPAIGN#" + tag);
        return item ? ddbToJson(*item) : QJsonObject();
    }
    bool listLoaded()
    {
        // The subscription is kept in the fixture so that the list stays listened to for the rest
        // of the test and not just for this wait.
        listKept = container->listen(campaignsProvider, [](const auto&) {});
        return test::waitUntil([&] { return container->read(campaignsProvider).hasValue(); });
    }
    QString snack(SnackBar::Tone* tone = nullptr)
    {
        // The text is empty when there is no bar or it is hidden. The tone is written whenever a
        // bar exists, so it should be read together with a matching text.
        auto* bar = window.findChild<SnackBar*>();
        if (bar && tone)
            *tone = bar->tone();
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    void chooseFromMenu(CampaignScreen& screen, const QString& action)
    {
        QAction* entry = screen.menuButton()->menu()->findChild<QAction*>(action);
        // A failed assertion here leaves this helper and not the calling test, which goes on to
        // its next line.
        ASSERT_NE(entry, nullptr);
        entry->trigger();
    }

    test::TestTable table;
    test::FakeClock clock;
    std::unique_ptr<Router> router;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription listKept;
    QWidget window;
    QWidget* shown = nullptr;
};

TEST_F(CampaignScreensOnTheTable, RenamingArchivingRestoringAndLinkingAreStored)
{
    CampaignsRepository& repository = container->read(campaignsRepositoryProvider);
    test::runTask(repository.create(
        "A", Campaign{.tag = "flyer-dec", .name = "December flyer", .channel = CampaignChannel::flyer,
                      .start = QDate(2026, 12, 1), .cost = 100}));
    CampaignScreen& screen = show(new CampaignScreen(*container, "flyer-dec", {}, &window));
    ASSERT_TRUE(test::waitUntil([&] { return screen.shownState() == "shown"; }));

    screen.editButton()->click();
    CampaignEditDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = window.findChild<CampaignEditDialog*>()) != nullptr; }));
    // The spaces around the name are there to be trimmed; the title and the stored item must both
    // read "December drop".
    dialog->nameField()->setText("  December drop ");
    dialog->costField()->clear();   // an empty cost clears it
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen.appBar()->title() == "December drop"; }));
    EXPECT_EQ(snack(), "Saved");
    EXPECT_EQ(stored("flyer-dec").value("name").toString(), "December drop");
    // Clearing the field removes the attribute from the item. A cost stored as zero would fail
    // here.
    EXPECT_FALSE(stored("flyer-dec").contains("cost"));

    chooseFromMenu(screen, "archive");
    ASSERT_TRUE(test::waitUntil([&] { return screen.campaign() && screen.campaign()->archived; }));
    EXPECT_EQ(snack(), "Archived. It still counts.");
    EXPECT_TRUE(stored("flyer-dec").value("arch").toBool());
    // The same menu entry works both ways, so a second trigger brings the campaign back.
    chooseFromMenu(screen, "archive");
    ASSERT_TRUE(test::waitUntil([&] { return screen.campaign() && !screen.campaign()->archived; }));
    EXPECT_EQ(snack(), "Back in your campaigns");
    // toBool() is false for a missing attribute as well, so this holds whether the flag is stored
    // as false or removed.
    EXPECT_FALSE(stored("flyer-dec").value("arch").toBool());

    // A campaign deleted on another device is not made again: the write is refused and said so.
    test::dynamoCall("DeleteItem", {{"TableName", table.name()},
                                    {"Key", jsonToDdb({{"pk", "SITE#A"}, {"sk", "CAMPAIGN#flyer-dec"}})}});
    chooseFromMenu(screen, "archive");
    SnackBar::Tone tone = SnackBar::Tone::plain;
    // The bar may still show the message of the step before, so the wait is for the new text. The
    // tone is filled in by the same call that matches it.
    ASSERT_TRUE(test::waitUntil([&] { return snack(&tone).startsWith("Could not save: "); }));
    EXPECT_EQ(tone, SnackBar::Tone::danger);
    // The screen must not show a change that was not stored, so the campaign stays unarchived
    // here.
    EXPECT_FALSE(screen.campaign()->archived);
    EXPECT_TRUE(stored("flyer-dec").isEmpty());

    test::runTask(repository.create("A", Campaign{.tag = "radio", .name = "Radio spot", .channel = CampaignChannel::other,
                                                  .start = QDate(2026, 11, 20), .hasLink = false}));
    CampaignScreen& codeOnly = show(new CampaignScreen(*container, "radio", {}, &window));
    // The campaign was created straight through the repository, so the list is read again to make
    // sure that the screen can find it.
    container->invalidate(campaignsProvider);
    QPushButton* makeLink = nullptr;
    // The view exists only once the campaign has loaded, so it is checked before the button is
    // looked up in it.
    ASSERT_TRUE(test::waitUntil([&] {
        return codeOnly.view() && (makeLink = codeOnly.view()->findChild<QPushButton*>("campaign-make-link")) != nullptr;
    }));
    makeLink->click();
    ASSERT_TRUE(test::waitUntil([&] { return codeOnly.view()->findChild<QWidget*>("campaign-code-card") != nullptr; }));
    EXPECT_EQ(snack(), "The QR code and link are ready");
    // A campaign that has a link is stored without this attribute, so making the link takes it
    // away.
    EXPECT_FALSE(stored("radio").contains("link"));
}

TEST_F(CampaignScreensOnTheTable, AnOfferPausedOnAnotherDeviceStaysPausedWhateverAnOlderScreenSaves)
{
    CampaignsRepository& repository = container->read(campaignsRepositoryProvider);
    // This copy is kept as it was before the pause and is used again below as the outdated
    // starting point of an update.
    const Campaign opened{.tag = "flyer-dec",
                          .name = "December flyer",
                          .channel = CampaignChannel::flyer,
                          .start = QDate(2026, 12, 1),
                          .offer = CampaignOffer{.value = 10}};
    test::runTask(repository.create("A", opened));
    CampaignScreen& screen = show(new CampaignScreen(*container, "flyer-dec", {}, &window));
    ASSERT_TRUE(test::waitUntil([&] { return screen.shownState() == "shown"; }));

    // Another device pauses the offer; this screen still shows it on.
    const Campaign there = test::runTask(repository.fetchAll("A")).value(0);
    // update() takes the copy that was read and the wanted one. The copy here is fresh from the
    // table, so switching the offer off is accepted.
    test::runTask(
        repository.update("A", there, there.copyWith({.offer = std::optional(there.offer->copyWith(false))})));
    screen.editButton()->click();
    CampaignEditDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = window.findChild<CampaignEditDialog*>()) != nullptr; }));
    // Only the name is edited. The form still holds the offer as switched on, so the save must
    // leave the offer alone for the pause to survive.
    dialog->nameField()->setText("December drop");
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Saved"; }));
    EXPECT_EQ(stored("flyer-dec").value("name").toString(), "December drop");
    // The default of true makes a missing flag fail too: the pause must be stored as an explicit
    // false.
    EXPECT_FALSE(stored("flyer-dec").value("offer").toObject().value("on").toBool(true)) << "the pause was undone";

    // An offer change made on the copy read before the pause is refused, not written over it.
    try {
        test::runTask(
            repository.update("A", opened, opened.copyWith({.offer = std::optional(CampaignOffer{.value = 15})})));
        ADD_FAILURE() << "an offer change over another device's landed";
    } catch (const CampaignChangedElsewhereException& refused) {
        EXPECT_EQ(refused.userMessage(),
                  "This campaign's offer was changed on another device. Check it and try again.");
    }
    // Still 10 and not the 15 of the refused change, and the pause below has survived as well.
    EXPECT_EQ(stored("flyer-dec").value("offer").toObject().value("value").toDouble(), 10);
    EXPECT_FALSE(stored("flyer-dec").value("offer").toObject().value("on").toBool(true));
}

TEST_F(CampaignScreensOnTheTable, ANewCampaignIsCreatedOnceAndItsScreenReplacesTheForm)
{
    ASSERT_TRUE(listLoaded());
    // Half past midnight in Auckland, still the day before in UTC.
    clock.setNow(QDateTime(QDate(2026, 12, 17), QTime(0, 30), QTimeZone("Pacific/Auckland")));
    // Built after the clock is set, because the start date is taken from the clock. 00:30 on 17
    // December in Auckland is 11:30 on the 16th in UTC, so a date taken in UTC would be a day
    // early.
    CampaignCreateScreen& form = show(new CampaignCreateScreen(*container, {}, {}, &window));
    form.channelCard(CampaignChannel::flyer)->click();
    form.offerSwitch()->click();
    CampaignOfferFields* offer = form.offerFields();
    offer->valueField()->setText("10");
    // setText() does not emit textEdited, which Qt keeps for typing by the user, so the signal is
    // sent by hand here and for the tag below.
    emit offer->valueField()->textEdited("10");
    form.nameField()->setText("Summer Flyer 2025!");
    form.tagField()->setText("FRIDAY10");
    emit form.tagField()->textEdited("FRIDAY10");
    form.costField()->setText("120");
    // Pressed twice while the first create runs: one campaign.
    form.saveButton()->click();
    form.saveButton()->click();
    // The tag typed in capitals ends up in lower case, in the route as well as in the stored key.
    ASSERT_TRUE(test::waitUntil([&] { return router->location() == "/online/campaigns/friday10"; }));
    const QJsonObject item = stored("friday10");
    EXPECT_EQ(item.value("name").toString(), "Summer Flyer 2025!");
    EXPECT_EQ(item.value("chan").toString(), "flyer");
    EXPECT_EQ(item.value("cost").toDouble(), 120);
    EXPECT_TRUE(item.contains("offer"));
    EXPECT_EQ(item.value("start").toString(), "2026-12-17");   // the shop's day the form opened
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<Campaign>* loaded = container->read(campaignsProvider).valueOrNull();
        return loaded && loaded->size() == 1;
    }));

    // A tag another device took after the list was read: refused with the form left as it was.
    test::runTask(container->read(campaignsRepositoryProvider)
                      .create("A", Campaign{.tag = "spring", .name = "Spring", .channel = CampaignChannel::other,
                                            .start = QDate(2026, 9, 1)}));
    // No tag is typed this time, so it comes from the name: "Spring" gives "spring", the tag just
    // taken.
    CampaignCreateScreen& again = show(new CampaignCreateScreen(*container, {}, {}, &window));
    again.channelCard(CampaignChannel::social)->click();
    again.nameField()->setText("Spring");
    const QString before = router->location();
    again.saveButton()->click();
    // The button must be free again after the refusal so that the user can correct the tag and
    // retry. The error text is awaited separately, as the two need not change together.
    ASSERT_TRUE(test::waitUntil([&] { return again.saveButton()->isEnabled() && !again.saveButton()->isLoading(); }));
    ASSERT_TRUE(test::waitUntil([&] { return !again.error()->text().isEmpty(); }));
    EXPECT_EQ(again.error()->text(), "Another campaign already uses that tag.");
    EXPECT_EQ(router->location(), before);
    EXPECT_EQ(stored("spring").value("name").toString(), "Spring");
}

TEST_F(CampaignScreensOnTheTable, ClosingTheFormWhileItsCreateRunsTouchesNothingOfIt)
{
    ASSERT_TRUE(listLoaded());
    CampaignCreateScreen* form = &show(new CampaignCreateScreen(*container, {}, {}, &window));
    form->channelCard(CampaignChannel::window)->click();
    form->nameField()->setText("Counter card");
    form->saveButton()->click();
    // The create is still waiting for its answer at this point, so what runs after it must not
    // reach into the deleted form.
    delete shown;   // gone before DynamoDB Local answers
    // Set to null because TearDown deletes this pointer, and the form would otherwise be deleted
    // twice.
    shown = nullptr;
    // The list is read again once the create is through: the form's work went that far.
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<Campaign>* loaded = container->read(campaignsProvider).valueOrNull();
        return loaded && loaded->size() == 1;
    }));
    // The write is not cancelled with the form: the campaign is stored, under the tag made from
    // its name, "Counter card".
    EXPECT_EQ(stored("counter-card").value("chan").toString(), "window");
    EXPECT_EQ(router->location(), "/online/campaigns");   // nothing opened for a form no one sees
}

}  // namespace
}  // namespace brelvo
