/*
 * Checks the floor plan records and the pure functions around them, without storage or widgets.
 * The record tests send tables, objects, labels and whole plans through toMap and fromMap and
 * compare the results, with a fake clock supplying the time for records that have no stamp. The
 * palette tests check the colours a shape is painted with, and the geometry tests check snapping,
 * bounds, view fitting, and the place and name given to a new element.
 */
#include "fake_clock.h"

#include "exceptions/format_exception.h"
#include "features/tables/model/layout.h"
#include "features/tables/model/layout_geometry.h"
#include "features/tables/model/layout_palette.h"
#include "utils/date_extensions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

using namespace brelvo;

namespace {

QJsonObject object(std::initializer_list<QPair<QString, QJsonValue>> pairs)
{
    return QJsonObject(pairs);
}

class FloorPlanRecords : public testing::Test {
protected:
    // Members are initialised before this body runs, so the clock already exists when its zone is
    // set.
    FloorPlanRecords() { clock.setTimeZone(QTimeZone("Pacific/Auckland")); }
    test::FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(19, 30), QTimeZone("Pacific/Auckland"))};
};

TEST_F(FloorPlanRecords, APlainTableWritesOnlyItsEightKeysAndReadsBackAsItWas)
{
    // Scripted numbers take the place of chance; the test then checks only the length of the id,
    // not its characters.
    test::ScriptedRandomSource random({7});
    const RestaurantTable table = RestaurantTable::create("Table 1", 40, 60, std::nullopt, clock, random);
    EXPECT_EQ(table.id.size(), 14);
    EXPECT_EQ(table.timestamp, toIso8601WithTz(clock.now()));
    // QJsonObject returns its keys sorted, hence the alphabetical list. Rotation, seats and colour
    // are left out while they are unset.
    EXPECT_EQ(table.toMap().keys(),
              (QStringList{"height", "id", "name", "shape", "timestamp", "width", "x", "y"}));
    EXPECT_EQ(RestaurantTable::fromMap(table.toMap(), clock), table);

    // copyWith changes just the fields named here; id, position and stamp carry over from the
    // plain table.
    RestaurantTable dressed = table.copyWith({.rotation = 45, .seats = 4, .colorKey = QString("teal")});
    const QJsonObject map = dressed.toMap();
    EXPECT_EQ(map.value("seats").toInteger(), 4);
    // The field is called colorKey in the record but "color" in the map.
    EXPECT_EQ(map.value("color").toString(), "teal");
    EXPECT_EQ(RestaurantTable::fromMap(map, clock), dressed);
}

TEST_F(FloorPlanRecords, MissingFieldsReadAsTheirDefaultsAndOlderValuesAsTheirNewForms)
{
    // Moves the time on, so that the stamp below can only match if fromMap takes it from the clock
    // at the moment of reading.
    clock.advance(std::chrono::minutes(5));
    const RestaurantTable bare = RestaurantTable::fromMap(object({{"id", "t1"}, {"name", "1"}}), clock);
    EXPECT_EQ(bare, (RestaurantTable{.id = "t1", .name = "1", .timestamp = toIso8601WithTz(clock.now())}));

    const RestaurantTable oval =
        RestaurantTable::fromMap(object({{"id", "t2"}, {"name", "2"}, {"shape", "oval"}, {"seats", 3.7}}), clock);
    EXPECT_EQ(oval.shape, TableShape::circle);
    // A fractional seat count loses its fraction instead of being rounded: 3.7 gives 3, not 4.
    EXPECT_EQ(oval.seats, 3);
    // The old word is not written back, so "oval" turns into "circle" at the next save.
    EXPECT_EQ(oval.toMap().value("shape").toString(), "circle");

    struct Case {
        const char* name;
        QJsonObject map;
        LayoutShapeForm form;
    };
    // In the first row the kind wins over the form: a wall is a line even though its form says
    // circle.
    const Case shapes[] = {
        {"an older wall", object({{"kind", "wall"}, {"form", "circle"}}), LayoutShapeForm::line},
        {"a line", object({{"form", "line"}}), LayoutShapeForm::line},
        {"an oval", object({{"form", "oval"}}), LayoutShapeForm::circle},
        {"an unknown form", object({{"form", "hexagon"}}), LayoutShapeForm::rectangle},
    };
    for (const Case& row : shapes) {
        QJsonObject map = row.map;
        // Adds the fields an object must have, so that each row shows just what it is about. Width
        // and height stay out and come back as 160 by 60.
        map.insert("id", "o1");
        map.insert("name", "Bar");
        map.insert("x", 1);
        map.insert("y", 2);
        const LayoutObject shape = LayoutObject::fromMap(map, clock);
        EXPECT_EQ(shape.form, row.form) << row.name;
        EXPECT_EQ(QSizeF(shape.width, shape.height), QSizeF(160, 60)) << row.name;
    }

    const LayoutLabel label = LayoutLabel::fromMap(object({{"id", "l1"}, {"x", 0}, {"y", 0}}), clock);
    EXPECT_TRUE(label.bold);
    EXPECT_EQ(label.text, "");
    EXPECT_EQ(label.fontSize, 24);
    EXPECT_FALSE(LayoutLabel::fromMap(object({{"id", "l2"}, {"x", 0}, {"y", 0}, {"bold", false}}), clock).bold);

    const Layout plan = Layout::fromMap(object({{"id", "p1"}, {"name", "Patio"}}), clock);
    EXPECT_TRUE(plan.isEmpty());
    // A plan that never had a version reads as having none, not as version 0, and toMap then
    // leaves the key out. The empty lists are still written as empty arrays.
    EXPECT_FALSE(plan.version);
    EXPECT_EQ(plan.toMap().value("objects"), QJsonArray());
    EXPECT_EQ(plan.toMap().keys(), (QStringList{"id", "labels", "name", "objects", "tables", "timestamp"}));
}

TEST_F(FloorPlanRecords, AMapWithoutItsRequiredFieldsCannotBeRead)
{
    // One unreadable element fails the whole plan; it is not dropped silently. The third map has
    // an object with id and name but no position, and the fourth has a label that is a string.
    const QJsonObject broken[] = {
        object({{"name", "no id"}}),
        object({{"id", "p1"}, {"name", "Main"}, {"tables", QJsonArray{object({{"name", "no id"}})}}}),
        object({{"id", "p1"}, {"name", "Main"}, {"objects", QJsonArray{object({{"id", "o1"}, {"name", "Bar"}})}}}),
        object({{"id", "p1"}, {"name", "Main"}, {"labels", QJsonArray{"not a map"}}}),
    };
    for (const QJsonObject& map : broken)
        EXPECT_THROW(Layout::fromMap(map, clock), FormatException) << QJsonDocument(map).toJson().constData();
}

TEST_F(FloorPlanRecords, APlanKeepsItsVersionAndACopyKeepsIdStampAndColour)
{
    Layout plan = Layout::create("Main", clock);
    plan.tables = {RestaurantTable::create("Table 1", 0, 0, QString("t1"), clock)};
    plan.objects = {LayoutObject::create("Bar", 100, 100, 200, 40, LayoutShapeForm::rectangle, clock)};
    plan.labels = {LayoutLabel::create("Patio", 300, 10, clock)};
    plan.version = 3;
    EXPECT_EQ(Layout::fromMap(plan.toMap(), clock), plan);

    // Without this step a copy that took a fresh stamp would look the same as one that kept the
    // old stamp.
    clock.advance(std::chrono::hours(1));
    const Layout renamed = plan.copyWith({.name = QString("Upstairs")});
    EXPECT_EQ(renamed.id, plan.id);
    EXPECT_EQ(renamed.timestamp, plan.timestamp);
    EXPECT_EQ(renamed.version, plan.version);
    EXPECT_EQ(renamed.tables, plan.tables);

    const RestaurantTable teal = plan.tables.first().copyWith({.colorKey = QString("teal")});
    // A field not named in copyWith means "keep", not "clear", so renaming the table must not lose
    // its colour.
    EXPECT_EQ(teal.copyWith({.name = QString("Window")}).colorKey, QString("teal"));
}

TEST(LayoutPalette, ShapesPaintFromTheirSwatchAndWallsAsSolidBars)
{
    EXPECT_EQ(LayoutSwatch::palette().size(), 8);
    EXPECT_EQ(LayoutSwatch::swatchFor(QString("pink")).key, "slate");
    EXPECT_EQ(LayoutSwatch::swatchFor(std::nullopt).key, "slate");
    EXPECT_EQ(LayoutSwatch::swatchFor(QString("violet")).ink, QColor(0x5B21B6));

    const LayoutObject bar{.id = "o1", .name = "Bar", .colorKey = QString("amber")};
    const ShapeStyle room = ShapeStyle::of(bar);
    // rgb() leaves the alpha out, so the colour is compared here and the transparency on its own,
    // within a tolerance.
    EXPECT_EQ(room.fill.rgb(), QColor(0xFEF3C7).rgb());
    EXPECT_NEAR(room.fill.alphaF(), 0.8, 0.01);
    EXPECT_EQ(room.border, QColor(0xFBBF24));
    EXPECT_EQ(room.borderWidth, 1.5);
    EXPECT_TRUE(room.showsName);

    LayoutObject wall = bar;
    // Only the form changes, so the differences below come from being a line and not from another
    // swatch.
    wall.form = LayoutShapeForm::line;
    const ShapeStyle solid = ShapeStyle::of(wall);
    EXPECT_EQ(solid.fill.alpha(), 255);
    EXPECT_EQ(solid.border.alpha(), 0);
    EXPECT_FALSE(solid.showsName);
    EXPECT_EQ(solid.textColor, QColor(Qt::white));
}

TEST(LayoutGeometry, SnapsStepsAndClampsToTheGridAndTheWorld)
{
    // The grid step is 10 and halves round away from zero: 15 goes to 20 and -15 to -20.
    EXPECT_EQ(snapValue(14.9), 10);
    EXPECT_EQ(snapValue(15), 20);
    EXPECT_EQ(snapValue(-15), -20);
    // Sizes under one grid step are kept as they are, larger ones snap, and the last argument is
    // the lower limit: 14 snaps to 10, but a minimum of 24 lifts it to 24.
    EXPECT_EQ(snapSize(true, 7, 2400, 2), 7);
    EXPECT_EQ(snapSize(true, 14, 2400, 2), 10);
    EXPECT_EQ(snapSize(true, 14, 2400, 24), 24);
    // Each row gives a size, then the next one down and up. From 10 upwards steps land on
    // multiples of 10; below that they go by 1, so 10 shrinks to 9 while 9 grows to 10.
    const std::pair<double, std::pair<double, double>> steps[] = {
        {25, {20, 30}}, {20, {10, 30}}, {10, {9, 20}}, {9, {8, 10}}};
    for (const auto& [value, expected] : steps) {
        EXPECT_EQ(stepSize(-1, value, 2400, 2), expected.first) << value;
        EXPECT_EQ(stepSize(1, value, 2400, 2), expected.second) << value;
    }
    // The far edge has to stay inside too: 2400 - 80 = 2320. An element wider than the world goes
    // to 0 instead of a negative position.
    EXPECT_EQ(clampToWorld({2390, -5}, {80, 80}), QPointF(2320, 0));
    EXPECT_EQ(clampToWorld({300, 10}, {2500, 80}).x(), 0);
}

TEST(LayoutGeometry, BoundsOfTurnedElementsLabelsAndWholePlans)
{
    const QRectF turned = rotatedBounds({0, 0, 100, 20}, 90);
    EXPECT_NEAR(turned.width(), 20, 1e-9);
    EXPECT_NEAR(turned.height(), 100, 1e-9);
    // The turn is about the centre, so width and height swap while (50, 10) stays put.
    EXPECT_EQ(turned.center(), QPointF(50, 10));
    EXPECT_EQ(rotatedBounds({0, 0, 100, 20}, -360), QRectF(0, 0, 100, 20));

    const QRectF bar = labelBounds(LayoutLabel{.id = "l", .text = "Bar", .x = 10, .y = 10});
    EXPECT_NEAR(bar.width(), 44.64, 1e-9);
    EXPECT_NEAR(bar.height(), 32.4, 1e-9);
    // An empty label still has a width.
    EXPECT_EQ(labelBounds(LayoutLabel{.id = "l"}).width(), 24);

    Layout plan{.id = "p", .name = "Main"};
    EXPECT_FALSE(computeLayoutBounds(plan));
    plan.tables = {RestaurantTable{.id = "t", .name = "1", .x = 100, .y = 100}};
    plan.objects = {LayoutObject{.id = "o", .name = "Bar", .x = 400, .y = 50, .width = 200, .height = 40}};
    // The table covers 100 to 180 both ways by its default size, and the bar 400 to 600 by 50 to
    // 90; the union runs from (100, 50) to (600, 180).
    EXPECT_EQ(computeLayoutBounds(plan), QRectF(QPointF(100, 50), QPointF(600, 180)));

    const FitTransform fit = fitTransform({0, 0, 100, 100}, {400, 300}, 1.6, 0.05, 0);
    // The height alone would allow 300 / 100 = 3, but the scale stops at the limit of 1.6 passed
    // in.
    EXPECT_EQ(fit.scale, 1.6);
    // The offset is added before scaling, so it is in plan units: (50 + 75) * 1.6 = 200 across.
    const QPointF centre = (QPointF(50, 50) + fit.offset) * fit.scale;
    EXPECT_NEAR(centre.x(), 200, 1e-9);
    EXPECT_NEAR(centre.y(), 150, 1e-9);

    EXPECT_FALSE(recentreDelta({10, 10, 20, 20}, {0, 0, 100, 100}));
    // Only the axis that is out of view moves: the centre at x 160 has to reach 50, a shift of
    // 110, while y is already visible and stays.
    EXPECT_EQ(recentreDelta({150, 10, 20, 20}, {0, 0, 100, 100}), QPointF(110, 0));
    EXPECT_FALSE(recentreDelta({150, 10, 20, 20}, {}));
}

TEST(LayoutGeometry, ANewElementStepsClearOfOthersAndANewTableTakesTheFirstFreeNumber)
{
    const QPointF wished(1200, 900);
    Layout plan{.id = "p", .name = "Main"};
    plan.tables = {RestaurantTable{.id = "t", .name = "1", .x = 1160, .y = 860}};   // centred on the wish
    // The result is a top left corner, so half the size is added to compare centres. The wished
    // spot is taken, and one step of 28 both ways is enough here.
    EXPECT_EQ(placeNewElement(plan, {80, 80}, false, wished) + QPointF(40, 40), wished + QPointF(28, 28));

    plan.tables.clear();
    // Fills the diagonal that the search steps along. With no clear spot found, the element goes
    // to the wished place after all, on top of another.
    for (int i = 0; i < 60; ++i)
        plan.tables.append(RestaurantTable{.id = QString::number(i), .name = "x", .x = 1160 + 28.0 * i,
                                           .y = 860 + 28.0 * i});
    EXPECT_EQ(placeNewElement(plan, {80, 80}, false, wished), QPointF(1160, 860));

    auto named = [](QStringList names) {
        QList<RestaurantTable> tables;
        for (const QString& name : names)
            tables.append(RestaurantTable{.id = name, .name = name});
        return nextTableName(tables);
    };
    // Case and outer spaces are ignored and a bare number counts, so 1, 2 and 3 are taken; "Bar"
    // takes none.
    EXPECT_EQ(named({"Table 1", "table 2", "  3 ", "Bar"}), "Table 4");
    EXPECT_EQ(named({"Table 2", "Table 3"}), "Table 1");
    EXPECT_EQ(named({"Table 1a"}), "Table 1");
    // A number too large to hold is passed over and does not disturb the search for a free one.
    EXPECT_EQ(named({"99999999999999999999999", "Table 1"}), "Table 2");
}

}  // namespace
