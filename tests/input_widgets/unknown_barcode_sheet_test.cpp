/*
 * Checks the sheet offered for an unknown barcode. Its add button copies the code, shows a snack
 * bar and takes the router to the new-product page, while declining or tapping outside leaves
 * clipboard and route as they were. SheetScreen gives the tests an exposed window, a router and a
 * known clipboard text. Each test opens the sheet, clicks in it, then runs the task that opening
 * returned, and reads the results after that.
 */
#include "common_widgets/bottom_sheet.h"
#include "screen_check.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "common_widgets/unknown_barcode_sheet.h"
#include "routing/app_route_table.h"
#include "routing/router.h"
#include "run_task.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

struct SheetScreen {
    SheetScreen()
    {
        window.resize(480, 720);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The clipboard outlives a single test, so a known text goes in first. Without it, the
        // leave tests could find the code that the add test copied.
        QGuiApplication::clipboard()->setText(QStringLiteral("left as it was"));
    }

    BottomSheet* sheet() const { return window.findChild<BottomSheet*>(QStringLiteral("unknown-barcode-sheet")); }
    QPushButton* button(const char* key) const { return window.findChild<QPushButton*>(QString::fromLatin1(key)); }
    // Gives an empty string when there is no top page or the page has no route, so comparing
    // routes never follows a null pointer.
    QString topRoute() const { return router.topPage() && router.topPage()->route ? router.topPage()->route->name : QString(); }

    QWidget window;
    Router router{appRouteTable(), {}, [](const RouteState&) { return ScreenRequest{"NotFound", {}}; }, QStringLiteral("/")};
};

TEST(UnknownBarcodeSheet, AddCopiesTheCodeSaysSoAndOpensTheNewProduct)
{
    ThemeController theme;
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    SheetScreen screen;
    const QString before = screen.topRoute();
    auto shown = showUnknownBarcodeSheet(&screen.window, QStringLiteral("9300601123456"), &screen.router);
    ASSERT_NE(screen.sheet(), nullptr);
    ASSERT_NE(screen.button("unknown-barcode-skip"), nullptr);
    EXPECT_EQ(screen.button("unknown-barcode-add")->text(), "Set up a new product");
    EXPECT_EQ(screen.button("unknown-barcode-skip")->text(), "Not now");

    // The sheet slides into place. The screenshot, the pixel and the edge position below hold for
    // its resting place, so the test waits for the slide to end.
    QTRY_VERIFY(!screen.sheet()->sliding());
    const QImage shot = brelvo::test::expectScreenshot(screen.window, QStringLiteral("unknown_barcode_sheet"));
    // What it shows: the sheet on the surface along the bottom edge, its buttons touch-sized.
    const QWidget* panel = screen.sheet()->panel();
    // A point six pixels in from the panel's bottom right corner, where its plain background
    // should show and not a button.
    const QPoint corner = panel->mapTo(&screen.window, QPoint(panel->width() - 6, panel->height() - 6));
    EXPECT_EQ(shot.pixelColor(corner).rgb(), presetFor("paper", false).tokens()->surface.rgb());
    EXPECT_EQ(panel->mapTo(&screen.window, QPoint(0, panel->height())).y(), screen.window.height());
    EXPECT_GE(screen.button("unknown-barcode-add")->height(), 48);
    EXPECT_GE(screen.button("unknown-barcode-skip")->height(), 48);

    QTest::mouseClick(screen.button("unknown-barcode-add"), Qt::LeftButton);
    test::runTask(std::move(shown));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "9300601123456");
    auto* snack = screen.window.findChild<SnackBar*>();
    ASSERT_NE(snack, nullptr);
    EXPECT_TRUE(snack->isVisible());
    EXPECT_EQ(snack->text(), "Barcode copied - paste it into the new product");
    EXPECT_NE(screen.topRoute(), before);
    EXPECT_EQ(screen.topRoute(), "productAdd");
}

enum class Leave { notNow, tapOutside };

class UnknownBarcodeSheetLeft : public ::testing::TestWithParam<Leave> {};

TEST_P(UnknownBarcodeSheetLeft, LeavesTheClipboardAndOpensNothing)
{
    SheetScreen screen;
    const QString before = screen.topRoute();
    auto shown = showUnknownBarcodeSheet(&screen.window, QStringLiteral("9300601123456"), &screen.router);
    // The outside tap goes to the sheet widget itself, half way across the 480 wide window and 10
    // pixels down from the sheet's top, far above the panel on the bottom edge.
    if (GetParam() == Leave::notNow)
        QTest::mouseClick(screen.button("unknown-barcode-skip"), Qt::LeftButton);
    else
        QTest::mouseClick(screen.sheet(), Qt::LeftButton, {}, {240, 10});
    test::runTask(std::move(shown));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "left as it was");
    EXPECT_EQ(screen.window.findChild<SnackBar*>(), nullptr);
    EXPECT_EQ(screen.topRoute(), before);
}

INSTANTIATE_TEST_SUITE_P(Ways, UnknownBarcodeSheetLeft, ::testing::Values(Leave::notNow, Leave::tapOutside));

}  // namespace
}  // namespace brelvo
