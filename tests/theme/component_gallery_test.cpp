// Each shared component in a light and a dark theme: a picture for a person to look at, and what
// the picture must show (text heights per role, touch sizes, the surface and ink colours, icons).

#include "common_widgets/alert_dialog.h"
#include "screen_check.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/master_detail_page.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/reorderable_list_row.h"
#include "common_widgets/setup_tile.h"
#include "common_widgets/status_banner.h"
#include "common_widgets/status_pill.h"
#include "common_widgets/text_buttons.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/status_tone.h"
#include "fake_clock.h"
#include "run_task.h"
#include "layout/app_bar.h"
#include "theme_test_helpers.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// One run of the gallery: the preset and mode handed together to presetFor. They must belong
// together, because an id is looked up within its mode and an unknown one falls back: "linen" with
// dark set gives "dusk". The id also ends the picture's name and the test's name, so it has to be
// unique in the suite and made of letters, digits or underscores.
struct Theme {
    const char* preset;
    bool dark;
};

// Counts the pixels of box that lie within tolerance of colour. The box is in image pixels while
// callers pass widget coordinates, so the two agree only at one image pixel per logical pixel.
int pixelsNear(const QImage& image, const QRect& box, const QColor& colour, int tolerance = 6)
{
    int count = 0;
    // Clipping keeps pixelColor inside the image. A box wholly outside leaves an empty rectangle,
    // whose bottom is above its top, so the loops do not run and the count is 0.
    const QRect inside = box.intersected(image.rect());
    // QRect's bottom() and right() are the last row and column inside it, hence <= and not <.
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += colourNear(image.pixelColor(x, y), colour.rgba(), tolerance) ? 1 : 0;
    }
    return count;
}

int fontPixels(const QWidget* widget)
{
    // QFontInfo gives the size of the font really used. QFont::pixelSize() would be -1 for a font
    // set in points.
    return QFontInfo(widget->font()).pixelSize();
}

// Builds a themed window with an empty column, which each test fills and photographs. Widgets are
// made with plain new because adding them to the column hands them to the window, which deletes
// them. The column itself belongs to the window too, so it is a bare pointer.
class ComponentGallery : public ::testing::TestWithParam<Theme> {
protected:
    void SetUp() override
    {
        ReducedMotion::setOverride(true);   // pictures of where things come to rest
        // The tokens are kept as well as installed, so that the tests compare pixels with the same
        // values the theme was built from.
        tokens = presetFor(GetParam().preset, GetParam().dark).tokens();
        controller.install(buildPosTheme(tokens));
        window.resize(720, 520);
        // The page's own canvas (at dim and dark the vignette behind every route paints it).
        QPalette canvas = window.palette();
        // The tests rely on this colour: it must show through the cut corners of rounded widgets,
        // and the scrim checks ask for something darker than it.
        canvas.setColor(QPalette::Window, tokens->canvas);
        window.setPalette(canvas);
        window.setAutoFillBackground(true);
        column = new QVBoxLayout(&window);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
    }
    // The override is static and would otherwise carry over into later tests. TearDown also runs
    // when an ASSERT has ended the test early.
    void TearDown() override { ReducedMotion::setOverride(std::nullopt); }

    // Shows the window and returns its picture, which is also checked under a name such as
    // component_buttons_paper. Call it once the widgets are in the column; positions read before
    // it may be from before the layout ran. A window that is already shown may be passed through
    // here again, since show() then changes nothing.
    QImage shoot(const char* component)
    {
        window.show();
        // EXPECT and not ASSERT, because a fatal assertion can stand only in a function that
        // returns void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Showing the window posts layout and paint events; they are worked off here so that the
        // picture has the final geometry.
        QApplication::processEvents();
        return brelvo::test::expectScreenshot(window, QStringLiteral("component_%1_%2").arg(component, GetParam().preset));
    }

    // The widget's rectangle in window coordinates, the ones the picture uses. The widget must sit
    // somewhere below the window, as mapTo needs an ancestor. With the default margins the first
    // widget of the column starts at (16, 16).
    QRect in(const QWidget* widget) const { return QRect(widget->mapTo(&window, QPoint()), widget->size()); }

    PosTokensPtr tokens;
    ThemeController controller;
    QWidget window;
    QVBoxLayout* column;
};

TEST_P(ComponentGallery, ButtonsAreTouchSizedWithTheirLabelStyles)
{
    auto* primary = new PrimaryButton("Charge", [] {});
    auto* filled = new QPushButton("Park sale");
    auto* outlined = new QPushButton("Discount");
    outlined->setProperty("variant", "outlined");
    auto* text = new QPushButton("Clear");
    text->setProperty("variant", "text");
    auto* custom = new CustomTextButton("Split bill", textFont(TextRole::titleMedium, QApplication::font()), [] {});
    // On the page, not a bar: the bar's ink would vanish into the canvas of one theme.
    auto* onPage = new PageTextButton("Try again", [] {});
    // The list's type is written out because the pointers have different types and could not be
    // deduced as one. Left alignment keeps each button at its own width; without it the column
    // would stretch it across the window.
    for (QWidget* button : std::initializer_list<QWidget*>{primary, filled, outlined, text, custom, onPage})
        column->addWidget(button, 0, Qt::AlignLeft);
    // The stretch takes the spare height, so the heights measured below are the buttons' own and
    // not a share of the window.
    column->addStretch();
    const QImage image = shoot("buttons");

    for (QWidget* button : std::initializer_list<QWidget*>{primary, filled, outlined, text, custom, onPage})
        EXPECT_GE(button->height(), 48) << button->metaObject()->className();
    // Text edges are blended with what lies behind them, so only the core of the strokes matches
    // the ink. The small threshold proves that the label is there in that colour without fixing
    // its shape.
    EXPECT_GT(pixelsNear(image, in(onPage), tokens->accentOnSurface()), 10);
    EXPECT_EQ(fontPixels(primary), styleOf(TextRole::titleLarge).pixelSize);
    EXPECT_EQ(fontPixels(filled), styleOf(TextRole::labelLarge).pixelSize);
    EXPECT_EQ(filled->font().weight(), styleOf(TextRole::labelLarge).weight);
    EXPECT_EQ(fontPixels(custom), styleOf(TextRole::titleMedium).pixelSize);
    EXPECT_EQ(filled->font().family(), QString::fromLatin1(kTextFamily));
    const QRect fill = in(filled);
    // One point just inside the left edge at half height, past the border and before the label.
    EXPECT_TRUE(colourNear(image.pixelColor(fill.left() + 6, fill.center().y()), tokens->accent.rgba(), 2));
    EXPECT_GT(pixelsNear(image, in(primary), tokens->onAccent), 10);   // the label in on-accent
}

TEST_P(ComponentGallery, FieldsAndCheckBoxesAreTouchSizedAndKeepTheirDrawnOutlines)
{
    auto* field = new QLineEdit("Flat white");
    auto* lines = new QPlainTextEdit("12 Wharf Road\nPort Chalmers");
    lines->setFixedHeight(96);
    auto* box = new QCheckBox("Print receipt");
    // Checked, so that there is an accent fill to look for.
    box->setChecked(true);
    auto* choice = new QComboBox;
    choice->addItems({"Dry store", "Cool room"});
    column->addWidget(field);
    column->addWidget(lines);
    column->addWidget(box, 0, Qt::AlignLeft);
    column->addWidget(choice);
    column->addStretch();
    const QImage image = shoot("fields");

    EXPECT_GE(field->height(), 48);
    EXPECT_GE(box->height(), 48);
    EXPECT_GE(choice->height(), 48);
    // Still the style's own drawing: the field's rounded outline (the accent's while it has focus)
    // on the well, the ticked box filled with the accent.
    const QRect f = in(field);
    // The top two pixel rows of the field, where its outline runs.
    const QRect edge(f.left(), f.top(), f.width(), 2);
    EXPECT_GT(pixelsNear(image, edge, tokens->rule, 10) + pixelsNear(image, edge, tokens->accent, 10), 20);
    EXPECT_TRUE(colourNear(image.pixelColor(f.left() + 8, f.center().y()), tokens->well.rgba(), 4));
    // A box of several lines wears the same rounded outline: its corner shows the canvas, its
    // edges the rule, its inside the well.
    for (const QRect& r : {f, in(lines)}) {
        EXPECT_TRUE(colourNear(image.pixelColor(r.topLeft()), tokens->canvas.rgba(), 4)) << r.height();
        EXPECT_TRUE(colourNear(image.pixelColor(r.bottomRight()), tokens->canvas.rgba(), 4)) << r.height();
        const QRect top(r.left(), r.top(), r.width(), 2);
        EXPECT_GT(pixelsNear(image, top, tokens->rule, 10) + pixelsNear(image, top, tokens->accent, 10), 20) << r.height();
        EXPECT_TRUE(colourNear(image.pixelColor(r.left() + 4, r.center().y()), tokens->well.rgba(), 4)) << r.height();
    }
    const QRect b = in(box);
    // Only the first 24 pixels are searched, which holds the count to the box itself and leaves
    // its label out.
    EXPECT_GT(pixelsNear(image, QRect(b.left(), b.top(), 24, b.height()), tokens->accent, 4), 40);
    // A drop-down wears the field's outline all round, its arrow drawn on the well without a
    // button's square edge: the well runs from its text to the outline at its end, the arrow's
    // glyph in the muted ink at the end.
    const QRect c = in(choice);
    EXPECT_TRUE(colourNear(image.pixelColor(c.topRight()), tokens->canvas.rgba(), 4));
    EXPECT_TRUE(colourNear(image.pixelColor(c.bottomRight()), tokens->canvas.rgba(), 4));
    // The strip is 40 by 2 pixels, so one full row of outline gives at most 40 matches. Asking for
    // more than 30 leaves room for the rounded corner but not for a gap. Only the rule counts
    // here, not the accent of a focused field.
    EXPECT_GT(pixelsNear(image, QRect(c.right() - 40, c.top(), 40, 2), tokens->rule, 10), 30);
    // Three heights that pass above and below the arrow in the middle, where its glyph would break
    // the run of well colour.
    for (int y : {c.top() + 4, c.center().y() - 12, c.bottom() - 4}) {
        // Starts 60 pixels before the right edge and is 58 wide, so its last pixel is 3 short of
        // the edge and the outline stays out. Every pixel must match, so a single dividing line
        // fails the test.
        const QRect strip(c.right() - 60, y, 58, 1);
        EXPECT_EQ(pixelsNear(image, strip, tokens->well, 4), strip.width()) << "at " << y - c.top();
    }
    // The arrow is small and its edges are blended, so the tolerance is far wider than for the
    // flat fills.
    EXPECT_GT(pixelsNear(image, QRect(c.right() - 40, c.top(), 40, c.height()), tokens->inkMuted, 30), 10);
}

TEST_P(ComponentGallery, ListRowsAreTouchSizedInBodyText)
{
    auto* list = new QListWidget;
    list->addItems({"Flat white", "Long black", "Cheese scone"});
    // 168 pixels, which gives each of the three rows up to 56.
    list->setFixedHeight(3 * 56);
    auto* tile = new SetupTile(QIcon(), "Printers", "Receipt and kitchen printers", AppRoute::settingsGeneral,
                               [](const QString&) {});
    auto* row = new ReorderableListRow(0, "Flat white", nullptr, [] {}, false);
    column->addWidget(list);
    column->addWidget(tile);
    column->addWidget(row);
    column->addStretch();
    const QImage image = shoot("list_rows");

    EXPECT_GE(list->visualItemRect(list->item(0)).height(), 48);
    EXPECT_EQ(fontPixels(list), styleOf(TextRole::bodyLarge).pixelSize);
    EXPECT_GE(tile->height(), 72);
    EXPECT_EQ(fontPixels(tile->titleLabel()), styleOf(TextRole::bodyLarge).pixelSize);
    EXPECT_EQ(fontPixels(tile->subtitleLabel()), styleOf(TextRole::bodyMedium).pixelSize);
    EXPECT_GE(row->height(), 48);
    // The tile's chevron and the row's drag handle are drawn in the muted ink.
    const QRect chevron = in(tile);
    // The rectangle named chevron is the whole tile. The strip cut from it runs from 36 to 13
    // pixels before the right edge, so muted text further left cannot stand in for the icon.
    EXPECT_GT(pixelsNear(image, QRect(chevron.right() - 36, chevron.top(), 24, chevron.height()), tokens->inkMuted), 8);
    const QRect handle = in(row);
    // Likewise the whole row is narrowed to its first 48 pixels, where the handle is drawn.
    EXPECT_GT(pixelsNear(image, QRect(handle.left(), handle.top(), 48, handle.height()), tokens->inkMuted), 8);
}

// A menu is a window of its own, so this test takes the picture of the menu directly instead of
// using shoot, and actionGeometry already gives positions within that picture.
TEST_P(ComponentGallery, MenuRowsAreTouchSizedOnTheSurface)
{
    QMenu menu;
    menu.addAction("Reprint receipt");
    menu.addAction("Email receipt");
    // popup() returns at once; exec() would wait here for a choice that nobody makes.
    menu.popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QImage image = brelvo::test::expectScreenshot(menu, QStringLiteral("component_menu_%1").arg(GetParam().preset));
    for (QAction* action : menu.actions())
        EXPECT_GE(menu.actionGeometry(action).height(), 48) << action->text().toStdString();
    const QRect first = menu.actionGeometry(menu.actions().front());
    // Near the right end of the row, beyond its text, so the point shows the background.
    EXPECT_TRUE(colourNear(image.pixelColor(first.right() - 4, first.center().y()), tokens->surface.rgba(), 2));
    EXPECT_GT(pixelsNear(image, first, tokens->ink), 10);
    menu.close();
}

TEST_P(ComponentGallery, TheAppBarIsFiftySixHighWithItsTitleAfterSixteen)
{
    auto* screen = new QWidget;
    auto* screenColumn = new QVBoxLayout(screen);
    screenColumn->setContentsMargins(0, 0, 0, 0);
    auto* bar = new AppBar(screen, "Settings");
    bar->addTrailing(new ActionTextButton("Save", [] {}));
    screenColumn->addWidget(bar);
    screenColumn->addStretch();
    // Without margins the bar reaches the window's edges, as it does at the top of a real page.
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(screen);
    const QImage image = shoot("app_bar");

    EXPECT_EQ(bar->height(), AppBar::kHeight);
    EXPECT_EQ(bar->leading(), nullptr);   // no page to go back to, no menu
    // The title starts at the plain spacing because there is no leading button before it, which
    // the line above makes sure of.
    EXPECT_EQ(bar->titleLabel()->x(), AppBar::kTitleSpacing);
    EXPECT_EQ(fontPixels(bar->titleLabel()), styleOf(TextRole::appBarTitle).pixelSize);
    const QRect shown = in(bar);
    // Two pixels below the top edge, above the line of text, so the bar's own colour is read.
    EXPECT_TRUE(colourNear(image.pixelColor(shown.center().x(), shown.top() + 2), tokens->bar.rgba(), 2));
    EXPECT_GT(pixelsNear(image, in(bar->titleLabel()), tokens->barInk), 10);
}

TEST_P(ComponentGallery, AnAlertOpensInsideTheWindowOverAScrim)
{
    auto* page = new QLabel("Sale 1042");
    column->addWidget(page);
    // The window is shown before the alert is asked for, because the alert covers the window that
    // its page stands in.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto task = showAlertDialog(page, "Void this sale?", "It cannot be undone.", "Keep", "Void");
    // No events are processed between the call and this search, so showAlertDialog must have
    // created the dialog before it returned its task.
    auto* dialog = window.findChild<AlertDialog*>();
    ASSERT_NE(dialog, nullptr);
    const QImage image = shoot("dialog");

    // The dialog widget covers the whole window and so carries the scrim; the visible box is its
    // card, measured next.
    EXPECT_EQ(in(dialog), window.rect());
    const QRect card = in(dialog->card());
    EXPECT_TRUE(colourNear(image.pixelColor(card.center().x(), card.top() + 8), tokens->surface.rgba(), 2));
    // The scrim darkens what is behind it.
    EXPECT_LT(image.pixelColor(2, 2).lightnessF(), QColor(tokens->canvas).lightnessF());
    // The title is found by its text, as the dialog's labels are searched at all depths.
    QLabel* title = nullptr;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text() == "Void this sale?")
            title = label;
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(fontPixels(title), styleOf(TextRole::dialogTitle).pixelSize);
    EXPECT_GE(dialog->defaultButton()->height(), 48);
    // The click answers the alert and so comes last, after everything that reads the dialog.
    QTest::mouseClick(dialog->defaultButton(), Qt::LeftButton);
    // The answer arrives from the event loop; an alert left waiting would outlive the test.
    EXPECT_TRUE(test::waitUntil([&] { return task.isReady(); }));
}

TEST_P(ComponentGallery, TheSheetRestsOnTheBottomEdgeOnTheSurface)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The sheet is a child of the window but lives on the stack. It is destroyed at the end of the
    // test, before the window, and takes itself off the window's children, so it is not deleted
    // twice.
    BottomSheet sheet(&window);
    auto* content = new QLabel("Unknown barcode");
    setTextRole(content, TextRole::titleLarge);
    sheet.setContent(content);
    sheet.open();
    const QImage image = shoot("sheet");

    // QRect's bottom() is the last row inside, so a panel flush with the edge of a 520 pixel
    // window ends at 519.
    EXPECT_EQ(in(sheet.panel()).bottom(), window.height() - 1);
    const QRect panel = in(sheet.panel());
    EXPECT_TRUE(colourNear(image.pixelColor(panel.right() - 24, panel.bottom() - 4), tokens->surface.rgba(), 2));
    EXPECT_EQ(fontPixels(content), styleOf(TextRole::titleLarge).pixelSize);
    EXPECT_LT(image.pixelColor(2, 2).lightnessF(), QColor(tokens->canvas).lightnessF());   // the scrim
}

TEST_P(ComponentGallery, BannersAndPillsWearTheSolvedTonesWithTheirIcons)
{
    // No icon is given, yet the left end of the banner is searched for one below: it has to come
    // with the tone.
    auto* banner = new StatusBanner(StatusTone::fail, "Card terminal not answering.",
                                    {.title = QStringLiteral("Payments"), .icon = std::nullopt, .selectable = false});
    auto* pill = new StatusPill(StatusTone::pass, "Passed");
    column->addWidget(banner);
    column->addWidget(pill, 0, Qt::AlignLeft);
    column->addStretch();
    const QImage image = shoot("banners_pills");

    // The expected colours are solved from the same tokens that the theme uses. The test thus
    // proves that the widgets wear the solved tone, not that the tone is a good one.
    const auto fail = StatusToneX::solveFor(StatusTone::fail, *tokens);
    const auto pass = StatusToneX::solveFor(StatusTone::pass, *tokens);
    const QRect b = in(banner);
    EXPECT_TRUE(colourNear(image.pixelColor(b.right() - 6, b.center().y()), fail->fill.rgba(), 2));
    EXPECT_GT(pixelsNear(image, QRect(b.left(), b.top(), 48, b.height()), fail->ink), 10);   // its icon
    EXPECT_EQ(fontPixels(banner->titleLabel()), styleOf(TextRole::statusTitle).pixelSize);
    EXPECT_EQ(fontPixels(banner->messageLabel()), styleOf(TextRole::statusMessage).pixelSize);
    const QRect p = in(pill);
    EXPECT_TRUE(colourNear(image.pixelColor(p.right() - 4, p.center().y()), pass->fill.rgba(), 2));
    // The pill's icon is looked for in the tone's text colour, where the banner's was in its ink.
    // It is smaller too, hence the narrower strip and the lower count.
    EXPECT_GT(pixelsNear(image, QRect(p.left(), p.top(), 24, p.height()), pass->text), 4);   // its icon
}

TEST_P(ComponentGallery, TheMasterDetailPageDocksItsPanelOnTheSurface)
{
    // The page takes its time from this clock, which moves only when the test advances it.
    test::FakeClock clock;
    auto* master = new QLabel("Orders");
    auto* panel = new QLabel("Order 1042");
    setTextRole(panel, TextRole::titleMedium);
    auto* page = new MasterDetailPage({.master = master, .panel = panel}, clock);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // 60 steps of 16 ms add up to 960 ms, given in frame-sized steps so that whatever the page
    // times by this clock can finish before the picture.
    for (int i = 0; i < 60; ++i)
        clock.advance(std::chrono::milliseconds(16));
    const QImage image = shoot("master_detail");

    // Fatal, because the checks that follow describe the docked panel and would mislead if the
    // page had laid itself out otherwise.
    ASSERT_TRUE(page->isDocked());
    const QRect sheet = in(page->sheet());
    EXPECT_GT(sheet.width(), 200);
    EXPECT_TRUE(colourNear(image.pixelColor(sheet.right() - 4, sheet.bottom() - 4), tokens->surface.rgba(), 2));
    EXPECT_GT(pixelsNear(image, in(panel), tokens->ink), 10);
}

// Runs every test above once in a light and once in a dark preset. The last argument names the
// runs by preset instead of by index.
INSTANTIATE_TEST_SUITE_P(Themes, ComponentGallery,
                         ::testing::Values(Theme{"paper", false}, Theme{"midnight", true}),
                         [](const auto& info) { return std::string(info.param.preset); });

}  // namespace
}  // namespace brelvo
