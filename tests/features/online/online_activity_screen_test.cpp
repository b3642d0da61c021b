/*
 * Checks how a period of visits and orders becomes display text, and how the screen loads, changes
 * period, fails and recovers around that text. The plain test hands a fixed seeded week straight
 * to the view builder. The fixture tests feed the same week through provider overrides, which look
 * at the fixture's fields when they run, so a test changes a field first and then triggers a read.
 */
#include "fake_clock.h"
#include "run_task.h"
#include "screen_check.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/status_banner.h"
#include "common_widgets/theme_controller.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/online/data/campaign_providers.h"
#include "features/online/data/online_activity_repository.h"
#include "features/online/services/online_activity_view.h"
#include "features/online/ui/online_activity_screen.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <stdexcept>

namespace brelvo {
namespace {

// Fixed so that day boundaries do not depend on the time zone of the machine running the tests.
const QTimeZone kScreenZone("Pacific/Auckland");

// A week ending Wednesday 16 December 2026 with a flyer, a window sign that started on the 14th
// with it, and a tag no campaign has.
OnlineActivity seededWeek()
{
    QList<VisitRecord> visits;
    // The stages run 1, 2, 3, 1, 2, so three visits reach stage 2 or beyond and one reaches stage
    // 3. Those are the 3 and the first 1 in the flyer row expected below.
    for (int i = 0; i < 5; ++i)
        visits.append(VisitRecord{QDateTime(QDate(2026, 12, 16), QTime(9, i), kScreenZone), 1 + i % 3, "flyer"});
    visits.append(VisitRecord{QDateTime(QDate(2026, 12, 14), QTime(9, 0), kScreenZone), 2, "radio"});
    visits.append(VisitRecord{QDateTime(QDate(2026, 12, 15), QTime(9, 0), kScreenZone), 1, std::nullopt});
    const QList<OnlineOrderRecord> orders{
        {QDateTime(QDate(2026, 12, 16), QTime(10, 0), kScreenZone), 25.5, 2.55, "flyer", false, true},
        {QDateTime(QDate(2026, 12, 16), QTime(11, 0), kScreenZone), 12, 0, "window", true, true},   // a till sale only
    };
    // From midnight on the 10th to noon on the 16th touches seven calendar days, and days without
    // a visit or an order still get a row.
    return OnlineActivity::summarise(QDateTime(QDate(2026, 12, 10), QTime(0, 0), kScreenZone), orders,
                                     QDateTime(QDate(2026, 12, 16), QTime(12, 0), kScreenZone), visits, kScreenZone);
}

QList<Campaign> seededCampaigns()
{
    return {Campaign{.tag = "flyer", .name = "Summer flyer", .start = QDate(2026, 12, 14)},
            Campaign{.tag = "window", .name = "Window sign", .start = QDate(2026, 12, 14)}};
}

TEST(OnlineActivityView, NamesSourcesByCampaignAndMarksTheDaysTheyStarted)
{
    const OnlineActivityView view = OnlineActivityView::of(seededWeek(), seededCampaigns());
    // Visits are 5 + 1 + 1. The $12 till sale is left out of both figures; with it the line would
    // read 2 orders and $37.50.
    EXPECT_EQ(view.headline, "7 visits, 1 order, $25.50");
    ASSERT_EQ(view.sources.size(), 3);   // the window sign has till sales only: no row
    EXPECT_EQ(view.sources[0], (QStringList{"Summer flyer", "5", "3", "1", "1", "$25.50"}));
    EXPECT_EQ(view.sources[1], (QStringList{"radio", "1", "1", "0", "0", "$0.00"}));
    EXPECT_EQ(view.sources[2].first(), "No tag");
    ASSERT_EQ(view.days.size(), 7);
    EXPECT_EQ(view.days[0], (QStringList{"Wed 16 Dec", "5", "1", "$25.50"}));
    // Days run newest first, so index 2 is two days before the 16th. Both campaigns start then,
    // and both are named on the one row.
    EXPECT_EQ(view.days[2].first(), "Mon 14 Dec · Summer flyer started · Window sign started");

    // A single visit and a single order check the singular words.
    const OnlineActivity one = OnlineActivity::summarise(
        QDateTime(QDate(2026, 12, 16), QTime(0, 0), kScreenZone),
        {{QDateTime(QDate(2026, 12, 16), QTime(10, 0), kScreenZone), 9, 0, std::nullopt, false, true}},
        QDateTime(QDate(2026, 12, 16), QTime(12, 0), kScreenZone),
        {VisitRecord{QDateTime(QDate(2026, 12, 16), QTime(9, 0), kScreenZone), 1, std::nullopt}}, kScreenZone);
    EXPECT_EQ(OnlineActivityView::of(one, {}).headline, "1 visit, 1 order, $9.00");
    EXPECT_TRUE(OnlineStatusLook::of(true).taking);
    EXPECT_EQ(OnlineStatusLook::of(false).text,
              "Your store is live, but closed for orders — customers can browse your menu and prices only. Open it "
              "again under Ordering.");
}

// The screen over a site whose activity and campaigns are given by the test.
class OnlineActivityScreenLooks : public testing::Test {
protected:
    OnlineActivityScreenLooks()
    {
        site.id = "A";
        site.enabledFeatures.append(SiteFeature::selfOrder);
        // The clock is a member of the fixture, so its shared pointer gets a deleter that does
        // nothing; the default one would call delete on a member.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            currentSiteProvider.overrideWith([this](Ref&) -> QCoro::Task<std::optional<Site>> { co_return site; }),
            campaignsProvider.overrideWith([](Ref&) -> QCoro::Task<QList<Campaign>> { co_return seededCampaigns(); }),
            onlineActivityProvider.overrideWith([this](Ref&, const int& days) -> QCoro::Task<OnlineActivity> {
                // Recorded before the throw, so a failed read is counted too.
                asked.append(days);
                if (failing)
                    throw std::runtime_error("SocketException: network is unreachable");
                co_return seededWeek();
            })});
        window.resize(1280, 900);
    }
    // Makes a new screen owned by the window and overwrites the pointer, so an earlier screen has
    // to be deleted first or it stays behind as a second child.
    OnlineActivityScreen& open()
    {
        screen = new OnlineActivityScreen(*container, {}, &window);
        window.show();
        screen->resize(window.size());
        screen->show();
        return *screen;
    }

    test::FakeClock clock{QDateTime(QDate(2026, 12, 16), QTime(12, 0), kScreenZone)};
    Site site;
    bool failing = false;
    QList<int> asked;
    // Declared before the window because members are destroyed in reverse: the window deletes its
    // child screen while the container given to that screen still exists.
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    OnlineActivityScreen* screen = nullptr;
};

TEST_F(OnlineActivityScreenLooks, ThePeriodRefreshAndFailuresReadOnlyTheShownPeriod)
{
    OnlineActivityScreen& shown = open();
    ASSERT_TRUE(test::waitUntil([&] { return shown.shownState() == "loaded"; }));
    EXPECT_EQ(shown.headline()->text(), "7 visits, 1 order, $25.50");
    EXPECT_EQ(shown.banner()->tone(), StatusTone::actionRequired);
    EXPECT_EQ(shown.dayRows()->rowCount(), 7);
    EXPECT_EQ(shown.sourceRows()->item(0, 0)->text(), "Summer flyer");

    shown.periodButton(30)->click();
    EXPECT_EQ(shown.days(), 30);
    ASSERT_TRUE(test::waitUntil([&] { return shown.shownState() == "loaded"; }));
    // One read for the opening period and one for the chosen one; a second 7 here would mean the
    // hidden period was read again.
    EXPECT_EQ(asked, (QList<int>{7, 30}));

    failing = true;
    shown.refreshButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown.shownState() == "error"; }));
    EXPECT_EQ(shown.failure()->text(), "Could not load visits: SocketException: network is unreachable");
    EXPECT_EQ(asked, (QList<int>{7, 30, 30}));
    EXPECT_TRUE(shown.campaignsButton()->isEnabled());

    // The override returned a copy of the site earlier, so changing the field shows nothing until
    // the provider is invalidated. The activity read is still failing at this point, and the
    // banner must turn regardless.
    site.enabledFeatures.append(SiteFeature::onlineCheckout);
    container->invalidate(currentSiteProvider);
    ASSERT_TRUE(test::waitUntil([&] { return shown.banner()->tone() == StatusTone::pass; }));
    EXPECT_EQ(shown.banner()->messageLabel()->text(), "Your store is live — customers can order online.");
}

TEST_F(OnlineActivityScreenLooks, ScreenshotsInPaperAndDuskWideAndNarrow)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    site.enabledFeatures.append(SiteFeature::onlineCheckout);
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::paintCanvas(window, PosTokensContext::of(&window).canvas);
            // Resized before the screen is opened, because open() copies the window's size to the
            // screen.
            window.resize(width, 900);
            // Null on the first pass, where delete does nothing. Later it frees the previous
            // screen, which also takes it out of the window's children.
            delete screen;
            OnlineActivityScreen& shown = open();
            ASSERT_TRUE(test::waitUntil([&] { return shown.shownState() == "loaded"; }));
            EXPECT_EQ(shown.appBar()->title(), "Visits and orders");
            EXPECT_EQ(shown.headline()->text(), "7 visits, 1 order, $25.50");
            EXPECT_EQ(shown.dayRows()->item(0, 1)->text(), "5");
            test::expectScreenshot(window, QStringLiteral("online_activity_%1_%2").arg(preset).arg(width));
        }
    }
}

}  // namespace
}  // namespace brelvo
