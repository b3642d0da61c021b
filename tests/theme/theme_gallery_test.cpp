/*
 * Draws a page of widgets under a theme and compares single pixels of the picture with the theme's
 * tokens. Gallery builds the window and keeps pointers to the widgets of interest; the test
 * installs the theme first, then builds and shows the gallery, takes one screenshot and reads the
 * sampled colours from that image. Sample points are offsets within a widget mapped to the window,
 * so they depend on the sizes and states set in Gallery and on where each widget draws its fill.
 */
#include "common_widgets/canvas_vignette.h"
#include "screen_check.h"
#include "common_widgets/floating_action_button.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "theme_test_helpers.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolBar>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Standard widgets and our own components, laid out as a page behind an app bar.
struct Gallery {
    QWidget* page = new QWidget;   // owned by the vignette
    // Plain pointers into the tree that window owns, so they are good for as long as the Gallery
    // is.
    QToolBar* bar;
    QPushButton* filled;
    QPushButton* disabled;
    QPushButton* outlined;
    QLineEdit* field;
    QCheckBox* ticked;
    QProgressBar* progress;
    PosSwitch* toggle;
    PosChip* chip;
    FloatingActionButton* fab;
    CanvasVignette* vignette;
    std::unique_ptr<QWidget> window;

    Gallery()
    {
        auto* grid = new QGridLayout(page);
        grid->setContentsMargins(24, 24, 24, 24);
        grid->setSpacing(16);
        filled = new QPushButton("Charge $12.50");
        disabled = new QPushButton("Charge");
        disabled->setEnabled(false);
        outlined = new QPushButton("Park sale");
        // Set before the window is shown, so the property is in place when the style sheet is
        // first matched against the button.
        outlined->setProperty("variant", "outlined");
        auto* text = new QPushButton("Discount");
        text->setProperty("variant", "text");
        field = new QLineEdit;
        field->setPlaceholderText("Search products");
        ticked = new QCheckBox("Print receipt");
        ticked->setChecked(true);
        auto* unticked = new QCheckBox("Email receipt");
        auto* radio = new QRadioButton("Eat in");
        // Both radio buttons end up as children of the page, and Qt lets only one of such siblings
        // be on, so "Take away" stays off.
        radio->setChecked(true);
        auto* radio2 = new QRadioButton("Take away");
        progress = new QProgressBar;
        // The default range is 0 to 100, so 60 fills the left end and leaves the right end empty:
        // one bar offers both colours to sample.
        progress->setValue(60);
        progress->setTextVisible(false);
        auto* tabs = new QTabBar;
        tabs->addTab("Products");
        tabs->addTab("Customers");
        auto* list = new QListWidget;
        list->addItems({"Flat white", "Long black", "Cheese scone"});
        list->setCurrentRow(1);
        list->setFixedHeight(110);
        toggle = new PosSwitch;
        toggle->setChecked(true);
        chip = new PosChip("Hot drinks");
        chip->setChecked(true);
        fab = new FloatingActionButton("+");
        auto* muted = new QLabel("Secondary text");
        muted->setForegroundRole(QPalette::PlaceholderText);

        grid->addWidget(new QLabel("Sale"), 0, 0);
        grid->addWidget(muted, 0, 1);
        grid->addWidget(filled, 1, 0);
        grid->addWidget(disabled, 1, 1);
        grid->addWidget(outlined, 2, 0);
        grid->addWidget(text, 2, 1);
        grid->addWidget(field, 3, 0, 1, 2);
        grid->addWidget(ticked, 4, 0);
        grid->addWidget(unticked, 4, 1);
        grid->addWidget(radio, 5, 0);
        grid->addWidget(radio2, 5, 1);
        grid->addWidget(progress, 6, 0, 1, 2);
        grid->addWidget(tabs, 7, 0, 1, 2);
        grid->addWidget(list, 8, 0, 1, 2);
        grid->addWidget(toggle, 9, 0);
        // An aligned widget is not stretched over its cell, so the chip keeps its natural width
        // and the sample near its right edge still falls on it.
        grid->addWidget(chip, 9, 1, Qt::AlignLeft);
        grid->addWidget(fab, 10, 1, Qt::AlignRight);

        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        bar = new QToolBar;
        bar->setProperty("appBar", true);
        bar->addWidget(new QLabel("Brelvo till"));
        bar->setFixedHeight(48);
        vignette = new CanvasVignette(page);
        column->addWidget(bar);
        column->addWidget(vignette);
        window->resize(480, 760);
    }
};

// The offset counts from the widget's top left corner. mapTo() needs window to be an ancestor of
// widget.
QPoint inside(QWidget* widget, QPoint offset, QWidget* window)
{
    return widget->mapTo(window, offset);
}

class GalleryTest : public ::testing::TestWithParam<std::pair<const char*, bool>> {};

TEST_P(GalleryTest, StandardWidgetsWearTheTokens)
{
    const auto [id, dark] = GetParam();
    const PosTokensPtr t = presetFor(id, dark).tokens();
    ThemeController controller;
    controller.install(buildPosTheme(t));
    Gallery gallery;
    gallery.window->show();
    // Lets pending layout and paint events run, because the positions worked out below have to
    // agree with what the picture shows.
    QApplication::processEvents();
    const QImage shot = brelvo::test::expectScreenshot(*gallery.window, QStringLiteral("theme_gallery_%1").arg(id));

    QWidget* w = gallery.window.get();
    // Window coordinates index the image directly, which holds while one logical pixel is one
    // image pixel.
    const auto at = [&](QWidget* widget, QPoint offset) { return shot.pixelColor(inside(widget, offset, w)); };
    // Also used for the disabled button, which sits in the same grid row. Sampling 10 pixels from
    // the left keeps clear of the centred caption.
    const int mid = gallery.filled->height() / 2;
    EXPECT_TRUE(colourNear(at(gallery.bar, {4, 4}), t->bar.rgba(), 2));
    EXPECT_TRUE(colourNear(at(gallery.filled, {10, mid}), t->accent.rgba(), 2));
    EXPECT_TRUE(colourNear(at(gallery.disabled, {10, mid}), t->well.rgba(), 2));
    EXPECT_TRUE(colourNear(at(gallery.field, {6, gallery.field->height() / 2}), t->well.rgba(), 2));
    EXPECT_TRUE(colourNear(at(gallery.progress, {2, gallery.progress->height() / 2}), t->accent.rgba(), 2));
    // Four pixels from the right end lies well beyond the 60 percent that is filled, so the empty
    // groove shows here.
    EXPECT_TRUE(colourNear(at(gallery.progress, {gallery.progress->width() - 4, gallery.progress->height() / 2}),
                           t->well.rgba(), 2));
    EXPECT_TRUE(colourNear(at(gallery.toggle, {8, 16}), t->accent.rgba(), 2));
    EXPECT_TRUE(colourNear(at(gallery.chip, {gallery.chip->width() - 6, 16}), t->accentWash.rgba(), 2));
    EXPECT_TRUE(colourNear(at(gallery.fab, {8, 28}), t->accent.rgba(), 2));
    // The indicator sits at the start, centred: sample its filled corner clear of the tick.
    EXPECT_TRUE(colourNear(at(gallery.ticked, {5, gallery.ticked->height() / 2 - 5}), t->accent.rgba(), 2));
    // The page paints nothing of its own at dim and dark; the vignette below shows its canvas.
    const QPoint pageCentre = inside(gallery.page, {gallery.page->width() / 2, 12}, w);
    // Twelve pixels down falls within the grid's top margin of 24, where no widget covers the
    // canvas.
    EXPECT_TRUE(colourNear(shot.pixelColor(pageCentre), t->canvas.rgba(), 3));
    if (dark) {
        // The vignette is the last item in the window's column, so the window's bottom right
        // corner is its corner too. It has to be darker than the canvas by more than 0.01: for a
        // canvas lightness of 0.20, below 0.19.
        const QColor corner = shot.pixelColor(w->width() - 1, w->height() - 1);
        EXPECT_LT(Oklch::fromColor(corner).l, Oklch::fromColor(t->canvas).l - 0.01);
    }
    // These checks read the tokens themselves and not the picture, on Oklch's lightness scale from
    // 0 for black to 1 for white.
    if (QString(id) == "paper") {
        // A dark bar with light text over light pages.
        EXPECT_LT(Oklch::fromColor(t->bar).l, 0.3);
        EXPECT_GT(Oklch::fromColor(t->canvas).l, 0.9);
    }
}

// The second value of each pair picks the preset's dark variant and also switches on the corner
// check.
INSTANTIATE_TEST_SUITE_P(Presets, GalleryTest,
    ::testing::Values(std::pair{"paper", false}, std::pair{"midnight", true}),
    [](const auto& info) { return std::string(info.param.first); });

}  // namespace
}  // namespace brelvo
