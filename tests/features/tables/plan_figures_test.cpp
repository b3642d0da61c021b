/*
 * Paints tables, shapes, labels and plan thumbnails into in-memory images and checks their size
 * rules and single pixels. The helper that paints a figure and the one that counts its pixels both
 * place the box 10 units in from the sheet's corner, so that margin has to change in both
 * together. The last test saves a sheet of figures for a person to look at and checks only that
 * the file was written.
 */
#include "features/tables/ui/plan_figures.h"

#include "artifacts.h"

#include "features/tables/model/layout_palette.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

const FigureInk kPaper{.surface = QColor(0xFFFFFF), .ink = QColor(0x1E293B)};
const QColor kOwing(0xDC2626);

RestaurantTable tableOf(double width, double height, int seats = 0)
{
    return RestaurantTable{.id = "t1", .name = "Table 12", .width = width, .height = height, .seats = seats};
}

// The figure painted at scale 1 on a white sheet with 10 units of margin.
QImage painted(const TableFigure& figure)
{
    QImage image(int(figure.table.width) + 20, int(figure.table.height) + 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(10, 10);
    paintTable(painter, figure, kPaper);
    return image;
}

// Pixels of `colour` (within a few steps, for antialiasing) strictly inside the box, its border left out.
int insideCount(const QImage& image, const TableFigure& figure, const QColor& colour)
{
    // The 5-unit inset skips the 3-unit rim and its smoothed edge, so a rim in the searched colour
    // adds nothing to the count. A box 10 units high or less leaves no rows and gives 0.
    int count = 0;
    for (int y = 10 + 5; y < 10 + int(figure.table.height) - 5; ++y)
        for (int x = 10 + 5; x < 10 + int(figure.table.width) - 5; ++x) {
            const QColor at = image.pixelColor(x, y);
            if (std::abs(at.red() - colour.red()) < 6 && std::abs(at.green() - colour.green()) < 6
                && std::abs(at.blue() - colour.blue()) < 6)
                ++count;
        }
    return count;
}

TEST(PlanFigures, TextSizesCornersAndRowsFollowTheTablesBox)
{
    // The three sizes fit 0.24 of the shorter side held between 11 and 22: 60 gives 14.4, while 40
    // would give 9.6 and 120 would give 28.8.
    EXPECT_EQ(tableTextSize(40, 40), 11);
    EXPECT_EQ(tableTextSize(200, 120), 22);
    EXPECT_NEAR(tableTextSize(60, 60), 14.4, 1e-9);
    // The rectangle radii fit 0.18 of the shorter side with a cap of 12: 60 gives 10.8, and 100
    // would give 18. A circle takes half of each side, so a 120 by 60 one is an ellipse.
    EXPECT_NEAR(tableRadius(TableShape::rectangle, 120, 60).x, 10.8, 1e-9);
    EXPECT_EQ(tableRadius(TableShape::rectangle, 200, 100), (CornerRadii{12, 12}));
    EXPECT_EQ(tableRadius(TableShape::circle, 120, 60), (CornerRadii{60, 30}));
    EXPECT_EQ(shapeRadius(LayoutObject{.form = LayoutShapeForm::line}), (CornerRadii{2, 2}));

    const auto seatsAt = [](double height) { return TableFigure{.table = tableOf(80, height, 4)}.showsSeats(); };
    EXPECT_FALSE(seatsAt(50));
    EXPECT_TRUE(seatsAt(52));
    const auto pillAt = [](double height) {
        return TableFigure{.table = tableOf(80, height), .badgeText = QString("$12.00")}.showsBadgePill();
    };
    EXPECT_FALSE(pillAt(47));
    EXPECT_TRUE(pillAt(48));
    EXPECT_EQ(labelText(LayoutLabel{.id = "l"}), "Label");
}

TEST(PlanFigures, TheSelectedTableIsRimmedInBlueAndABadgeTableInItsColour)
{
    struct Case {
        const char* name;
        bool selected;
        std::optional<QColor> badgeColor;
        QColor rim;
    };
    // The second row settles precedence: a table that is both selected and badged keeps the
    // selection blue.
    const Case cases[] = {
        {"selected", true, std::nullopt, QColor::fromRgba(kPlanSelectionBlue)},
        {"selected, with a badge", true, kOwing, QColor::fromRgba(kPlanSelectionBlue)},
        {"with a badge", false, kOwing, kOwing},
    };
    for (const Case& row : cases) {
        // An 80-high box starting at 10 has the middle of its left edge at y 50, well clear of the
        // rounded corners.
        const TableFigure figure{.table = tableOf(120, 80), .selected = row.selected,
                                 .badgeText = QString("$12.00"), .badgeColor = row.badgeColor};
        const QImage image = painted(figure);
        // The middle of the left edge, one unit into the 3-unit rim.
        EXPECT_EQ(image.pixelColor(11, 50).rgb(), row.rim.rgb()) << row.name;
    }
}

TEST(PlanFigures, TheBadgePillIsDrawnOnlyOnATableAtLeast48High)
{
    for (const double height : {47.0, 48.0, 90.0}) {
        const TableFigure figure{.table = tableOf(120, height), .badgeText = QString("$12.00"), .badgeColor = kOwing};
        // The rim takes the badge colour too, even at height 47 where no pill is drawn. The zero
        // expected there holds only because the count leaves the border out.
        const int pill = insideCount(painted(figure), figure, kOwing);
        if (height < 48)
            EXPECT_EQ(pill, 0) << height;
        else
            EXPECT_GT(pill, 100) << height;
    }
}

TEST(PlanFigures, AThumbnailFitsShapesAndTablesAndShowsAPlaceholderWithoutThem)
{
    Layout plan{.id = "p", .name = "Main"};
    plan.labels = {LayoutLabel{.id = "l", .text = "Patio", .x = 10, .y = 10}};
    EXPECT_FALSE(thumbnailFit(plan, {216, 216}));

    // The fit covers the table's box alone: the label at (10, 10) does not stretch the shown area,
    // though it lies far outside it.
    plan.tables = {RestaurantTable{.id = "t", .name = "1", .x = 500, .y = 300, .width = 100, .height = 50}};
    const std::optional<ThumbnailFit> fit = thumbnailFit(plan, {216, 216});
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->scale, 2);
    EXPECT_EQ(fit->shown, QRectF(500, 300, 100, 50));

    // The table fills the middle of the card; a labels-only plan draws only the outline.
    QImage card(216, 216, QImage::Format_ARGB32);
    card.fill(Qt::transparent);
    QPainter painter(&card);
    paintThumbnail(painter, plan, card.size(), Qt::white, QColor(0x94A3B8));
    // The painter has to end before a second one can be opened on the same image further down.
    painter.end();
    // At scale 2 the table covers 200 by 100 of the card, so the centre pixel falls inside it.
    // Without a colour key its fill is the default swatch's.
    EXPECT_EQ(card.pixelColor(108, 108).rgb(), LayoutSwatch::swatchFor(std::nullopt).fill.rgb());

    plan.tables.clear();
    card.fill(Qt::transparent);
    QPainter empty(&card);
    paintThumbnail(empty, plan, card.size(), Qt::white, QColor(0x94A3B8));
    empty.end();
    EXPECT_EQ(card.pixelColor(108, 108).rgb(), QColor(Qt::white).rgb());
    EXPECT_LT(card.pixelColor(6, 108).lightness(), QColor(Qt::white).lightness() - 40);   // the outline, 6 in
}

TEST(PlanFigures, ASheetOfFiguresToLookAt)
{
    QImage sheet(720, 260, QImage::Format_ARGB32);
    sheet.fill(QColor(0xF1F5F9));
    QPainter painter(&sheet);
    painter.translate(20, 20);
    LayoutObject bar{.id = "o1", .name = "Bar", .width = 300, .height = 60, .colorKey = QString("amber")};
    paintShape(painter, bar, false);
    painter.translate(0, 80);
    paintShape(painter, LayoutObject{.id = "o2", .name = "Wall", .width = 300, .height = 10,
                                     .form = LayoutShapeForm::line}, false);
    painter.translate(0, 30);
    paintLabel(painter, LayoutLabel{.id = "l1", .text = "Courtyard"}, true, kPaper);
    // The translations above add up, so the transform is reset to measure the second column from
    // the sheet's own corner.
    painter.resetTransform();
    painter.translate(360, 20);
    RestaurantTable round = tableOf(100, 100, 4);
    round.shape = TableShape::circle;
    round.colorKey = QString("teal");
    paintTable(painter, TableFigure{.table = round, .badgeText = QString("$48.50"), .badgeColor = kOwing}, kPaper);
    painter.translate(120, 0);
    paintTable(painter, TableFigure{.table = tableOf(200, 100, 6), .selected = true}, kPaper);
    painter.translate(0, 130);
    paintTable(painter, TableFigure{.table = tableOf(60, 40), .badgeText = QString("New")}, kPaper);
    painter.end();
    // QImage::save does not create missing folders, so the folder has to exist first.
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    EXPECT_TRUE(sheet.save(BRELVO_ARTIFACTS_DIR + "/tables_plan_figures.png"));
}

}  // namespace
