/*
 * Runs the application widget on a real provider container and a settings database in a temporary
 * directory, and checks the opening route, theme mode changes, the platform's brightness and the
 * storefront accent. The container and the app do not exist until start() has run, so each test
 * calls it before touching either. Mode changes go in through the settings notifier, and their
 * effect is read back from the app's theme controller. The accent suite builds on the same fixture
 * and feeds its profile in as an override.
 */
#include "app/my_app.h"

#include "common_widgets/platform_brightness.h"

#include "core/session/loaded_site.h"
#include "core/theme/oklch.h"
#include "features/settings/data/local_settings_repository.h"
#include "features/settings/services/appearance_settings.h"
#include "features/settings/services/pub_profile_provider.h"
#include "layout/placeholder_screen.h"
#include "layout/route_page.h"
#include "layout/router_view.h"

#include "run_task.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Replaces the profile request with a coroutine that finishes with a profile holding this accent.
// The accent is captured by value, because the override is run after this function has returned.
Override accentOf(std::optional<QString> accent)
{
    return pubProfileFutureProvider.overrideWith(
        [accent](Ref&) -> QCoro::Task<std::optional<PubProfile>> { co_return PubProfile{.accent = accent}; });
}

class MyAppTest : public testing::Test {
protected:
    // Appends the settings override to the caller's list, so a test's own overrides still run
    // against the temporary database. The container is built before the app, which is constructed
    // on it.
    void start(std::vector<Override> overrides = {})
    {
        overrides.push_back(localSettingsRepositoryProvider.overrideWithValue(settings));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        app = std::make_unique<MyApp>(*container);
        app->resize(1280, 720);
        app->show();
        // Let the storefront profile arrive.
        test::waitUntil([&] { return !container->read(pubProfileFutureProvider).isLoading(); });
    }
    void setMode(ThemeMode mode) { container->read(appearanceSettingsProvider.notifier()).setMode(mode); }

    // The order of these members matters. They are initialised from top to bottom, each from the
    // one before, and destroyed in reverse: the app goes before its container, and the database
    // closes before its directory is removed.
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::shared_ptr<LocalSettingsRepository> settings = std::make_shared<LocalSettingsRepository>(*database);
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<MyApp> app;
};

TEST_F(MyAppTest, SignedOutItOpensOnTheWelcomeRoute)
{
    start();
    ASSERT_NE(app->routerView()->router(), nullptr);
    EXPECT_EQ(app->routerView()->router()->location(), "/welcome");
    auto* screen = qobject_cast<PlaceholderScreen*>(app->routerView()->topPage()->content());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->screenName(), "WelcomeScreen");
    EXPECT_TRUE(screen->isVisible());
}

TEST_F(MyAppTest, ChangingTheThemeModeReThemesInPlaceOverTwoHundredMillisecondsLinear)
{
    start();
    setMode(ThemeMode::light);
    // Jumps to the end of the light transition instead of waiting for it, so the change to dark
    // below starts from a settled theme.
    app->themeController().transition().setCurrentTime(ThemeController::kTransitionMs);
    EXPECT_EQ(app->themeController().theme(), buildPosTheme(presetFor("paper", false).tokens()));
    // A QPointer turns null when its object is deleted, so the comparisons at the end fail if the
    // theme change rebuilt the view or the page.
    QPointer<RoutePage> page = app->routerView()->topPage();
    QPointer<RouterView> view = app->routerView();

    setMode(ThemeMode::dark);
    const PosTheme dusk = buildPosTheme(presetFor("dusk", true).tokens());
    // The controller reports the target theme, and the application palette already holds it, while
    // the transition is still running.
    EXPECT_EQ(app->themeController().theme(), dusk);
    EXPECT_EQ(QApplication::palette(), dusk.palette);
    EXPECT_TRUE(app->themeController().transitioning());
    EXPECT_EQ(app->themeController().transition().duration(), 200);
    EXPECT_EQ(app->themeController().transition().easingCurve().type(), QEasingCurve::Linear);
    app->themeController().transition().setCurrentTime(200);
    EXPECT_FALSE(app->themeController().transitioning());
    // The same widgets, only re-themed.
    EXPECT_EQ(app->routerView(), view.data());
    EXPECT_EQ(app->routerView()->topPage(), page.data());
}

TEST_F(MyAppTest, FollowingTheSystemFollowsThePlatformWhileTheAppRuns)
{
    // The brightness is set through a static function and does not belong to the app, so it is
    // fixed before the app is built.
    PlatformBrightness::setDarkForTests(false);
    start();
    setMode(ThemeMode::system);
    const PosTheme paper = buildPosTheme(presetFor("paper", false).tokens());
    const PosTheme dusk = buildPosTheme(presetFor("dusk", true).tokens());
    EXPECT_EQ(app->themeController().theme(), paper);

    PlatformBrightness::setDarkForTests(true);
    EXPECT_EQ(app->themeController().theme(), dusk);

    // The platform says its theme changed. It is read from the platform's own palette (the
    // offscreen platform's is light), not from the dusk palette the app has put over it.
    QEvent themeChange(QEvent::ThemeChange);
    QCoreApplication::sendEvent(app->windowHandle(), &themeChange);
    // Polled instead of read at once, so the check also holds when the event's effect comes in a
    // later turn of the event loop.
    EXPECT_TRUE(test::waitUntil([&] { return app->themeController().theme() == paper; }));
    EXPECT_FALSE(PlatformBrightness::isDark());
    EXPECT_EQ(QApplication::palette(), paper.palette);

    // A mode of its own ignores the platform.
    setMode(ThemeMode::dark);
    // The platform ends on light, so a theme that still followed it would be paper here and fail
    // the check.
    PlatformBrightness::setDarkForTests(true);
    PlatformBrightness::setDarkForTests(false);
    EXPECT_EQ(app->themeController().theme(), dusk);
}

struct AccentCase {
    const char* label;
    std::optional<QString> accent;
    std::optional<QColor> expected;   // none: the preset's own accent
};

// GoogleTest finds this function through the argument's namespace and prints the label in place of
// the struct's bytes.
void PrintTo(const AccentCase& c, std::ostream* out)
{
    *out << c.label;
}

class Accent : public MyAppTest, public testing::WithParamInterface<AccentCase> {};

TEST_P(Accent, ColoursBothPresetsOrLeavesThemTheirOwn)
{
    start({accentOf(GetParam().accent)});
    // Presets take their accent as Oklch, so the expected colour is converted first; an empty
    // value stands for a preset left as it is.
    const std::optional<Oklch> expected =
        GetParam().expected ? std::optional(Oklch::fromColor(*GetParam().expected)) : std::nullopt;
    // Both modes run on one container, so the second pass also shows that the accent survives a
    // mode change.
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        setMode(mode);
        const PosPreset preset = mode == ThemeMode::dark ? presetFor("dusk", true) : presetFor("paper", false);
        EXPECT_EQ(app->themeController().theme(), buildPosTheme(preset.withAccent(expected).tokens()));
        if (expected) {
            // Without this the comparison above would also pass if withAccent() changed nothing.
            EXPECT_NE(app->themeController().theme(), buildPosTheme(preset.tokens()));
        }
    }
}

// The first three spellings give one colour. In FF12AB34 the leading FF is not red: the last six
// digits give red 0x12, green 0xAB and blue 0x34. "teal" is a name QColor knows, yet it counts as
// no accent here.
INSTANTIATE_TEST_SUITE_P(MyApp, Accent, testing::Values(
    AccentCase{"six digits after #, opaque", "#12AB34", QColor(0x12, 0xAB, 0x34)},
    AccentCase{"six digits, opaque", "12ab34", QColor(0x12, 0xAB, 0x34)},
    AccentCase{"eight digits", "FF12AB34", QColor(0x12, 0xAB, 0x34)},
    AccentCase{"not a colour", "teal", std::nullopt},
    AccentCase{"no accent", std::nullopt, std::nullopt}));

}  // namespace
}  // namespace brelvo
