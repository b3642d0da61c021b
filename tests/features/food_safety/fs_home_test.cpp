// The food-safety home on a device of site s1 over DynamoDB Local, on Thursday 6 March 2025 at
// 10:00 in Auckland: its cards over the site's reminders and records, the refresh, the setting-up
// checklist with the place dialog and the Walkthrough, and the setup page.

#include "fs_home_device.h"
#include "right_edge.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/setup_tile.h"
#include "common_widgets/snack_bar.h"
#include "features/food_safety/data/form_remote_repository.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/food_safety_first_run_service.h"
#include "features/food_safety/services/site_rules_service.h"
#include "features/food_safety/ui/food_safety_screen.h"
#include "features/food_safety/ui/food_safety_setup_screen.h"
#include "features/food_safety/ui/fs_wide_scale.h"
#include "features/food_safety/ui/orientation/orientation_state.h"
#include "features/food_safety/ui/orientation/place_dialog.h"
#include "features/food_safety/ui/orientation/tailoring_dialog.h"
#include "features/food_safety/ui/orientation/walkthrough_offer.h"
#include "features/food_safety/ui/signature_pad.h"
#include "features/settings/data/local_settings_repository.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// Each test gets a fresh device whose clock stands at a fixed moment, so "today", "overdue" and
// "this week" come out the same on any run. Pages opened from the home are only noted in `pushed`;
// no navigation follows, and the home stays on screen for the next step of the test.
class FsHome : public testing::Test, protected test::FsHomeDevice {
protected:
    // The arguments of at() are month, day and hour, with optional minutes, so this is 6 March at
    // 10:00. A test that needs another day sets the clock again before it opens the home.
    FsHome() { device.clock.setNow(at(3, 6, 10)); }

    FoodSafetyScreen* openHome(test::ScreenWindow& window)
    {
        return window.hold(new FoodSafetyScreen(*device.container, {}, nav, {}));
    }
    // An absent bar and a hidden one both give an empty text, so a test can wait for a message to
    // appear and, with the same call, for it to go away.
    QString snackText(QWidget& window) const
    {
        SnackBar* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    // Asks the service again at each call, so a test sees what is stored after the dialog's save
    // and not what a screen last showed. A site without rules gives nullopt; wait for a save to
    // finish before reading through the pointer.
    std::optional<SiteRules> storedRules()
    {
        return test::runTask(device.container->read(siteRulesServiceProvider).getSiteRules("s1"), 20s);
    }
    // Finds the first visible child of type W. The default name is a null QString, which Qt takes
    // as matching every object name. Hidden widgets are passed over, so a dialog that has been
    // built but not yet shown gives nullptr and the caller's wait goes on.
    template <typename W>
    W* shown(QWidget& window, const QString& name = {})
    {
        for (W* found : window.findChildren<W*>(name))
            if (found->isVisible())
                return found;
        return nullptr;
    }

    // Grows through the whole test and is not cleared between the rounds of a theme loop, so tests
    // look at the last element and not at a fixed index.
    QList<std::pair<QString, PathParameters>> pushed;
    // Keeps the route name and its path parameters and drops the query and the extra value. The
    // lambda holds `this`, so `nav` must not be used after the fixture has gone.
    FsNav nav{.push = [this](const QString& name, const PathParameters& path, const QueryParameters&, std::any) {
        pushed.append({name, path});
    }};
};

// Five forms are in play today: three due (f1, f2, f3), one for later (f5) and one already done
// (f4). The data is stored once, and each round of theme and width opens a new home over the same
// records.
TEST_F(FsHome, TodaysCardsShowWhatIsDueDoneAndLaterFromTheSitesRemindersAndRecords)
{
    saveForm("f1", "Opening checks");
    saveForm("f2", "Cleaning log");
    saveForm("f3", "Cooling log");
    saveForm("f4", "Delivery check");
    saveForm("f5", "Closing checks");
    saveTask("t1", "f1", "Opening checks", "2025-03-01T08");
    // Due on Monday 3 March and still without a record on Thursday, this is the one chip expected
    // as overdue. Being weekly, it is also the one row expected under what is coming up.
    saveTask("t2", "f2", "Cleaning log", "2025-03-03T08", ScheduledRecurrence::weekly);  // since Monday
    saveTask("t3", "f3", "Cooling log", "2025-03-01T08");
    saveTask("t5", "f5", "Closing checks", "2025-03-01T14");
    // The `false` leaves Ana's cooling log unfinished: its chip stays among the due ones as in
    // progress, and the draft is not counted in "1 record today".
    fileRecord("d3", "f3", "Cooling log", at(3, 6, 9, 50), false, "Ana");
    // No reminder asks for f4, yet its finished record gives a done chip and counts on both sides
    // of "1 of 5 done today": three due, one later, one done.
    fileRecord("e4", "f4", "Delivery check", at(3, 6, 9, 5));

    for (const auto& [preset, dark] : test::kScreenThemes) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::ScreenWindow window(width, 1500);
            // The router is here for the wide-scale wrapper, which decides by the current path
            // whether to enlarge. The home itself is put into the window by hand, not built by the
            // route.
            Router router{{goRoute("/food-safety", "foodSafety", PageKind::menu, showScreen("Home"))},
                          {},
                          [](const RouteState&) {
                              return ScreenRequest{"NotFound", {}};
                          },
                          QStringLiteral("/food-safety")};
            auto* home = new FoodSafetyScreen(*device.container, {}, nav, {});
            auto* wide = window.hold(new FsWideScale(home));
            wide->setRouter(&router);
            // The cards fill from separate loads, so one that is ready says nothing about the
            // others. Waiting for all of them together lets the checks below read a settled page;
            // on a timeout the headline and the setup card's state are printed.
            ASSERT_TRUE(test::waitUntil(
                [&] {
                    return home->dueChips().size() == 3 && home->doneChips().size() == 1
                           && home->laterChips().size() == 1 && home->setupCard()->shown() == "checklist"
                           && home->recordsText() != "No records filed yet today" && home->comingUpCard()->isVisible();
                },
                30s))
                << home->todayHeadlineText().toStdString() << " / " << home->setupCard()->shown().toStdString();
            // The parts overlap: the three due chips include the overdue cleaning log and the
            // cooling log in progress, which leaves the opening checks as plainly due.
            EXPECT_EQ(home->todayHeadlineText(), "3 due now  ·  1 overdue  ·  1 in progress");
            EXPECT_EQ(home->todayCard()->outline(), StatusTone::fail);
            QStringList due;
            for (const FormChip* chip : home->dueChips())
                due.append(chip->text());
            EXPECT_EQ(due, (QStringList{"Cleaning log", "Opening checks", "Cooling log"}))
                << "overdue first, being filled last";
            EXPECT_EQ(home->dueChips()[0]->status(), FormStatus::fail);
            EXPECT_EQ(home->dueChips()[1]->status(), FormStatus::actionRequired);
            EXPECT_EQ(home->dueChips()[2]->status(), FormStatus::notStarted);
            EXPECT_EQ(home->dueChips()[2]->toolTip(), "Ana is filling this in  ·  just now");
            EXPECT_EQ(home->laterChips()[0]->text(), "14:00  Closing checks");
            EXPECT_EQ(home->doneChips()[0]->text(), "Delivery check");
            EXPECT_EQ(home->summaryText(), "1 of 5 done today");
            EXPECT_EQ(home->recordsText(), "1 record today · 1 this week");
            // No unit has been added to this site, so the temperature card is expected to be the
            // one for readings taken by hand.
            EXPECT_NE(dynamic_cast<ManualTempBody*>(home->temperatureCard()), nullptr);
            // The forms and the reminders are there, which ticks two steps; the fridges and the
            // site's rules are missing.
            EXPECT_EQ(home->setupCard()->countText(), "2 of 4 done");
            // The two widths lie on either side of both limits. At 1280 by 1500 the home is wide
            // and its text enlarged; 480 is below the 900 pixels that FsWideScale asks for,
            // whatever the height.
            EXPECT_EQ(home->isWide(), width == 1280);
            EXPECT_EQ(wide->isEnlarging(), width == 1280);
            QStringList comingUp;
            for (const ComingUpRow* row : home->comingUpRows())
                comingUp.append(row->accessibleName());
            EXPECT_EQ(comingUp, QStringList{"Cleaning log"}) << "the weekly one; daily ones are left out";

            // The first chip is the overdue cleaning log, so the entry page must be asked for with
            // f2. This shows that the sorted chips keep their own form and not the one saved at
            // that position.
            home->dueChips()[0]->click();
            ASSERT_FALSE(pushed.isEmpty());
            EXPECT_EQ(pushed.last().first, "foodSafetyFormEntry");
            EXPECT_EQ(pushed.last().second.value("formId"), "f2");
            test::settleScreen();
            EXPECT_EQ(test::cutAtTheRight(window.window), QStringList{});
            test::expectScreenshot(window.window, QString("fs_home_%1_%2").arg(preset).arg(width));
        }
    }
}

// A refresh is held up halfway by keeping the record's write on the wire, which gives the test
// time to press again. The second half cuts the connection and looks at the message and at the
// button coming back.
TEST_F(FsHome, ARefreshSendsOnceHoweverOftenItIsPressedAndSaysWhenTheSendFailed)
{
    test::ScreenWindow window(800);
    FoodSafetyScreen* home = openHome(window);
    // The record's write waits: the first refresh runs on while the button is pressed again.
    wire.holdWhen([](const test::RecordedRequest& request) {
        // A record may be written by a plain put or inside a transaction, so both are matched. The
        // body is looked at as well, so that writes without a form entry pass and only the
        // record's own is held.
        const QByteArray target = request.header("X-Amz-Target");
        return (target.endsWith(".PutItem") || target.endsWith(".TransactWriteItems"))
               && request.body.contains("FORM_ENTRY");
    });
    fileRecord("e1", "f1", "Opening checks", at(3, 6, 9, 5));
    home->refresh();
    // Checked straight after the call, without a wait: the flag and the hidden button must change
    // at once, or a quick second press could start another send.
    EXPECT_TRUE(home->refreshing());
    EXPECT_FALSE(home->refreshButton()->isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return wire.held() >= 1; }, 20s));
    // The number held is noted and not assumed to be one. What counts is that it stays the same
    // after two more presses, once the screen has had time to settle.
    const int heldAtFirst = wire.held();
    home->refresh();
    home->refresh();
    test::settleScreen();
    EXPECT_EQ(wire.held(), heldAtFirst) << "no second send";
    // The condition is taken away before the held requests are let go; otherwise later record
    // writes would be caught again and the refresh would not end.
    wire.holdWhen({});
    wire.release();
    ASSERT_TRUE(test::waitUntil([&] { return snackText(window.window) == "Refreshed"; }, 20s))
        << snackText(window.window).toStdString();
    EXPECT_FALSE(home->refreshing());
    // The message leaves as the device's clock moves on, not with real time. Had the extra presses
    // queued messages of their own, the next would show now, so the text is looked at again after
    // settling.
    device.clock.advance(3s);
    ASSERT_TRUE(test::waitUntil([&] { return snackText(window.window).isEmpty(); }));
    test::settleScreen();
    EXPECT_TRUE(snackText(window.window).isEmpty()) << "one message for one send";

    // The table away: the record stays waiting, and the refresh says it failed.
    cable.cut();
    fileRecord("e2", "f1", "Opening checks", at(3, 6, 9, 30));
    home->refresh();
    ASSERT_TRUE(
        test::waitUntil([&] { return snackText(window.window) == "Refresh failed — check your connection"; }, 30s))
        << snackText(window.window).toStdString();
    // A failed send must end the refreshing state too; if it did not, the button would stay hidden
    // and nobody could try again.
    EXPECT_FALSE(home->refreshing());
    EXPECT_TRUE(home->refreshButton()->isVisible());
}

// Form, reminder, unit and rules are all in place before the home opens, so the checklist has
// nothing left to ask and goes straight to hidden, without the graduation that a user would
// otherwise answer.
TEST_F(FsHome, ASiteAlreadySetUpRetiresTheChecklistUnseenAndOnlyTrueCountsAsAFlag)
{
    saveForm("f1", "Opening checks");
    saveTask("t1", "f1", "Opening checks", "2025-03-01T08");
    addUnit("Walk-in fridge");
    test::runTask(device.container->read(siteRulesServiceProvider)
                      .saveSiteRules(SiteRules::unsaved("s1", at(3, 6, 9)).copyWith("We are a café.")),
                  20s);
    LocalSettingsRepository& settings = device.container->read(localSettingsRepositoryProvider);
    // Stored by hand as text: not a flag that is set.
    settings.setByKey(setupDoneKey("s1"), QStringLiteral("yes"));
    test::ScreenWindow window(800);
    FoodSafetyScreen* home = openHome(window);
    // This wait also proves the rule about flags: if the text "yes" counted as set, the home would
    // leave it alone and the value would not become a real true.
    ASSERT_TRUE(test::waitUntil([&] { return settings.fetchByKey(setupDoneKey("s1")) == QJsonValue(true); }, 30s));
    EXPECT_EQ(settings.fetchByKey(suggestionDismissedKey("s1")), QJsonValue(true));
    EXPECT_EQ(home->setupCard()->shown(), "hidden");
    EXPECT_FALSE(home->setupCard()->isVisible());
    EXPECT_FALSE(home->suggestion()->isOffered()) << "retired unseen: the suggestion is answered too";
}

// Walks the card through its life: checklist, folded, unfolded, graduation, hidden. The steps are
// met one after another while the same card stays open.
TEST_F(FsHome, TheChecklistTicksItsStepsFoldsAndGraduatesWithoutAReminderOnNotNow)
{
    saveForm("f1", "Opening checks");
    test::ScreenWindow window(800);
    FoodSafetyScreen* home = openHome(window);
    GettingSetUpCard* card = home->setupCard();
    ASSERT_TRUE(test::waitUntil([&] { return card->shown() == "checklist"; }, 30s));
    EXPECT_EQ(card->countText(), "1 of 4 done");
    EXPECT_EQ(card->stepTitles(), (QStringList{"Your forms are ready", "Add your fridges",
                                               "Tell the app about your place", "Set your reminders"}));
    // Row 1 is the fridge step, the second of the four. Its click goes through the recorded
    // navigation, so the checklist is still there for the folding that follows.
    card->stepRows()[1]->click();
    EXPECT_EQ(pushed.last().first, "foodSafetyUnits");

    // Folded it stays folded, for this site on this device.
    card->header()->click();
    // Folding takes the rows away but not the card: it still reports "checklist" and its count.
    // Waiting for both tells a folded card from a hidden one, which would have no rows either.
    ASSERT_TRUE(test::waitUntil([&] { return card->stepRows().isEmpty() && card->shown() == "checklist"; }, 20s));
    EXPECT_EQ(card->countText(), "1 of 4 done");
    card->header()->click();
    ASSERT_TRUE(test::waitUntil([&] { return card->stepRows().size() == 4; }, 20s));

    // The data fills in while the card shows: each step ticks itself, then the card graduates.
    addUnit("Walk-in fridge");
    // The unit was stored behind the providers' back. Invalidating the provider makes the open
    // card read again; the reminder and the rules below need the same, each with its own provider.
    device.container->invalidate(activeUnitsProvider);
    ASSERT_TRUE(test::waitUntil([&] { return card->countText() == "2 of 4 done"; }, 20s));
    EXPECT_EQ(card->stepTitles()[1], "Fridges added");
    saveTask("t1", "f1", "Opening checks", "2025-03-01T08");
    device.container->invalidate(pendingScheduledTasksProvider);
    // The rules are the fourth and last step, so once they are read the count is complete and the
    // card changes from the checklist to its graduation.
    test::runTask(device.container->read(siteRulesServiceProvider)
                      .saveSiteRules(SiteRules::unsaved("s1", at(3, 6, 9)).copyWith("Open 7 days.")),
                  20s);
    device.container->invalidate(siteRulesDocProvider);
    ASSERT_TRUE(test::waitUntil([&] { return card->shown() == "graduation"; }, 20s));
    card->graduationButton("Not now")->click();
    LocalSettingsRepository& settings = device.container->read(localSettingsRepositoryProvider);
    ASSERT_TRUE(test::waitUntil([&] { return card->shown() == "hidden"; }, 20s));
    // Both flags are expected from the one press: the checklist is finished for this site, and the
    // separate Walkthrough suggestion must not ask the same question again.
    EXPECT_EQ(settings.fetchByKey(setupDoneKey("s1")), QJsonValue(true));
    EXPECT_EQ(settings.fetchByKey(suggestionDismissedKey("s1")), QJsonValue(true));
    const QList<ScheduledTask> tasks =
        test::runTask(device.container->read(scheduledTaskRepositoryProvider).getPendingTasks("s1"), 20s);
    // The one task is t1, stored above for the opening checks. Accepting the Walkthrough would
    // have made a second.
    EXPECT_EQ(tasks.size(), 1) << "no Walkthrough reminder on \"Not now\"";
}

// The case where the chosen weekday is today but the hour has passed: the first reminder must fall
// a full week ahead and not on a time already gone by.
TEST_F(FsHome, AcceptingTheWalkthroughWeeklyOnAMondayAfternoonRemindsOnTheNextMondayAtTheReminderHour)
{
    device.clock.setNow(at(3, 3, 15));  // Monday
    // The suggestion knows its form by the template id, so the form is saved with it; the name
    // alone would not mark it as the Walkthrough.
    const FoodSafetyForm walkthrough = saveForm("w1", "Walkthrough", kWalkthroughTemplateId);
    ScheduleConfig config;
    config.reminderHour = 7;
    test::runTask(device.container->read(scheduledTaskRepositoryProvider).saveConfig("s1", config), 20s);
    LocalSettingsRepository& settings = device.container->read(localSettingsRepositoryProvider);
    // With the setup marked as done the checklist stays away, and the separate suggestion card can
    // make its offer.
    settings.setByKey(setupDoneKey("s1"), true);
    test::ScreenWindow window(800);
    FoodSafetyScreen* home = openHome(window);
    WalkthroughSuggestionCard* suggestion = home->suggestion();
    ASSERT_TRUE(test::waitUntil([&] { return suggestion->isOffered() && suggestion->isVisible(); }, 30s));
    // The settings are read before the dialog offers its choice.
    ASSERT_TRUE(test::waitUntil([&] { return device.container->read(scheduleConfigProvider).hasValue(); }, 20s));
    // The hour comes from the schedule settings, here 7. Pressing before they are read could give
    // the reminder another hour, hence the wait just above.
    suggestion->setUpButton()->click();
    QPushButton* weekly = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (weekly = shown<QPushButton>(window.window, "fs-walkthrough-weekly")) != nullptr; }));
    weekly->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return snackText(window.window) == "Walkthrough scheduled — first invite next week."; },
                        20s))
        << snackText(window.window).toStdString();
    // Read as raw items from the table and not through the repository, so that the stored
    // attributes themselves are checked, the index key among them.
    const QList<QJsonObject> stored = test::siteItemsUnder(table, "SCHEDULED_TASK#");
    ASSERT_EQ(stored.size(), 1);
    // Accepted on Monday 3 March at 15:00: seven days on is Monday 10 March, and the reminder hour
    // 7 gives "2025-03-10T07". The user's afternoon hour plays no part.
    EXPECT_EQ(stored[0].value("dueAt").toString(), "2025-03-10T07");
    EXPECT_EQ(stored[0].value("recurrence").toString(), "weekly");
    EXPECT_EQ(stored[0].value("title").toString(), walkthrough.name);
    EXPECT_EQ(stored[0].value("gsi1_pk").toString(), "SCHEDULED_DUE") << "e-mailed when due";
    ASSERT_TRUE(test::waitUntil([&] { return !suggestion->isOffered() && !suggestion->isVisible(); }, 20s));
    EXPECT_EQ(settings.fetchByKey(suggestionDismissedKey("s1")), QJsonValue(true));
    EXPECT_EQ(device.pending(), 0) << "written at once, nothing queued to be sent again";
}

// Runs the place dialog without the home around it. showPlaceDialog ends only when the dialog
// closes, so it runs as a task beside the test, which reads the outcome from two flags of its own.
class PlaceDialogOnPeers : public FsHome {
protected:
    PlaceDialog* open(test::ScreenWindow& window, bool& saved, bool& done)
    {
        window.hold(new QWidget);
        // The lambda captures nothing and takes all it needs as parameters: the closure is a
        // temporary, and captures would be gone once the coroutine resumes, while parameters live
        // in its frame. The two flags are still references to the test's locals, so a test closes
        // the dialog and waits for `done` before they go.
        m_task = std::make_unique<QCoro::Task<void>>(
            [](QWidget* context, ProviderContainer& container, bool& saved, bool& done) -> QCoro::Task<void> {
                saved = co_await showPlaceDialog(context, container, CancellationToken());
                done = true;
            }(&window.window, *device.container, saved, done));
        PlaceDialog* dialog = nullptr;
        // A failure is only noted here, since a function that returns a value cannot use ASSERT;
        // after a timeout the result is nullptr.
        EXPECT_TRUE(test::waitUntil([&] { return (dialog = shown<PlaceDialog>(window.window)) != nullptr; }));
        return dialog;
    }
    // A chip is a toggle, so filling in the same kind twice takes the choice back. The box is
    // overwritten each time, and an empty `words` clears it.
    static void fill(PlaceDialog* dialog, const QString& kind, const QString& words)
    {
        for (PosChip* chip : dialog->chips())
            if (chip->text() == kind)
                chip->click();
        dialog->box()->setPlainText(words);
    }
    std::unique_ptr<QCoro::Task<void>> m_task;
};

// Save needs a kind or some real text; either is enough. The rounds share one stored rules
// document, so all but the saving one cancel and leave it as it was.
TEST_F(PlaceDialogOnPeers, AddsThePlaceAfterTheRulesAndSaveWaitsForSomethingToSay)
{
    test::runTask(device.container->read(siteRulesServiceProvider)
                      .saveSiteRules(SiteRules::unsaved("s1", at(3, 6, 9)).copyWith("Open 7 days.")),
                  20s);
    for (const auto& [preset, dark] : test::kScreenThemes) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::ScreenWindow window(width);
            bool saved = false;
            bool done = false;
            PlaceDialog* dialog = open(window, saved, done);
            ASSERT_TRUE(dialog);
            EXPECT_FALSE(dialog->saveButton()->isEnabled()) << "nothing chosen or typed";
            dialog->box()->setPlainText("   ");
            EXPECT_FALSE(dialog->saveButton()->isEnabled()) << "spaces say nothing";
            // Replaces the spaces by nothing and chooses a kind: the chip alone enables Save. The
            // same call again deselects it and disables Save once more.
            fill(dialog, "Other", {});
            EXPECT_TRUE(dialog->saveButton()->isEnabled());
            fill(dialog, "Other", {});
            EXPECT_EQ(dialog->kind(), std::nullopt) << "tapped again, deselected";
            EXPECT_FALSE(dialog->saveButton()->isEnabled());
            fill(dialog, "Bakery", "Sourdough and pies");
            test::settleScreen();
            EXPECT_EQ(test::cutAtTheRight(window.window), QStringList{});
            test::expectScreenshot(window.window, QString("fs_place_dialog_%1_%2").arg(preset).arg(width));
            if (preset == std::string("paper") && width == 1280) {
                dialog->saveButton()->click();
                ASSERT_TRUE(test::waitUntil([&] { return done; }, 20s));
                EXPECT_TRUE(saved);
                // The old text comes first, then a blank line, then the sentence made from the
                // chip "Bakery" and the typed words. The rules saved at the start are version 1,
                // so one save from the dialog makes 2; a second would have added the place twice.
                EXPECT_EQ(storedRules()->content, "Open 7 days.\n\nWe are a bakery. Sourdough and pies");
                EXPECT_EQ(storedRules()->version, 2);
            } else {
                dialog->cancelButton()->click();
                ASSERT_TRUE(test::waitUntil([&] { return done; }, 20s));
                EXPECT_FALSE(saved);
            }
        }
    }
}

// Two ways for a save to fail, tried on the same open dialog: first the table cannot be reached,
// then another device gets in between the read and the write. In both the dialog stays open and
// writes nothing.
TEST_F(PlaceDialogOnPeers, AReadThatFailsOrRulesSavedMeanwhileElsewhereWriteNothing)
{
    test::ScreenWindow window(800);
    bool saved = false;
    bool done = false;
    PlaceDialog* dialog = open(window, saved, done);
    fill(dialog, "Café", "Brunch on weekends");

    // The table is away: the read fails, nothing is written and the answers stay.
    cable.cut();
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snackText(window.window).startsWith("Could not save: "); }, 30s))
        << snackText(window.window).toStdString();
    // The dialog must leave its saving state after a failure, since the same answers are sent
    // again below without being typed anew.
    EXPECT_FALSE(dialog->saving());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->box()->toPlainText(), "Brunch on weekends");
    cable.restore();
    // Still no rules at all, so both devices in the next part start from an empty site and each
    // tries to write the first version.
    EXPECT_EQ(storedRules(), std::nullopt);

    // Another device saves its rules between this one's read and its write: refused, theirs stay.
    wire.holdWhen(
        [](const test::RecordedRequest& request) { return request.header("X-Amz-Target").endsWith(".PutItem"); });
    dialog->saveButton()->click();
    // One held put means that the read is over and the dialog has made up its mind on "no rules
    // yet". Saving on the other device any earlier would let this one read the new text and simply
    // add to it.
    ASSERT_TRUE(test::waitUntil([&] { return wire.held() == 1; }, 20s));
    // A second device with another user on the same table and site. It has a wire of its own, so
    // its put goes through while the first device's waits.
    test::FoodSafetyDevice other{table, "s1", "u2"};
    test::runTask(other.container->read(siteRulesServiceProvider)
                      .saveSiteRules(SiteRules::unsaved("s1", at(3, 6, 9)).copyWith("Halal only.")),
                  20s);
    wire.holdWhen({});
    wire.release();
    ASSERT_TRUE(
        test::waitUntil([&] { return snackText(window.window) == "Could not save: Site rules were changed elsewhere"; },
                        20s))
        << snackText(window.window).toStdString();
    EXPECT_FALSE(done);
    EXPECT_EQ(storedRules()->content, "Halal only.");
    // Version 1 is the other device's first save. A write by the dialog that went through would
    // have replaced the text or raised the number.
    EXPECT_EQ(storedRules()->version, 1);
    // Closes the dialog so that the task ends while `saved` and `done` still exist, and shows that
    // a cancel after failed saves reports nothing saved.
    dialog->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_FALSE(saved);
}

TEST_F(FsHome, TheSetupPageLinksToUnitsCategoriesAndSiteRules)
{
    for (const auto& [preset, dark] : test::kScreenThemes) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::ScreenWindow window(width);
            // Made anew for each window, so each round compares its own three routes and not those
            // of the rounds before.
            QStringList opened;
            auto* page = window.hold(
                new FoodSafetySetupScreen(*device.container, {}, [&](const QString& route) { opened.append(route); }));
            EXPECT_EQ(page->appBar()->title(), "Food Safety setup");
            QStringList titles;
            for (SetupTile* tile : page->tiles()) {
                titles.append(tile->titleLabel()->text());
                // A real press and release on the tile. The page hands the route's name to the
                // callback and stays where it is, so the loop can go on to the next tile.
                QTest::mouseClick(tile, Qt::LeftButton);
            }
            EXPECT_EQ(titles, (QStringList{"Units", "Categories", "Site rules"}));
            EXPECT_EQ(opened, (QStringList{"foodSafetyUnits", "foodSafetyCategories", "foodSafetySiteRules"}));
            EXPECT_EQ(test::cutAtTheRight(window.window), QStringList{});
            test::expectScreenshot(window.window, QString("fs_setup_%1_%2").arg(preset).arg(width));
        }
    }
}

TEST_F(FsHome, PicturesOfTheSignaturePadWithAStroke)
{
    for (const auto& [preset, dark] : test::kScreenThemes) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::ScreenWindow window(width);
            window.hold(new QWidget);
            QCoro::Task<std::optional<QByteArray>> signing =
                showSignaturePad(&window.window, QStringLiteral("Signed off by"));
            SignaturePadDialog* pad = nullptr;
            ASSERT_TRUE(test::waitUntil([&] { return (pad = shown<SignaturePadDialog>(window.window)) != nullptr; }));
            QTest::mousePress(pad->canvas(), Qt::LeftButton, {}, QPoint(30, 120));
            // Draws a zigzag from fixed points, so each run gives the same picture: x = 40, 60, 80
            // gives y = 100, 140, 120, and then it repeats every 60 pixels.
            for (int x = 40; x <= 260; x += 20)
                QTest::mouseMove(pad->canvas(), QPoint(x, 120 - (x % 60) + 20));
            QTest::mouseRelease(pad->canvas(), Qt::LeftButton, {}, QPoint(260, 100));
            // The button is checked after the stroke is complete; a pad with something drawn on it
            // can be saved.
            EXPECT_TRUE(pad->saveButton()->isEnabled());
            test::settleScreen();
            EXPECT_EQ(test::cutAtTheRight(window.window), QStringList{});
            test::expectScreenshot(window.window, QString("fs_signature_%1_%2").arg(preset).arg(width));
            // Closes the pad and waits for the signing task to finish before the task and the
            // window go out of scope at the end of the round.
            pad->cancelButton()->click();
            ASSERT_TRUE(test::waitUntil([&] { return signing.isReady(); }));
        }
    }
}

// The site starts with the seeded starter forms, and the model's replies are scripted, so a test
// chooses what is proposed and then looks at the forms in the table.
class TailoringOnPeers : public FsHome {
protected:
    TailoringOnPeers()
    {
        test::runTask(device.container->read(foodSafetyFirstRunServiceProvider).seedSiteIfNeeded("s1"), 60s);
        delivery = formFrom("tpl_delivery_v1");
    }
    // Reads the stored items and not a cached list, so `isActive` is what was really written. It
    // throws when no form comes from the template, which lets a test check for a form by the
    // absence of an exception.
    FoodSafetyForm formFrom(const QString& templateId)
    {
        for (const QJsonObject& item : test::siteItemsUnder(table, "FORM#")) {
            const FoodSafetyForm form = FoodSafetyForm::fromJson(item, device.clock.timeZone());
            if (form.examplesSourceId == templateId)
                return form;
        }
        throw std::runtime_error("no form from " + templateId.toStdString());
    }
    // Queues the model's next reply: one tool call carrying the proposal, followed by a closing
    // text. It has to be called before the run that is to use it.
    void proposes(QJsonArray add, QJsonArray hide)
    {
        model.then(test::ScriptedLlmProvider::tools(
            {ToolCall{"t1", "starterSet.propose", {{"siteId", "s1"}, {"add", add}, {"hide", hide}}}}, "Here you go."));
    }
    // Runs the flow over a window; `answer` is given the tick list when one shows.
    void run(test::ScreenWindow& window, std::function<void(TailoringDialog*)> answer)
    {
        window.hold(new QWidget);
        bool done = false;
        QCoro::Task<void> flow = [](QWidget* context, ProviderContainer& container, bool& done) -> QCoro::Task<void> {
            co_await runStarterSetTailoring(context, container, CancellationToken());
            done = true;
        }(&window.window, *device.container, done);
        ASSERT_TRUE(test::waitUntil(
            [&] {
                // The flow waits for the tick list to be answered, so the answer is given from
                // inside the polling. std::exchange empties `answer` before the call, so later
                // polls cannot answer twice. With an empty `answer` nothing is pressed, and a list
                // that shows unexpectedly ends in the timeout.
                if (TailoringDialog* dialog = shown<TailoringDialog>(window.window); dialog && answer) {
                    std::exchange(answer, nullptr)(dialog);
                }
                return done;
            },
            30s));
        EXPECT_EQ(shown<ThinkingDialog>(window.window), nullptr) << "the wait dialog is gone";
    }
    // An add names a template, as the form does not exist on the site yet; a hide names the id of
    // a form the site already has.
    QJsonObject addOf(const QString& templateId)
    {
        return {{"templateId", templateId}, {"reason", "you keep a cool room"}};
    }
    QJsonObject hideOf(const QString& formId) { return {{"formId", formId}, {"reason", "no deliveries"}}; }

    FoodSafetyForm delivery;
};

// Adds come ticked and hides do not, so a form is hidden only after someone has ticked it. The
// rows are noted before the click and show that first state.
TEST_F(TailoringOnPeers, TheTickListStartsWithAddsTickedAndAppliesOnlyWhatStaysTicked)
{
    proposes({addOf("tpl_cold_storage_v1")}, {hideOf(delivery.id)});
    test::ScreenWindow window(800);
    QStringList rows;
    run(window, [&](TailoringDialog* dialog) {
        for (QCheckBox* tick : dialog->ticks())
            rows.append(tick->accessibleName() + (tick->isChecked() ? " [x]" : " [ ]"));
        // Row 1 is the hide. Ticking it while the add in row 0 keeps its tick gives "1 added, 1
        // hidden".
        dialog->ticks()[1]->click();
        dialog->applyButton()->click();
    });
    EXPECT_EQ(rows,
              (QStringList{"Add: " + ExampleForms::coldStorage().name + " [x]", "Hide: " + delivery.name + " [ ]"}));
    EXPECT_EQ(snackText(window.window), "Forms updated: 1 added, 1 hidden.");
    EXPECT_FALSE(formFrom("tpl_delivery_v1").isActive);
    EXPECT_NO_THROW(formFrom("tpl_cold_storage_v1"));
}

TEST_F(TailoringOnPeers, NothingTickedNoProposalOrNoAnswerChangeNothingAndSayAsLittle)
{
    // Only a hide: nothing ticked at first, and "Apply" at once applies nothing, silently.
    proposes({}, {hideOf(delivery.id)});
    test::ScreenWindow window(800);
    run(window, [](TailoringDialog* dialog) { dialog->applyButton()->click(); });
    EXPECT_TRUE(snackText(window.window).isEmpty());
    EXPECT_TRUE(formFrom("tpl_delivery_v1").isActive);

    // A press outside the list answers nothing.
    run(window, [](TailoringDialog* dialog) { dialog->reject(); });
    EXPECT_TRUE(snackText(window.window).isEmpty());
    EXPECT_TRUE(formFrom("tpl_delivery_v1").isActive);

    // No suggestion: the forms already match.
    model.then(test::ScriptedLlmProvider::text("Looks right already."));
    run(window, {});
    EXPECT_EQ(snackText(window.window), "Your forms already match what you told us.");

    // A proposal that cannot be made says nothing, and the wait dialog still goes.
    device.clock.advance(5s);
    // The message of the run before has to be gone first, or the check after the failing run would
    // find that old text and not the silence it looks for.
    ASSERT_TRUE(test::waitUntil([&] { return snackText(window.window).isEmpty(); }));
    model.then(test::ScriptedLlmProvider::failure(std::runtime_error("model unavailable")));
    run(window, {});
    EXPECT_TRUE(snackText(window.window).isEmpty());

    ThinkingDialog thinking(&window.window);
    thinking.show();
    // On a dialog of its own, shown outside the flow: reject() is what a press outside leads to,
    // and the wait dialog has to ignore it. Declared after the window, its parent, it is destroyed
    // first, so the window does not delete it as well.
    thinking.reject();
    EXPECT_TRUE(thinking.isVisible()) << "a press outside does not close it";
}

}  // namespace
}  // namespace brelvo
