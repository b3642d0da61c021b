// The site rules screen on a device whose table is DynamoDB Local: opening, autosave with its
// status line, a failed read and save, keystrokes during a held save, and a save over a version
// the chat committed meanwhile.

#include "fs_ai_screens.h"
#include "right_edge.h"

#include "features/ai/services/tool_registry.h"
#include "features/food_safety/services/food_safety_tools.h"
#include "features/food_safety/services/site_rules_service.h"
#include "features/food_safety/ui/forms/site_rules_screen.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// The fixture is itself the device, so tests reach its clock, wire and cable directly. The
// debounce runs on the device's clock and falls due when pause() advances it, while requests take
// real time and are awaited with waitUntil.
class SiteRulesScreenOnPeers : public testing::Test, protected test::FsAiScreenDevice {
protected:
    // Returns once loading has ended, whether it succeeded or failed, so the failed read can use
    // it too. It uses EXPECT because a GoogleTest ASSERT cannot be used in a function that returns
    // a value.
    SiteRulesScreen* open(test::ScreenWindow& window)
    {
        auto* screen = window.hold(new SiteRulesScreen(*device.container, {}, device.clock));
        EXPECT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }, 20s));
        return screen;
    }
    // Moves the cursor first, so the text is added at the end wherever the cursor stood, for
    // example after a reload.
    static void type(SiteRulesScreen* screen, const QString& text)
    {
        screen->editor()->moveCursor(QTextCursor::End);
        screen->editor()->insertPlainText(text);
    }
    // The debounce falls due; the save runs.
    void pause() { device.clock.advance(SiteRulesScreen::debounce); }
    static QString status(SiteRulesScreen* screen) { return screen->statusLabel()->text(); }
    // Asks the service, not the screen, so it shows what was really saved. It uses the device's
    // own connection, which must therefore be restored before calling this.
    std::optional<SiteRules> stored()
    {
        return test::runTask(device.container->read(siteRulesServiceProvider).getSiteRules("s1"), 20s);
    }
    // Changes the rules through the chat's tool, without going through an open screen, which
    // therefore goes on holding the older version. The registrar is read only for its effect,
    // before the registry is asked for the tool by name.
    void commitFromTheChat(const QString& content)
    {
        device.container->read(foodSafetyToolsRegistrarProvider);
        test::runTask(device.container->read(toolRegistryProvider)
                          .call("siteRules.commit_update", {{"siteId", "s1"}, {"content", content}}),
                      20s);
    }
};

TEST_F(SiteRulesScreenOnPeers, OpensEmptyAndSavesItselfAsVersionOne)
{
    // This setting is static and would carry over into other tests, so it is cleared again after
    // the loops.
    ReducedMotion::setOverride(true);
    for (const auto& [preset, dark] : test::kScreenThemes) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::ScreenWindow window(width);
            SiteRulesScreen* screen = open(window);
            EXPECT_TRUE(screen->editor()->isVisibleTo(screen));
            // Only the first combination of theme and width finds nothing stored, and it does the
            // typing and saving. Later ones open the same record and must still show v1, which
            // proves that opening a screen does not save.
            if (!stored()) {
                EXPECT_EQ(status(screen), "Not saved yet");
                EXPECT_TRUE(screen->editor()->toPlainText().isEmpty());
                type(screen, "Sign-off name: Head Chef");
                // The status changes at the keystroke, before any request is due, because the
                // clock stands still until pause().
                EXPECT_EQ(status(screen), "Saving\u2026");
                pause();
                ASSERT_TRUE(test::waitUntil([&] { return status(screen).startsWith("Saved"); }, 20s));
                // The expected time is read from the device's clock, which does not run on by
                // itself, so the minute cannot change between the save and this check.
                EXPECT_EQ(status(screen), "Saved \u00B7 v1 \u00B7 " + device.clock.now().toString("HH:mm"));
                EXPECT_EQ(stored()->content, "Sign-off name: Head Chef");
            }
            EXPECT_EQ(screen->editor()->toPlainText(), "Sign-off name: Head Chef");
            EXPECT_TRUE(status(screen).startsWith("Saved \u00B7 v1 \u00B7 "));
            EXPECT_TRUE(test::shownTexts(screen).contains("Content"));
            test::expectScreenshot(window.window, QString("fs_ai_site_rules_%1_%2").arg(preset).arg(width));
            EXPECT_TRUE(test::cutAtTheRight(window.window).isEmpty()) << test::cutAtTheRight(window.window).join(", ").toStdString();
        }
    }
    ReducedMotion::setOverride(std::nullopt);
}

TEST_F(SiteRulesScreenOnPeers, AFailedReadShowsItsFailureAndNoEditor)
{
    commitFromTheChat("No nuts");
    // The rules are committed before the connection is cut, so this is a failed read of existing
    // rules, not a site without any.
    cable.cut();
    test::ScreenWindow window(800);
    SiteRulesScreen* screen = open(window);
    ASSERT_TRUE(screen->failureShown());
    EXPECT_FALSE(screen->failureShown()->isEmpty());
    // An empty editor would look like a site with no rules, and typing in it could replace rules
    // that were never read.
    EXPECT_FALSE(screen->editor()->isVisibleTo(screen));
    EXPECT_TRUE(test::shownTexts(screen).contains(*screen->failureShown()));
    cable.restore();
    EXPECT_EQ(stored()->content, "No nuts");
}

TEST_F(SiteRulesScreenOnPeers, AFailedSaveSaysSoUntilASaveSucceeds)
{
    test::ScreenWindow window(800);
    SiteRulesScreen* screen = open(window);
    // Refuses only the writes. With forwardFirst false the table never sees them, and since reads
    // still pass, stored() can confirm that nothing was written.
    wire.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (request.header("X-Amz-Target").endsWith(".PutItem"))
            return test::HttpRelay::Answer{.status = 400,
                                           .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"refused here"})",
                                           .forwardFirst = false};
        return std::nullopt;
    });
    type(screen, "No nuts");
    pause();
    ASSERT_TRUE(test::waitUntil([&] { return status(screen).startsWith("Not saved: "); }, 20s)) << status(screen).toStdString();
    EXPECT_FALSE(stored());
    // An empty handler lets writes through again. The next keystroke starts a new save with the
    // whole text, so the stored result is "No nuts." and not just the full stop.
    wire.answerWith({});
    type(screen, ".");
    pause();
    // The refused save used up no version number, so the first one to succeed is v1.
    ASSERT_TRUE(test::waitUntil([&] { return status(screen).startsWith("Saved \u00B7 v1"); }, 20s)) << status(screen).toStdString();
    EXPECT_EQ(stored()->content, "No nuts.");
}

TEST_F(SiteRulesScreenOnPeers, KeystrokesDuringASlowSaveAreAllStored)
{
    test::ScreenWindow window(800);
    SiteRulesScreen* screen = open(window);
    // Holds back only the write, so the screen can load normally and then stay in the middle of
    // its first save.
    wire.holdWhen([](const test::RecordedRequest& request) {
        return request.header("X-Amz-Target").endsWith(".PutItem");
    });
    type(screen, "Cool room");
    pause();
    // Typing goes on only once the write is being held, so the first save carries just "Cool room"
    // and the rest has to go in a second one.
    ASSERT_TRUE(test::waitUntil([&] { return wire.held() == 1; }, 20s));
    type(screen, " = Refrigerator 1");
    pause();   // due while the first save runs
    EXPECT_EQ(status(screen), "Saving\u2026");
    // The condition is removed before the release, otherwise the second save's write would be held
    // as well.
    wire.holdWhen({});
    wire.release();
    // Waiting for v2 skips the moment when only the first save is done: v1 holds "Cool room" and
    // v2 holds the full text.
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isSaving() && status(screen).startsWith("Saved \u00B7 v2"); }, 20s))
        << status(screen).toStdString();
    EXPECT_EQ(screen->editor()->toPlainText(), "Cool room = Refrigerator 1");
    EXPECT_EQ(stored()->content, "Cool room = Refrigerator 1");
    EXPECT_EQ(stored()->version, 2);
}

TEST_F(SiteRulesScreenOnPeers, ASaveOverAVersionTheChatCommittedReloadsIt)
{
    commitFromTheChat("No nuts");
    test::ScreenWindow window(800);
    SiteRulesScreen* screen = open(window);
    EXPECT_EQ(screen->editor()->toPlainText(), "No nuts");
    // The table moves to version 2 while the open screen still works from version 1.
    commitFromTheChat("No nuts. Gluten-free fryer.");
    type(screen, " Label allergens.");
    pause();
    // The save must not overwrite the newer version. The editor takes over the chat's text, the
    // words just typed are dropped, and the table stays at version 2.
    ASSERT_TRUE(test::waitUntil([&] { return status(screen) == "Changed elsewhere \u2014 reloaded"; }, 20s))
        << status(screen).toStdString();
    EXPECT_EQ(screen->editor()->toPlainText(), "No nuts. Gluten-free fryer.");
    EXPECT_EQ(stored()->version, 2);
    // Typed again on top of the reloaded text, the same words are saved as v3, so the screen has
    // taken over the newer version number as well.
    type(screen, " Label allergens.");
    EXPECT_EQ(status(screen), "Saving\u2026");
    pause();
    ASSERT_TRUE(test::waitUntil([&] { return status(screen).startsWith("Saved \u00B7 v3"); }, 20s));
    EXPECT_EQ(stored()->content, "No nuts. Gluten-free fryer. Label allergens.");
}

TEST_F(SiteRulesScreenOnPeers, ClosingWithASavePendingSavesNothing)
{
    {
        // The inner scope destroys the window while the save is still waiting for its debounce, so
        // the clock reaches the due time only after the screen has closed.
        test::ScreenWindow window(800);
        SiteRulesScreen* screen = open(window);
        type(screen, "Never sent");
    }
    pause();
    // Gives work already under way time to finish, so a save that was sent after all would show up
    // in the table.
    test::settleScreen();
    EXPECT_FALSE(stored());
}

}  // namespace
}  // namespace brelvo

namespace brelvo {
namespace {

TEST_F(SiteRulesScreenOnPeers, AKeystrokeTakenBackWithinTheHalfSecondStillSavesOnce)
{
    commitFromTheChat("No nuts");
    test::ScreenWindow window(800);
    SiteRulesScreen* screen = open(window);
    type(screen, "!");
    // The text is back to what is stored, but the pending save stays. The screen does not compare
    // texts before saving, so the same content is written again as v2.
    screen->editor()->textCursor().deletePreviousChar();
    EXPECT_EQ(screen->editor()->toPlainText(), "No nuts");
    EXPECT_EQ(status(screen), "Saving\u2026");
    pause();
    ASSERT_TRUE(test::waitUntil([&] { return status(screen).startsWith("Saved \u00B7 v2"); }, 20s)) << status(screen).toStdString();
    EXPECT_EQ(stored()->content, "No nuts");
    // Counted after stored() has done its own read, so any request added from here on comes from
    // the screen.
    const int writes = wire.requests().size();
    pause();
    test::settleScreen();
    EXPECT_EQ(wire.requests().size(), writes) << "one save, no more";
}

}  // namespace
}  // namespace brelvo
