// The site choice over the fake sign-in service and site records in DynamoDB Local behind a
// relay the tests script: opening, missing sites, a cut line, one opening at a time, operators.

#include "signed_in_session.h"
#include "screen_check.h"
#include "site_cloud.h"

#include "common_widgets/reduced_motion.h"
#include "common_widgets/status_banner.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "core/session/current_user.h"
#include "base/di/provider_container.h"
#include "common_widgets/row_list_view.h"
#include "features/settings/ui/site_select/site_rows.h"
#include "features/settings/ui/site_select/site_select_screen.h"
#include "layout/screen_registry.h"
#include "routing/app_route_table.h"
#include "routing/app_router_provider.h"

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Wraps an object the fixture owns in the shared pointer a provider wants. The deleter does
// nothing, so the object must outlive the container that holds the pointer.
template <typename T>
std::shared_ptr<T> lentToSiteChoice(T* object)
{
    return std::shared_ptr<T>(object, [](T*) {});
}

// A signed-in user, a store and a router around one screen. The user's list of sites and the
// stored records are separate on purpose: a site that is listed but has no record is what the
// screen must find missing.
class SiteChoice : public testing::Test {
protected:
    void SetUp() override
    {
        session.signIn();
        // The one record stored: of the three default sites, site-2 and site-3 have none and so
        // count as missing.
        cloud.seed(test::siteAttributes("account-1", "site-1", "Harbour Cafe", "2026-01-05T09:00:00+13:00", 1));
    }

    // The signed-in user has `user`'s sites: three unless a test gives others first.
    void open(bool isOperator = false)
    {
        // A test that wants other sites fills the list before calling this; a list that is not
        // empty is left as it is.
        if (user.sites.isEmpty())
            user.sites = {UserSite{"site-1", "Harbour Cafe", "account-1"},
                          UserSite{"site-2", "Old Pier Kiosk", "account-1"},
                          UserSite{"site-3", "Gone Bakery", "account-1"}};
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            authApiClientProvider.overrideWithValue(lentToSiteChoice(&session.api)),
            awsCredentialProviderProvider.overrideWithValue(lentToSiteChoice(&session.provider)),
            siteRemoteRepositoryProvider.overrideWithValue(cloud.sites),
            appRouterProvider.overrideWithValue(lentToSiteChoice(&router)),
            currentUserProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<std::optional<AppUser>> { co_return std::optional<AppUser>(user); }),
            currentUserIsAdminProvider.overrideWithValue(isOperator)});
        // Whatever reacts to the site id must already see the account it belongs to.
        kept = container->listen(currentSiteIdProvider, [this](const std::optional<QString>& siteId) {
            // Runs at the moment the site id changes, so it notes the account as it stood then.
            // Had the account been set after the site, this would hold the old value.
            if (siteId)
                accountSeenWithSite = container->read(currentSiteAccountIdProvider);
        });
        screen = std::make_unique<SiteSelectScreen>(*container);
        screen->resize(700, 760);
        screen->show();
        const QString first = user.sites.first().id;
        // The user comes from a coroutine, so the rows may appear after `show`. The first site's
        // button stands for a filled list, and a null button means not yet.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->openButton(first) && screen->openButton(first)->isVisible(); }, 3000));
    }
    // The row must have its button: a site marked unavailable has none, and this would then follow
    // a null pointer.
    void press(const QString& siteId) { screen->openButton(siteId)->click(); }
    // Waits until no site is being opened, whichever way the opening ended; false when that takes
    // more than eight seconds.
    bool settled() { return QTest::qWaitFor([&] { return !screen->openingSiteId(); }, 8000); }
    // Refreshes since the test last stored a count in `signInRefreshes`. That has to be done after
    // `open` and before the press, or earlier refreshes are counted too.
    int rescopes() const { return session.service.callsTo("/auth/refresh") - signInRefreshes; }

    // Order matters from here down: members are destroyed last to first, so the screen goes before
    // the container it refers to, and the container before the session, store and router lent to
    // it.
    test::SignedInSession session;
    AppUser user = [] {
        AppUser signedIn;
        signedIn.id = QStringLiteral("user-1");
        return signedIn;
    }();
    int signInRefreshes = 0;
    test::SiteCloud cloud;
    Router router{appRouteTable(), RedirectFunction{}, notFoundScreen};
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription kept;
    std::optional<QString> accountSeenWithSite;
    std::unique_ptr<SiteSelectScreen> screen;
};

TEST_F(SiteChoice, OpeningAPresentSiteRescopesSetsTheAccountBeforeTheSiteAndGoesHome)
{
    open();
    // Starting away from "/" makes the location checked at the end a result of the opening.
    router.go("/selectSite");
    signInRefreshes = session.service.callsTo("/auth/refresh");
    press("site-1");
    // Checked straight after the click, with no event loop turn between: the screen has to mark
    // the opening at once for the second press to be ignored.
    EXPECT_EQ(screen->openingSiteId(), std::optional<QString>("site-1"));
    EXPECT_FALSE(screen->openButton("site-1")->isEnabled());
    press("site-2");   // ignored while site-1 opens
    ASSERT_TRUE(QTest::qWaitFor([&] { return container->read(currentSiteIdProvider).has_value(); }, 8000));

    EXPECT_EQ(container->read(currentSiteIdProvider), std::optional<QString>("site-1"));
    EXPECT_EQ(accountSeenWithSite, std::optional<QString>("account-1"));
    EXPECT_EQ(router.location(), "/");
    EXPECT_EQ(rescopes(), 1);
    // site-2 has no record, so had its press been acted on it would have been marked unavailable;
    // the refresh count above would show a second opening as well.
    EXPECT_FALSE(screen->isUnavailable("site-2"));
}

TEST_F(SiteChoice, MissingSitesTurnUnavailableAndTheBannerCountsThem)
{
    ThemeController theme;  // the picture shows what staff see
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    open();
    press("site-2");
    ASSERT_TRUE(settled());
    EXPECT_TRUE(screen->isUnavailable("site-2"));
    // An unavailable row loses its button altogether, so it cannot be pressed again.
    EXPECT_EQ(screen->openButton("site-2"), nullptr);
    EXPECT_EQ(screen->bannerText(), SiteSelectScreen::unavailableText(1));
    EXPECT_TRUE(screen->bannerText().startsWith("One of your sites no longer exists."));

    // The count adds up over presses: the first missing site gives the singular text, the second
    // the plural with a 2.
    press("site-3");
    ASSERT_TRUE(settled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->openButton("site-1") && screen->openButton("site-1")->isVisible(); }, 3000));
    EXPECT_TRUE(screen->bannerText().startsWith("2 of your sites no longer exist. They were probably deleted."));
    EXPECT_NE(screen->findChild<StatusBanner*>("unavailableBanner"), nullptr);
    // Neither press may choose a site, since both ended at a missing record.
    EXPECT_FALSE(container->read(currentSiteIdProvider).has_value());
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    QTest::qWait(50);   // rows added to a shown screen appear on the next turn
    brelvo::test::expectScreenshot(*screen, QStringLiteral("site_select_unavailable"));
}

// A shop's only site, in the app's own window: the row's "Open" shows whole, with no sideways
// scroll bar under the row, also after the window changes its width.
TEST_F(SiteChoice, TheOnlySitesOpenButtonShowsWholeWithNoSidewaysScroll)
{
    ThemeController theme;
    const PosTokensPtr tokens = presetFor("paper", false).tokens();
    theme.install(buildPosTheme(tokens));
    user.sites = {UserSite{"site-1", "Harbour Cafe", "account-1"}};
    open();
    brelvo::test::paintCanvas(*screen, tokens->canvas);
    // Narrower and then wider again, so both directions of a resize are covered.
    for (const int width : {1280, 900, 1280}) {
        SCOPED_TRACE(width);
        screen->resize(width, 800);
        auto* list = screen->findChild<QListView*>("site-rows");
        ASSERT_NE(list, nullptr);
        // The list lays its rows out again on the next turn of the event loop.
        const auto whole = [&] {
            // The button is looked up at every poll, and its rectangle is moved into the
            // viewport's coordinates, because `contains` compares the two in one system. A button
            // cut off at an edge fails.
            QPushButton* button = screen->openButton("site-1");
            return button
                   && list->viewport()->rect().contains(
                       QRect(button->mapTo(list->viewport(), QPoint(0, 0)), button->size()));
        };
        EXPECT_TRUE(QTest::qWaitFor(whole, 3000)) << "the button lies wholly inside its list";
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    }
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    brelvo::test::expectScreenshot(*screen, QStringLiteral("site_select_one_site"));
}

TEST_F(SiteChoice, AFailedReadOpensTheSiteAsPresent)
{
    open();
    // From here the relay answers 500 in place of the database. A failed read says nothing about
    // the record, unlike a read that finds none, so the two must lead to different results.
    cloud.relay.answerWith([](const test::RecordedRequest&) {
        return std::optional(test::HttpRelay::Answer{.status = 500, .body = "{}", .forwardFirst = false});
    });
    press("site-3");   // missing, but the read fails: a till must open its site offline
    ASSERT_TRUE(QTest::qWaitFor([&] { return container->read(currentSiteIdProvider).has_value(); }, 8000));
    EXPECT_EQ(container->read(currentSiteIdProvider), std::optional<QString>("site-3"));
    EXPECT_FALSE(screen->isUnavailable("site-3"));
}

TEST_F(SiteChoice, AnOperatorOpensWithoutARescopeAndSeesTheConsoleButtons)
{
    open(true);
    EXPECT_NE(screen->findChild<QPushButton*>("adminSites"), nullptr);
    EXPECT_NE(screen->findChild<QPushButton*>("debug"), nullptr);
    // The button is there for an operator too, but disabled.
    EXPECT_FALSE(screen->findChild<QPushButton*>("addSite")->isEnabled());
    signInRefreshes = session.service.callsTo("/auth/refresh");
    press("site-1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return container->read(currentSiteIdProvider).has_value(); }, 8000));
    EXPECT_EQ(rescopes(), 0);
}

TEST_F(SiteChoice, StaffSeeNoConsoleButtons)
{
    open(false);
    // `findChild` finds hidden widgets as well, so null means the buttons were not made, not just
    // hidden.
    EXPECT_EQ(screen->findChild<QPushButton*>("adminSites"), nullptr);
    EXPECT_EQ(screen->findChild<QPushButton*>("debug"), nullptr);
}

TEST_F(SiteChoice, ARefreshOfTwoHundredSitesKeepsTheScrollTheCurrentRowAndTheFocusedButton)
{
    // Row and id share their number: s120 is row 120. Filling the list before `open` also keeps
    // the three default sites out.
    for (int i = 0; i < 200; ++i)
        user.sites.append(UserSite{QStringLiteral("s%1").arg(i), QStringLiteral("Site %1").arg(i), "account-1"});
    open();
    // A widget has focus only while its window is active, so the focus check at the end depends on
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    auto* scroll = screen->findChild<QScrollArea*>();
    QPushButton* chosen = screen->openButton("s120");
    ASSERT_NE(chosen, nullptr);
    scroll->ensureWidgetVisible(chosen);
    screen->list()->setCurrentIndex(screen->rows().indexOf("s120"));
    chosen->setFocus();
    QApplication::processEvents();
    const int scrolled = scroll->verticalScrollBar()->value();
    // From the top, a refresh that jumped back to 0 would go unnoticed; the list must be scrolled
    // for an equal value to prove something.
    ASSERT_GT(scrolled, 0);
    EXPECT_TRUE(chosen->isVisible());

    // The provider's coroutine copies `user` when it runs, so the new name reaches the screen once
    // the provider is invalidated. Row 118 lies above the chosen one, where a rebuilt row could
    // shift what is below.
    user.sites[118].name = QStringLiteral("Site 118, renamed");
    container->invalidate(currentUserProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->rows().record(118).site.name.endsWith("renamed"); }, 3000));
    QApplication::processEvents();

    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(screen->list()->currentIndex().row(), 120);
    // The same pointer, not just an equal button: the refresh keeps the row's widget, and with it
    // the focus.
    EXPECT_EQ(screen->openButton("s120"), chosen);
    EXPECT_TRUE(chosen->hasFocus());
    EXPECT_TRUE(chosen->isVisible());
    EXPECT_EQ(screen->rows().data(screen->rows().index(118), Qt::DisplayRole).toString(), "Site 118, renamed");
}

// Pictures for a person to look at: an operator's list with a missing site, in a light and a
// dark preset.
class SiteChoiceLooks : public SiteChoice, public testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(SiteChoiceLooks, AMissingSiteAndTheOperatorsButtons)
{
    // Set before the screen is made, so that motion does not decide what the picture catches.
    ReducedMotion::setOverride(true);
    const auto [preset, dark] = GetParam();
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(preset, dark).tokens();
    theme.install(buildPosTheme(tokens));
    open(true);
    press("site-3");
    ASSERT_TRUE(settled());
    screen->setAutoFillBackground(true);
    QPalette palette = screen->palette();
    palette.setColor(QPalette::Window, tokens->canvas);
    screen->setPalette(palette);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->openButton("site-1") && screen->openButton("site-1")->isVisible(); }, 3000));
    QTest::qWait(50);
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    brelvo::test::expectScreenshot(*screen, QStringLiteral("site_select_%1").arg(preset));
}

// The preset's name becomes the end of the test's name, so a failing picture can be told by it.
INSTANTIATE_TEST_SUITE_P(Presets, SiteChoiceLooks, testing::Values(std::pair{"paper", false}, std::pair{"dusk", true}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
