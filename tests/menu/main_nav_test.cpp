/*
 * Drives the side menu as a real widget: rows are found by object name and clicked, and the tests
 * read what a recording navigator was asked to do or which dialog came up. The fixture supplies an
 * admin permission guard and the navigator, while each test makes its own ProviderContainer. Rows
 * inside a closed group are not found, so a test opens the group before it clicks an entry there.
 * The last two tests need no widget and check how the session's site and user become the menu's
 * inputs.
 */
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "layout/main_nav.h"
#include "screen_check.h"

#include "common_widgets/alert_dialog.h"

#include "common_widgets/pos_tokens_context.h"
#include "core/permissions/permission_guard.h"
#include "layout/app_menu_activation.h"
#include "layout/app_menu_providers.h"

#include "theme/theme_test_helpers.h"
#include "recording_navigator.h"
#include "run_task.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPushButton>
#include <QDir>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using test::RecordingNavigator;

// Admin permissions with no current staff member and an empty staff list, so the tests can look
// for rows without setting up permissions of their own.
struct Everyone : PermissionContext {
    PermissionService permissionService() const override { return {Permissions::admin, false, false, {}}; }
    std::optional<QString> currentStaffId() const override { return std::nullopt; }
    QList<StaffEntry> staffList() const override { return {}; }
};
// Turns every approval down at once, so an action that needed one would be refused and not leave a
// test waiting for a PIN.
struct NoPin : OverridePinPrompt {
    QCoro::Task<bool> requestApproval(Permissions, std::function<void(const StaffEntry&)>) override { co_return false; }
};
class Menu : public testing::Test {
protected:
    Everyone context;
    NoPin pin;
    test::NoAudit audit;
    ElevatedAccessHolder elevation;
    // Built from the four members above, which must stay declared before it: members are
    // constructed in declaration order and destroyed in reverse.
    PermissionGuard guard{context, pin, audit, elevation};
    RecordingNavigator navigator;

    // Runs pending events first, so that changes from the last click are in place. Hidden buttons
    // with the same name are passed over.
    static QAbstractButton* row(QWidget& nav, const QString& name)
    {
        QCoreApplication::processEvents();
        for (QAbstractButton* button : nav.findChildren<QAbstractButton*>(name)) {
            if (button->isVisibleTo(&nav))
                return button;
        }
        // Null is the answer for "not shown", which the tests use to check that a group is closed.
        return nullptr;
    }
};

TEST_F(Menu, OnTheTillTheSalesGroupIsOpenWithSellSelectedAndAnEntryNavigates)
{
    ThemeController theme;  // the picture shows what staff see
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    ProviderContainer container;
    MainNav nav(container, navigator, guard, "home", "/");
    nav.resize(320, 900);
    nav.show();
    ASSERT_TRUE(row(nav, "menu-sales-Sell"));
    EXPECT_TRUE(row(nav, "menu-sales-Sell")->property("selected").toBool());
    EXPECT_FALSE(row(nav, "menu-inventory-Stock"));
    ASSERT_TRUE(row(nav, "menu-online-Online"));   // the group's single row
    row(nav, "menu-sales-Customers")->click();
    // The order matters: the home menu is set open before the move to customers.
    EXPECT_EQ(navigator.calls, (QStringList{"homeMenu:open", "go:customers"}));
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    brelvo::test::expectScreenshot(nav, QStringLiteral("main_nav_till"));

    // What the picture shows: every group header, the single-row group, Help and About draw an
    // icon in the leading box, and each row is a touch target.
    const QColor muted = PosTokensContext::of(&nav).inkMuted;
    for (const char* name : {"menu-group-sales", "menu-group-foodSafety", "menu-online-Online", "menu-group-inventory",
                             "menu-group-staff", "menu-group-account", "menu-help", "menu-about"}) {
        QAbstractButton* shown = row(nav, name);
        ASSERT_TRUE(shown) << name;
        EXPECT_GE(shown->height(), 48) << name;
        const QImage image = shown->grab().toImage();
        int inked = 0;
        // Looks at a box of 24 by 24 image pixels, x 16 to 39 and y 12 to 35, which is centred in
        // a row 48 high. More than 20 of its 576 pixels must be near the muted ink, enough to tell
        // a thin icon from an empty box. Image pixels match widget units at a device pixel ratio
        // of 1.
        for (int y = 12; y < 36; ++y) {
            for (int x = 16; x < 40; ++x)
                inked += colourNear(image.pixelColor(x, y), muted.rgba(), 8) ? 1 : 0;
        }
        EXPECT_GT(inked, 20) << name << " draws no icon";
    }
}

TEST_F(Menu, AClosedGroupStaysClosedOnTheNextPageAndShowsItsCombinedBadge)
{
    // Three forms, one of them overdue. The badge expected below is 3, so the overdue form is
    // counted once, together with the other two.
    ProviderContainer container{{formsDueTodayProvider.overrideWith([](Ref&) -> QCoro::Task<QList<FormDueToday>> {
        co_return QList<FormDueToday>{{.formId = "a", .overdue = true}, {.formId = "b"}, {.formId = "c"}};
    })}};
    {
        // This menu is destroyed at the end of the block, so the closed state has to be kept
        // outside the widget for the next one to find it.
        MainNav nav(container, navigator, guard, "home", "/");
        nav.show();
        row(nav, "menu-group-sales")->click();
        EXPECT_FALSE(row(nav, "menu-sales-Sell"));
        EXPECT_EQ(row(nav, "menu-group-foodSafety")->property("badge"), 3);
    }
    MainNav next(container, navigator, guard, "customer", "/customers/customers/c1");
    next.show();
    // The page lies under /customers, yet the sales group is not opened again for it.
    EXPECT_FALSE(row(next, "menu-sales-Customers"));
    row(next, "menu-group-inventory")->click();
    ASSERT_TRUE(row(next, "menu-inventory-Stock"));
    // No badge is an unset property, read as an invalid QVariant, and not a badge of 0.
    EXPECT_FALSE(row(next, "menu-group-inventory")->property("badge").isValid());
}

TEST_F(Menu, HelpOpensTheHelpPageOnTopOfThisOne)
{
    ProviderContainer container;
    MainNav nav(container, navigator, guard, "customers", "/customers");
    nav.show();
    row(nav, "menu-help")->click();
    // A push, where the Customers entry used go.
    EXPECT_EQ(navigator.calls, QStringList{"push:help"});
}

TEST_F(Menu, AboutOpensInsideTheWindowAndATapOutsideClosesIt)
{
    ProviderContainer container;
    QWidget window;
    auto* nav = new MainNav(container, navigator, guard, "customers", "/customers", &window);
    window.resize(320, 900);
    window.show();
    row(*nav, "menu-about")->click();
    // Held in a QPointer because closing may delete the dialog; the last check accepts both a
    // deleted and a hidden one.
    QPointer<QDialog> box = window.findChild<QDialog*>("menu-about-box");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isWindow());
    EXPECT_TRUE(box->isVisible());
    // The point is in the dialog's own coordinates, so the dialog widget reaches beyond the box
    // the user sees and receives the outside tap itself.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(box && box->isVisible());
}

struct FailingSignOut : RecordingNavigator {
    QCoro::Task<void> runAction(MenuAction) override
    {
        throw std::runtime_error("The stored session could not be cleared");
        // Not reached, but it makes the function a coroutine. Without it the error would be thrown
        // at the call and not held in the task.
        co_return;
    }
};

TEST_F(Menu, ASignOutThatFailsIsShownNotLost)
{
    ProviderContainer container;
    FailingSignOut failing;
    QWidget window;
    auto* nav = new MainNav(container, failing, guard, "customers", "/customers", &window);
    window.resize(320, 900);
    window.show();
    row(*nav, "menu-group-account")->click();
    ASSERT_TRUE(row(*nav, "menu-account-Sign out"));
    row(*nav, "menu-account-Sign out")->click();
    QCoreApplication::processEvents();
    AlertDialog* alert = nullptr;
    // Skips alerts that exist but are hidden, and keeps the last visible one.
    for (AlertDialog* shown : window.findChildren<AlertDialog*>())
        alert = shown->isVisible() ? shown : alert;
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), "Error");
    QPointer<AlertDialog> closing = alert;
    alert->defaultButton()->click();
    // Waits for the dialog to be deleted, not merely hidden, which may take further turns of the
    // event loop.
    EXPECT_TRUE(test::waitUntil([&] { return closing.isNull(); }));
}

}  // namespace
}  // namespace brelvo

namespace brelvo {
namespace {

TEST(MenuInputsFromTheSession, FollowTheSitesHomeItsSelfOrderingAndTheUsersSites)
{
    ProviderContainer container{
        {currentSiteProvider.overrideWith([](Ref&) -> QCoro::Task<std::optional<Site>> {
             Site site;
             site.primaryFeature = SiteFeature::foodSafety;
             site.enabledFeatures = {SiteFeature::foodSafety, SiteFeature::selfOrder};
             co_return site;
         }),
         currentUserProvider.overrideWith([](Ref&) -> QCoro::Task<std::optional<AppUser>> {
             AppUser user;
             user.sites = {{"a", "Anchor Cafe", "acc"}, {"b", "Bay Kitchen", "acc"}};
             co_return user;
         })}};
    // Reading the providers starts them. The inputs are read once both have a value, so they are
    // not worked out from a session still loading.
    ASSERT_TRUE(test::waitUntil([&] {
        return container.read(currentSiteProvider).hasValue() && container.read(currentUserProvider).hasValue();
    }));
    const MenuInputs inputs = container.read(menuInputsProvider);
    // The primary feature decides the home subtree, selfOrder in the enabled features sets the
    // flag, and two sites are enough for multipleSites.
    EXPECT_EQ(inputs.homeSubtree, Subtree::foodSafety);
    EXPECT_TRUE(inputs.selfOrder);
    EXPECT_TRUE(inputs.multipleSites);
}

TEST(MenuInputsFromTheSession, NoSiteAndNoUserGiveTheTillsMenuWithoutSwitching)
{
    ProviderContainer container{
        {currentSiteProvider.overrideWith([](Ref&) -> QCoro::Task<std::optional<Site>> { co_return std::nullopt; }),
         currentUserProvider.overrideWith([](Ref&) -> QCoro::Task<std::optional<AppUser>> { co_return std::nullopt; })}};
    // Read without waiting, unlike the test above, so the default inputs must come out at once.
    EXPECT_EQ(container.read(menuInputsProvider), MenuInputs{});
}

}  // namespace
}  // namespace brelvo
