/*
 * Builds the till's app bar in a real window and checks what a person would see and press: title,
 * register chip, shortcuts, briefing and tables buttons. BarScene puts fixed values behind the
 * providers the bar reads, and each test shows the window at a width and then looks at the visible
 * actions or clicks through the dialogs. Some changes reach the bar only after events have run, so
 * tests wait for them with waitUntil. The last test takes pictures in two themes and two widths.
 */
#include "fake_clock.h"
#include "floor_plans.h"
#include "screen_check.h"
#include "run_task.h"
#include "signed_in_session.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/connectivity_dot.h"
#include "common_widgets/theme_controller.h"
#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "base/di/provider_container.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "core/session/auth_providers.h"
#include "features/ai/ui/advisor/briefing_icon_widget.h"
#include "features/pos/services/cart_providers.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/products/ui/home_app_bar/home_app_bar.h"
#include "features/settings/services/pub_profile_provider.h"
#include "features/settings/ui/registers/register_choice.h"
#include "features/tables/services/shop_has_tables_provider.h"
#include "layout/account_button.h"
#include "layout/till_app_bar.h"

#include <QDir>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// A register that is not open gets no state at all, and the bar treats that as closed.
Register tillNamed(const QString& id, const QString& name, bool open)
{
    Register till{.id = id, .name = name};
    if (open)
        till.state = RegisterState{.name = QStringLiteral("OPEN")};
    return till;
}

// A signed-in till of "Harbour Cafe" selling as its open register Front, beside the closed Bar,
// the bar at the top of a window of the width asked for.
struct BarScene {
    // The defaults give a signed-in till without tables; each test changes just the argument it is
    // about. Credentials are borrowed, not owned, so the caller must keep them alive longer than
    // the scene.
    explicit BarScene(bool signedIn = true, QList<RestaurantTable> tables = {}, bool opensOnTables = false,
                      AwsCredentialProvider* credentials = nullptr,
                      std::optional<QList<SiteFeature>> features = std::nullopt)
    {
        // Left alone when no features are passed, so the site keeps the defaults of a new Site.
        if (features)
            site.enabledFeatures = *features;
        site.id = "s1";
        site.name = "Harbour Cafe";
        Register front = tillNamed("r1", "Front", true);
        front.opensOnTables = opensOnTables;
        site.registers = {front, tillNamed("r2", "Bar", false)};
        std::optional<AppUser> user;
        if (signedIn)
            user = AppUser{.email = "ana@example.com", .name = "Ana", .id = "u1"};
        // The clock is a member of the scene, so its shared_ptr gets a deleter that does nothing;
        // an ordinary one would delete an object that was never allocated on its own. The
        // credentials below are wrapped the same way.
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            currentUserProvider.overrideWithValue(user),
            currentSiteProvider.overrideWithValue(std::optional<Site>(site)),
            pubProfileFutureProvider.overrideWithValue(std::optional<PubProfile>()),
            test::plansHolding(tables),
            printSetupNowProvider.overrideWithValue(PrintSetup()),
            cartItemsCountProvider.overrideWithValue(3),
        };
        if (credentials)
            overrides.push_back(awsCredentialProviderProvider.overrideWithValue(
                std::shared_ptr<AwsCredentialProvider>(credentials, [](auto*) {})));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // The overrides fix what the site contains, while the chosen site and register are set
        // through their notifiers. The register's id therefore stays changeable, which the
        // switching test needs to see it go from r1 to r2.
        container->read(currentSiteIdProvider.notifier()).set(site.id);
        container->read(currentRegisterIdProvider.notifier()).set(QString("r1"));
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        bar = tillAppBar(*container, &window);
        column->addWidget(bar);
        column->addStretch();
    }
    // Sets the width before showing, so the bar is first laid out at the width under test, and
    // then runs the pending events so that the actions read afterwards are settled.
    void showAt(int width)
    {
        window.resize(width, 120);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
    }
    // The bar's action widgets that show, in order.
    QList<QWidget*> shownActions() const
    {
        // Goes by the action's visibility, because a tool bar shows or hides an added widget
        // through its action. Actions without a widget of their own are skipped.
        QList<QWidget*> shown;
        for (QAction* action : bar->actions())
            if (QWidget* widget = bar->widgetForAction(action); widget && action->isVisible())
                shown.append(widget);
        return shown;
    }

    // The order of these members matters, since they are destroyed from the last to the first: the
    // window takes the bar with it before the container goes, and the clock outlives the container
    // that points to it.
    test::FakeClock clock;
    Site site;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    HomeAppBar* bar = nullptr;
};

TEST(HomeAppBar, FromSixHundredPixelsTheTitleNamesBrelvoAndTheRegisterChipShows)
{
    struct Case {
        int width;
        const char* title;
        bool chip;
    };
    // The two widths lie on either side of the step, one pixel apart, and each gets a fresh scene.
    for (const Case row : {Case{599, "Harbour Cafe", false}, Case{600, "Brelvo: Harbour Cafe", true}}) {
        SCOPED_TRACE(row.width);
        BarScene scene;
        scene.showAt(row.width);
        ASSERT_TRUE(test::waitUntil([&] { return scene.bar->title() == row.title; })) << scene.bar->title().toStdString();
        EXPECT_EQ(scene.shownActions().contains(scene.bar->registerChip()), row.chip);
    }
}

TEST(HomeAppBar, SignedOutItShowsOnlyTheDotAndSignInAndSignedInTheTillsShortcuts)
{
    BarScene out(false);
    out.showAt(800);
    QList<QWidget*> shown = out.shownActions();
    // Cuts off what stands before the dot, so the count of two covers the dot and whatever follows
    // it.
    const QList<QWidget*> trailing = shown.mid(shown.indexOf(out.bar->connectivityDot()));
    ASSERT_EQ(trailing.size(), 2);
    EXPECT_EQ(trailing[1], out.bar->signInButton());
    EXPECT_EQ(trailing[1]->objectName(), "menuSignIn");

    BarScene in;
    in.showAt(800);
    shown = in.shownActions();
    const QList<QWidget*> ends = shown.mid(shown.indexOf(in.bar->connectivityDot()));
    ASSERT_GE(ends.size(), 4);
    // Also guards the cut above: if the dot were not shown, indexOf would give -1, mid would
    // return the whole list, and the first entry would be another widget.
    EXPECT_EQ(ends.first(), in.bar->connectivityDot());
    EXPECT_FALSE(ends.contains(in.bar->signInButton()));
    EXPECT_FALSE(ends.contains(in.bar->tablesButton()));   // the shop has no tables
    // Compared as a list, so the order counts too: cart, new cart, and the account at the very
    // end. What stands between the dot and these three is left open.
    EXPECT_EQ(ends.mid(ends.size() - 3),
              (QList<QWidget*>{in.bar->cartIcon(), in.bar->newCartButton(), in.bar->accountButton()}));
    EXPECT_NE(qobject_cast<AccountButton*>(ends.last()), nullptr);
    EXPECT_EQ(in.bar->cartIcon()->objectName(), "shopping-cart");
    EXPECT_EQ(in.bar->cartIcon()->toolTip(), "List carts");
    // The number comes from the scene's override of cartItemsCountProvider.
    EXPECT_EQ(in.bar->cartIcon()->count(), 3);
}

TEST(HomeAppBar, TheBriefingButtonShowsOnlyForAShopWithTheAdvisor)
{
    BarScene plain;
    plain.showAt(800);
    // The widget exists in the bar even for a shop without the advisor. Not showing therefore
    // means a width of 0, so that it leaves no gap, and not a missing child.
    auto* hidden = plain.bar->findChild<BriefingIconWidget*>();
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->isShown());
    EXPECT_EQ(hidden->width(), 0);

    // Declared before the scene that borrows its provider, so it is destroyed after it. The
    // settings with the advisor's address go in before signing in.
    test::SignedInSession session;
    QJsonObject settings = test::FakeSignInService::fullSettings();
    settings.insert("advisorUrl", "https://advisor.example/briefing");
    session.service.setSettings(settings);
    session.signIn();
    Site advised;
    // Adds the advisor to the features a new Site starts with, instead of replacing them.
    advised.enabledFeatures.push_back(SiteFeature::advisor);
    BarScene scene(true, {}, false, &session.provider, advised.enabledFeatures);
    scene.showAt(800);
    auto* briefing = scene.bar->findChild<BriefingIconWidget*>();
    ASSERT_NE(briefing, nullptr);
    EXPECT_TRUE(briefing->isShown());
    EXPECT_TRUE(scene.shownActions().contains(briefing));
    EXPECT_GE(briefing->width(), 48);
}

TEST(HomeAppBar, TheTablesButtonFollowsTheShopsTablesAndTheRegistersChoice)
{
    RestaurantTable five;
    five.id = "5";
    five.name = "5";
    struct Case {
        const char* name;
        QList<RestaurantTable> tables;
        bool opensOnTables;
        bool shown;
        QString text;
    };
    // In the first row the register opens on tables but the shop has none, and the button stays
    // hidden: the register's choice affects the label, not whether the button shows.
    const Case cases[] = {
        {"no tables", {}, true, false, ""},
        {"tables", {five}, false, true, ""},
        {"register opens on tables", {five}, true, true, "Tables"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        BarScene scene(true, row.tables, row.opensOnTables);
        scene.showAt(800);
        EXPECT_EQ(scene.shownActions().contains(scene.bar->tablesButton()), row.shown);
        EXPECT_EQ(scene.bar->tablesButton()->text(), row.text);
        // A button with no label must name itself in its tooltip.
        if (row.shown && row.text.isEmpty())
            EXPECT_EQ(scene.bar->tablesButton()->toolTip(), "Tables");
    }
}

TEST(HomeAppBar, TheChipShowsWhetherTheRegisterIsOpenAndSwitchesTheDeviceOnceConfirmed)
{
    BarScene scene;
    scene.showAt(1000);
    RegisterChip* chip = scene.bar->registerChip();
    EXPECT_EQ(chip->text(), "Front");
    EXPECT_TRUE(chip->showsOpen());
    EXPECT_EQ(chip->toolTip(), "This device sells as Front. Tap to switch.");

    chip->click();
    RegisterChoiceDialog* choice = nullptr;
    // The assignment inside the condition keeps the dialog that was found, so choice is set once
    // the wait succeeds.
    ASSERT_TRUE(test::waitUntil([&] { return (choice = scene.window.findChild<RegisterChoiceDialog*>()) != nullptr; }));
    ASSERT_NE(choice->option("r2"), nullptr);
    choice->option("r2")->click();
    AlertDialog* confirm = nullptr;
    // Takes only a visible alert, as findChildren also returns hidden ones.
    ASSERT_TRUE(test::waitUntil([&] {
        for (AlertDialog* alert : scene.window.findChildren<AlertDialog*>())
            if (alert->isVisible())
                confirm = alert;
        return confirm != nullptr;
    }));
    QStringList texts;
    for (QLabel* label : confirm->findChildren<QLabel*>())
        texts.append(label->text());
    // The warnings follow from the scene: the print setup is empty, so Bar prints no receipts;
    // tillNamed gives it no card terminal; and it has no state, so it is not open.
    EXPECT_EQ(texts, (QStringList{"Switch this device to Bar?",
                                  "Bar prints no receipts.\n\nBar has no card terminal.\n\nBar is not open: you open it "
                                  "before the first sale, and its cash is counted on its own.\n\nOther devices are not "
                                  "changed."}));
    EXPECT_EQ(confirm->defaultButton()->text(), "Switch to Bar");
    confirm->defaultButton()->click();
    // Confirming changes the device's register id, and the chip's text follows from it. The two
    // are waited for separately, so a failure tells which step did not happen.
    ASSERT_TRUE(test::waitUntil([&] { return scene.container->read(currentRegisterIdProvider) == QString("r2"); }));
    // The closed register's chip is amber.
    ASSERT_TRUE(test::waitUntil([&] { return chip->text() == "Bar"; }));
    EXPECT_FALSE(chip->showsOpen());
}

// Pictures for a person to look at: the bar wide and narrow, light and dark.
TEST(HomeAppBar, Looks)
{
    RestaurantTable five;
    five.id = "5";
    five.name = "5";
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        const PosTokensPtr tokens = presetFor(preset, dark).tokens();
        theme.install(buildPosTheme(tokens));
        for (const int width : {1280, 480}) {
            BarScene scene(true, {five});
            // The picture needs the theme's canvas colour behind the bar, and autoFillBackground
            // makes the window paint it.
            QPalette palette = scene.window.palette();
            palette.setColor(QPalette::Window, tokens->canvas);
            scene.window.setPalette(palette);
            scene.window.setAutoFillBackground(true);
            scene.showAt(width);
            // showAt leaves the window 120 pixels high, so it is cut down to the bar's own height.
            // The short wait lets the new size be laid out and painted before the picture is
            // taken.
            scene.window.resize(width, HomeAppBar::kPreferredHeight);
            QTest::qWait(100);
            // Preset and width are both in the name, so the four pictures do not overwrite each
            // other: till_app_bar_paper_1280 is the wide light one.
            brelvo::test::expectScreenshot(*scene.bar, QStringLiteral("till_app_bar_%1_%2").arg(preset).arg(width));
        }
    }
}

}  // namespace
