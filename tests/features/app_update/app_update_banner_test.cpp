/*
 * Drives the update banner with a real update service, a fake https server and a recording
 * launcher, so nothing is installed. The first suite puts the banner alone in a window and follows
 * an offer from check to question to launch or refusal. The second builds the whole till in two
 * colour presets and compares the banner's picture at two widths. In both, an installer must be
 * published before a check runs, and the provider container must exist before a widget is built
 * from it.
 */
#include "features/app_update/update_fixture.h"
#include "features/payments/payment_fixture.h"
#include "features/pos/till_fixture.h"
#include "screen_check.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/panel_prefs.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_banner.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/app_update/app_update_module.h"
#include "features/app_update/ui/app_update_banner.h"
#include "features/pos/pos_module.h"
#include "features/pos/ui/pos_screen.h"
#include "features/products/data/product_merge.h"
#include "features/products/data/products_cached_repository.h"
#include "features/settings/data/local_settings_repository.h"
#include "layout/screen_registry.h"
#include "routing/screen_names.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo::test {
namespace {

using namespace std::chrono_literals;

const QByteArray kBannerInstaller = QByteArray("installer of 2026-11-12 ").repeated(100);

// The banner over a ready update of the fake server.
class UpdateBanner : public testing::Test, public UpdateFixture {
protected:
    // The override is process-wide state, so it is set once for the suite and cleared again
    // afterwards, leaving later suites with the default.
    static void SetUpTestSuite() { ReducedMotion::setOverride(true); }
    static void TearDownTestSuite() { ReducedMotion::setOverride(std::nullopt); }

    void SetUp() override
    {
        // The order matters: service() creates the container, which is a null pointer until then,
        // and the banner's constructor is handed a reference to it.
        publish(kBannerInstaller);
        service();
        window.resize(1280, 400);
        auto* column = new QVBoxLayout(&window);
        banner = new AppUpdateBanner(*container);
        column->addWidget(banner);
        column->addStretch(1);
        window.show();
        QApplication::processEvents();
    }
    // Looks for a visible dialog instead of the first one, because a test that asks twice may
    // still have the answered dialog among the window's children.
    AlertDialog* alert() const
    {
        for (AlertDialog* found : window.findChildren<AlertDialog*>())
            if (found->isVisible())
                return found;
        return nullptr;
    }
    // Presses "Install now" and answers the question with `button` ("Install" or "Not now").
    void installAnswering(const QString& button)
    {
        banner->installButton()->click();
        // A failed ASSERT in a helper leaves the helper, not the test, so the calling test goes on
        // to its own expectations after a timeout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return alert() != nullptr; }, 3000));
        QStringList texts;
        for (const QLabel* label : alert()->findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains("Install the update now?"));
        EXPECT_TRUE(texts.contains("Finish any sale first. Brelvo closes, the installer replaces it, then Brelvo opens again."));
        (button == "Install" ? alert()->defaultButton() : alert()->cancelButton())->click();
        QApplication::processEvents();
        QApplication::processEvents();
    }
    QString snack() const
    {
        // A missing or hidden bar gives an empty string, so a comparison with the expected message
        // fails instead of dereferencing null.
        const auto* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }

    // Declared in the derived class, so it is destroyed with its child banner before the container
    // in the UpdateFixture base that the banner was built on.
    QWidget window;
    AppUpdateBanner* banner = nullptr;
};

// Zero height before the check shows that the layout gives the idle banner no space. The offer
// arises because the published stamp 2026-11-12:0900 is later than the fixture's own
// 2026-11-11:1032.
TEST_F(UpdateBanner, TakesNoRoomUntilAnUpdateIsReadyThenOffersIt)
{
    EXPECT_FALSE(banner->offers());
    EXPECT_EQ(banner->sizeHint().height(), 0);
    checkNow();
    QApplication::processEvents();
    ASSERT_TRUE(banner->offers());
    EXPECT_EQ(banner->banner()->tone(), StatusTone::actionRequired);
    EXPECT_EQ(banner->banner()->titleLabel()->text(), "A new version of Brelvo is ready");
    EXPECT_EQ(banner->banner()->messageLabel()->text(), "Install it when the till is free. It takes about a minute.");
    EXPECT_EQ(banner->laterButton()->text(), "Later");
    EXPECT_EQ(banner->installButton()->text(), "Install now");
}

// The first check falls due 60 s after the service is made. Its download runs over a real socket,
// hence the wait; the check four hours later brings the offer back within advance() itself, so it
// is tested without one.
TEST_F(UpdateBanner, LaterHidesItAtOnceAndTheNextCheckShowsItWithoutADownload)
{
    clock.advance(60s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner->offers(); }, 5000));
    banner->laterButton()->click();
    EXPECT_FALSE(banner->offers());
    // Taken after the download has finished, so an unchanged count at the end proves that the
    // offer came from what was already held.
    const int gets = server.count(QHttpServerRequest::Method::Get);
    clock.advance(4h);
    EXPECT_TRUE(banner->offers());
    EXPECT_EQ(server.count(QHttpServerRequest::Method::Get), gets);
}

// Runs both answers against one offer. Declining must leave the offer and the launcher untouched;
// accepting after the signature file is deleted must drop the offer, start nothing and show the
// reason in the snack bar.
TEST_F(UpdateBanner, NotNowKeepsItAndAnInstallerThatFailsVerificationIsNeverStarted)
{
    checkNow();
    QApplication::processEvents();
    installAnswering("Not now");
    EXPECT_TRUE(banner->offers());
    EXPECT_TRUE(launched->program.isEmpty());

    // Refused, the installer goes with the offer; the next check fetches it again.
    QFile::remove(target() + ".sig");
    installAnswering("Install");
    EXPECT_FALSE(banner->offers());
    EXPECT_TRUE(launched->program.isEmpty());
    EXPECT_EQ(snack(), "Update not installed: signature missing");
}

TEST_F(UpdateBanner, InstallHandsTheVerifiedInstallerToTheLauncher)
{
    checkNow();
    QApplication::processEvents();
    installAnswering("Install");
    EXPECT_EQ(launched->program, target());
    EXPECT_EQ(launched->arguments, QStringList{"/UPDATE"});
    // The launcher of the fixture records the exit code instead of ending the process, which is
    // why the test can still run after a successful install.
    EXPECT_EQ(launched->exitCode, 0);
}

// The till as the route "/" builds it with the app's hooks, an update ready above it.
class TillUpdateBannerLooks : public testing::TestWithParam<std::pair<const char*, bool>> {};

TEST_P(TillUpdateBannerLooks, WideAndNarrow)
{
    ReducedMotion::setOverride(true);
    PanelPrefs::setShared(std::make_shared<PanelPrefs>());
    const auto [preset, dark] = GetParam();
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(preset, dark).tokens();
    theme.install(buildPosTheme(tokens));

    // Supplies the server, folder and dependencies; its own container is not created here, since
    // the till's container runs the service. It is declared before the till because the copied
    // dependencies still point into it, and locals are destroyed in reverse order.
    UpdateFixture update;
    update.publish(kBannerInstaller);
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("settings.db"));
    Product flatWhite;
    flatWhite.id = QStringLiteral("p1");
    flatWhite.name = QStringLiteral("Flat white");
    flatWhite.price = 5;
    std::vector<Override> overrides{
        localSettingsRepositoryProvider.overrideWithValue(std::make_shared<LocalSettingsRepository>(*database)),
        productsListSearchProvider.overrideWith([flatWhite](Ref&, const ProductSearch&) -> QCoro::Task<QList<Product>> {
            co_return QList<Product>{flatWhite};
        }),
        productFutureProvider.overrideWith(
            [](Ref&, const QString&) -> QCoro::Task<std::optional<Product>> { co_return std::nullopt; }),
        appUpdateDepsProvider.overrideWithValue(std::make_shared<AppUpdateDeps>(update.deps)),
    };
    // Has to come before the list is moved into the payment fixture on the next statement.
    appUpdateModule.addOverrides(overrides);
    PaymentFixture till({openRegister()}, std::nullopt, std::move(overrides));
    // The subscription keeps the update provider listened to from before the check until the end
    // of the test, so the offer is there when the screen is built.
    ProviderSubscription kept = till.container->listen(appUpdateProvider, [](const std::optional<AppUpdateReady>&) {});
    runTask(till.container->read(appUpdateProvider.notifier()).checkAgainst(UpdateFixture::kOwnStamp));
    ASSERT_TRUE(till.container->read(appUpdateProvider).has_value());

    ScreenRegistry registry;
    posModule.registerScreens(registry, *till.container);
    std::unique_ptr<QWidget> built(
        registry.buildScreen(ScreenRequest{screens::posScreen, {{"newCart", false}}}, RouteState{}, nullptr));
    QWidget window;
    paintCanvas(window, tokens->canvas);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the widget to a layout installed on the window makes the window its parent and owner,
    // so the unique_ptr has to let go of it or it would be deleted twice.
    layout->addWidget(built.release());
    // QPixmap::save does not create directories, so the folder must exist before the first picture
    // is written.
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const QSize size : {QSize(1280, 720), QSize(480, 800)}) {
        window.resize(size);
        window.show();
        QTest::qWait(400);
        auto* banner = window.findChild<AppUpdateBanner*>();
        ASSERT_NE(banner, nullptr);
        EXPECT_TRUE(banner->offers());
        // The whole till for a person to look at; the check holds the banner, the till's own
        // screen is held by its tests.
        window.grab().save((BRELVO_ARTIFACTS_DIR + "/till_update_banner_%1_%2.png").arg(preset).arg(size.width()));
        expectScreenshot(*banner, QStringLiteral("app_update_banner_%1_%2").arg(preset).arg(size.width()));
        // The mapped point is the part's left edge plus its width. At 480 wide, 480 is exactly
        // flush and 481 is the one pixel of tolerance. Comparing with the requested width also
        // catches contents that force the window to stay wider than asked.
        for (QWidget* part : {static_cast<QWidget*>(banner->banner()), static_cast<QWidget*>(banner->installButton())})
            EXPECT_LE(part->mapTo(&window, QPoint(part->width(), 0)).x(), size.width() + 1);
    }
    kept = {};
}

// The preset name becomes the test's suffix, as in
// Presets/TillUpdateBannerLooks.WideAndNarrow/paper, so it must be unique and hold only characters
// allowed in test names.
INSTANTIATE_TEST_SUITE_P(Presets, TillUpdateBannerLooks, testing::Values(std::pair{"paper", false}, std::pair{"dusk", true}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
}  // namespace brelvo::test
