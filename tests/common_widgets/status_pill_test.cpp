/*
 * Builds a page of pills and banners in a preset's colours and compares label positions and
 * painted pixels with what the tokens call for. Expected fills come from resolveStatusTone() asked
 * with the very widget that was painted, so both sides refer to the same place in the window.
 * Pixels are sampled near a widget's right edge at half its height, or in the page's margin, to
 * stay away from text.
 */
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/status_banner.h"
#include "common_widgets/status_pill.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "screen_check.h"

#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// A page in a preset's colours, holding every pill and a few banners.
struct StatusPage {
    QWidget window;
    PosTokensPtr tokens;
    // These three point into the window's widget tree, which owns them, so they are valid only as
    // long as the page lives.
    StatusPill* pill = nullptr;
    StatusBanner* plain = nullptr;
    StatusBanner* titled = nullptr;

    explicit StatusPage(const PosPreset& preset) : tokens(preset.tokens())
    {
        // Attached before any pill or banner is made, so the tokens are in place whenever one of
        // them resolves its tone.
        PosTokensContext::attach(&window, tokens);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, tokens->surface);
        window.setPalette(palette);
        // Makes the window paint its palette's Window colour, the surface that the screenshot test
        // looks for in the margin.
        window.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&window);
        // The side margins add up to the 32 px by which a banner is narrower than the window: 620
        // - 32 = 588.
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(10);
        auto* pills = new QHBoxLayout;
        pill = new StatusPill(StatusTone::pass, QStringLiteral("Passed"));
        pills->addWidget(pill);
        pills->addWidget(new StatusPill(StatusTone::actionRequired, QStringLiteral("Needs action")));
        pills->addWidget(new StatusPill(StatusTone::fail, QStringLiteral("Failed")));
        pills->addWidget(new StatusPill(StatusTone::neutral, QStringLiteral("Not started")));
        pills->addWidget(new StatusPill(StatusTone::info, QStringLiteral("Printer on 192.168.1.40")));
        // Takes up the spare width, so the pills are not stretched across the row.
        pills->addStretch();
        column->addLayout(pills);
        plain = new StatusBanner(StatusTone::info, QStringLiteral("Online orders pause while the till is closed."));
        titled = new StatusBanner(StatusTone::actionRequired, QStringLiteral("The fridge log has no reading since 9:00."),
                                  {.title = QStringLiteral("Temperature check due"), .icon = std::nullopt, .selectable = true});
        column->addWidget(plain);
        column->addWidget(titled);
        column->addWidget(new StatusBanner(StatusTone::fail, QStringLiteral("Card terminal not answering."),
                                           {.title = QStringLiteral("Payments"), .icon = std::nullopt, .selectable = false}));
        column->addWidget(new StatusBanner(StatusTone::pass, QStringLiteral("All setup steps are done.")));
        column->addStretch();
        window.resize(620, 360);
        window.show();
    }
};

TEST(StatusBanner, PutsTheTitleAboveTheMessageOnlyWhenGiven)
{
    StatusPage page(presetFor(QStringLiteral("paper"), false));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
    EXPECT_EQ(page.plain->titleLabel(), nullptr);
    EXPECT_EQ(page.plain->messageLabel()->y(), 12);
    ASSERT_NE(page.titled->titleLabel(), nullptr);
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first row below the
    // title and + 4 is the gap before the message.
    EXPECT_EQ(page.titled->messageLabel()->y(), page.titled->titleLabel()->geometry().bottom() + 1 + 4);
    EXPECT_TRUE(page.titled->messageLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    // The plain banner is built without options, so this checks that text is not selectable by
    // default.
    EXPECT_FALSE(page.plain->messageLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(page.plain->width(), page.window.width() - 32);
}

TEST(StatusPill, PaintsTheSolvedFillAndKeepsItsOwnIcon)
{
    StatusPage page(presetFor(QStringLiteral("dusk"), true));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
    const QImage image = page.pill->grab().toImage();
    const auto solved = resolveStatusTone(StatusTone::pass, page.pill);
    // Four pixels in from the right edge the pill shows its fill and no text. rgb() leaves out the
    // alpha value, so only the colour itself is compared.
    EXPECT_EQ(image.pixelColor(image.width() - 4, image.height() / 2).rgb(), solved->fill.rgb());
    EXPECT_EQ(page.pill->icon(), StatusIcon::checkCircle);
    // The pass tone brings checkCircle when no icon is given; an icon passed to the constructor
    // takes its place.
    EXPECT_EQ(StatusPill(StatusTone::pass, QStringLiteral("Done"), StatusIcon::infoCircle).icon(),
              StatusIcon::infoCircle);
}

TEST(StatusPill, ScreenshotsInALightAndADarkPreset)
{
    // mkpath() also succeeds when the directory already exists, so the test can be run again over
    // earlier pictures.
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const auto& [id, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        // Made anew for each preset and declared before the page, so the page is destroyed first,
        // while its theme controller still exists.
        ThemeController theme;  // the picture shows what staff see
        theme.install(buildPosTheme(presetFor(QString::fromLatin1(id), dark).tokens()));
        StatusPage page(presetFor(QString::fromLatin1(id), dark));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
        const QImage shot =
            brelvo::test::expectScreenshot(page.window, QStringLiteral("status_pills_%1").arg(QString::fromLatin1(id)));
        // What it shows: the pill and the banners in their solved fills, on the page's surface.
        const QPoint pillEnd = page.pill->mapTo(&page.window, QPoint(page.pill->width() - 4, page.pill->height() / 2));
        EXPECT_EQ(shot.pixelColor(pillEnd).rgb(), resolveStatusTone(StatusTone::pass, page.pill)->fill.rgb()) << id;
        // The picture covers the whole window, so a point inside the banner has to be mapped to
        // window coordinates before its pixel is read.
        const QPoint bannerEnd =
            page.titled->mapTo(&page.window, QPoint(page.titled->width() - 6, page.titled->height() / 2));
        EXPECT_EQ(shot.pixelColor(bannerEnd).rgb(), resolveStatusTone(StatusTone::actionRequired, page.titled)->fill.rgb())
            << id;
        // The point (2, 2) lies inside the 16 px margin, where no child covers the surface.
        EXPECT_EQ(shot.pixelColor(2, 2).rgb(), page.tokens->surface.rgb()) << id;
    }
}

}  // namespace
}  // namespace brelvo
