#include "fake_clock.h"

#include "base/random_source.h"
#include "features/tables/model/layout_editor.h"
#include "features/tables/model/layout_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brelvo;

// Named, as a unity batch joins the anonymous namespaces of the area's tests.
namespace layouteditormodel {

RestaurantTable table(QString id, double x, double y, double w = 80, double h = 80)
{
    return RestaurantTable{.id = std::move(id), .name = "Table 1", .x = x, .y = y, .width = w, .height = h};
}

class LayoutEditorModel : public ::testing::Test {
protected:
    LayoutEditor open(Layout plan) { return LayoutEditor(std::move(plan), clock, random); }
    Layout planWith(QList<RestaurantTable> tables, QList<LayoutObject> objects = {})
    {
        return Layout{.id = "p", .name = "Dining", .tables = std::move(tables), .objects = std::move(objects),
                      .version = 3};
    }
    // A move of the element by `offset`, as the canvas reports it, ended.
    static void drag(LayoutEditor& editor, const QString& id, QPointF offset)
    {
        const RestaurantTable start = *std::find_if(editor.layout().tables.begin(), editor.layout().tables.end(),
                                                    [&](const auto& t) { return t.id == id; });
        editor.beginGesture(start);
        const QPointF at = editor.movedTo(offset, QSizeF(start.width, start.height));
        editor.preview(editor.replaceTable(start.copyWith({.x = at.x(), .y = at.y()})));
        editor.commitShown();
    }

    test::FakeClock clock;
    SeededRandomSource random{7};
};

TEST_F(LayoutEditorModel, TheHistoryKeepsEightyPlansAndRunsOfOneFieldAreOneStep)
{
    LayoutEditor editor = open(planWith({table("t", 100, 100)}));
    EXPECT_FALSE(editor.dirty());
    for (int i = 0; i < 85; ++i)
        editor.commit(editor.layout().copyWith({.name = QString::number(i)}));
    EXPECT_EQ(editor.historySize(), 80);
    int undos = 0;
    while (editor.canUndo()) {
        editor.undo();
        ++undos;
    }
    EXPECT_EQ(undos, 79);
    EXPECT_EQ(editor.layout().name, "5");   // the oldest kept

    // Typing a name, dragging the rotation slider, typing again: three steps.
    LayoutEditor typed = open(planWith({table("t", 100, 100)}));
    RestaurantTable t = typed.layout().tables[0];
    for (const QString name : {"P", "Pa", "Pat"}) {
        t.name = name;
        typed.edit(t, "name");
    }
    for (const double r : {10.0, 20.0}) {
        t.rotation = r;
        typed.edit(t, "rotation");
    }
    t.name = "Patio";
    typed.edit(t, "name");
    EXPECT_EQ(typed.historySize(), 4);
    typed.undo();
    typed.undo();
    EXPECT_EQ(typed.layout().tables[0].name, "Pat");
    EXPECT_EQ(typed.layout().tables[0].rotation, 0);
    typed.undo();
    EXPECT_EQ(typed.layout().tables[0].name, "Table 1");
    EXPECT_TRUE(typed.dirty());
}

TEST_F(LayoutEditorModel, UndoClearsASelectionThatNoLongerExistsAndRecordingTheSamePlanIsNothing)
{
    LayoutEditor editor = open(planWith({}));
    editor.addTable(TableShape::rectangle, QPointF(1200, 900));
    ASSERT_TRUE(editor.selected());
    const QString added = *editor.selectedId();
    EXPECT_EQ(editor.layout().tables[0].name, "Table 1");
    drag(editor, added, QPointF(13, 27));
    editor.undo();
    EXPECT_EQ(editor.selectedId(), added);   // the move undone, the table still there
    editor.undo();
    EXPECT_FALSE(editor.selectedId());

    // A press without a drag records nothing; a drag that comes back still records a step.
    LayoutEditor pressed = open(planWith({table("t", 100, 100)}));
    pressed.beginGesture(pressed.layout().tables[0]);
    pressed.commitShown();
    EXPECT_EQ(pressed.historySize(), 1);
    EXPECT_FALSE(pressed.dirty());
    drag(pressed, "t", QPointF(2, -3));   // snapped back to where it was
    EXPECT_EQ(pressed.historySize(), 2);
    EXPECT_TRUE(pressed.dirty());
}

TEST_F(LayoutEditorModel, MovesSnapAndStayInTheWorldResizesKeepTheOppositeSideRotationsSnapTo15)
{
    LayoutEditor editor = open(planWith({table("t", 100, 100)}));
    drag(editor, "t", QPointF(13, 27));
    EXPECT_EQ(QPointF(editor.layout().tables[0].x, editor.layout().tables[0].y), QPointF(110, 130));
    drag(editor, "t", QPointF(2390, 0));
    EXPECT_EQ(editor.layout().tables[0].x, 2320);

    LayoutEditor sized = open(planWith({table("t", 100, 100)}));
    sized.beginGesture(sized.layout().tables[0]);
    EXPECT_EQ(sized.resized(ResizeHandle::left, QPointF(-35, 0)), QRectF(60, 100, 120, 80));
    EXPECT_EQ(sized.resized(ResizeHandle::bottomRight, QPointF(-200, -200)).size(), QSizeF(24, 24));
    EXPECT_EQ(sized.resized(ResizeHandle::bottom, QPointF(0, -200), 2).height(), 2);
    // A table turned 90 degrees, pulled by its right handle downwards on screen, grows across
    // its own axis and keeps its left side where it was.
    LayoutEditor turned = open(planWith({table("t", 100, 100).copyWith({.rotation = 90})}));
    turned.beginGesture(turned.layout().tables[0]);
    const QRectF grown = turned.resized(ResizeHandle::right, QPointF(0, 40));
    EXPECT_NEAR(grown.width(), 120, 1e-9);
    EXPECT_NEAR(grown.center().y(), 140 + 20, 1e-9);

    for (const auto& [snap, turn, expected] :
         {std::tuple{true, 50.0, 45.0}, std::tuple{true, -50.0, 315.0}, std::tuple{false, 50.0, 50.0}}) {
        LayoutEditor rotating = open(planWith({table("t", 100, 100)}));
        rotating.setSnapToGrid(snap);
        rotating.beginGesture(rotating.layout().tables[0]);
        EXPECT_EQ(rotating.rotated(turn), expected) << turn;
    }

    // A label may go until its corner reaches the world's far corner.
    LayoutEditor labelled = open(Layout{.id = "p", .labels = {LayoutLabel{.id = "l", .x = 10, .y = 10}}});
    labelled.beginGesture(labelled.layout().labels[0]);
    EXPECT_EQ(labelled.movedTo(QPointF(5000, 5000), QSizeF(0, 0)), QPointF(2400, 1800));
}

TEST_F(LayoutEditorModel, AddingDuplicatingLayeringAndSaving)
{
    LayoutObject wall{.id = "w", .form = LayoutShapeForm::line};
    LayoutEditor editor = open(planWith({table("t", 2300, 100)}, {wall}));
    editor.select("t");
    editor.duplicateSelected();
    const RestaurantTable copy = editor.layout().tables[1];
    EXPECT_EQ(QPointF(copy.x, copy.y), QPointF(2340, 140));
    EXPECT_EQ(copy.name, "Table 2");
    EXPECT_NE(copy.id, "t");
    EXPECT_EQ(editor.selectedId(), copy.id);

    editor.addShape(LayoutShapeForm::rectangle, QPointF(1200, 900));
    EXPECT_EQ(editor.layout().objects.first().id, *editor.selectedId());   // under the others
    editor.addShape(LayoutShapeForm::circle, QPointF(1200, 900));
    EXPECT_EQ(editor.layout().objects.last().id, *editor.selectedId());   // over them
    const qsizetype steps = editor.historySize();
    editor.reorderShape(false);   // already in front: still a step
    EXPECT_EQ(editor.historySize(), steps + 1);

    // A save marks the plan saved only while the saved plan is still shown, at the new version.
    LayoutEditor saving = open(planWith({table("t", 100, 100)}));
    saving.rename("Patio");
    std::optional<Layout> written = saving.beginSave();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->version, 3);
    EXPECT_FALSE(saving.beginSave());   // one at a time
    drag(saving, "t", QPointF(40, 0));
    Layout stored = *written;
    stored.version = 4;
    saving.saveSucceeded(stored);
    EXPECT_TRUE(saving.dirty());
    EXPECT_EQ(saving.beginSave()->version, 4);
    saving.saveSucceeded(stored.copyWith({}));
    EXPECT_FALSE(saving.dirty());
    saving.undo();   // back towards the saved plan is still a change
    EXPECT_TRUE(saving.dirty());

    EXPECT_TRUE(LayoutEditor(std::nullopt, clock, random).dirty());
    EXPECT_EQ(LayoutEditor(std::nullopt, clock, random).layout().name, "Floor plan");
}

TEST(EditorView, ZoomKeepsTheCentreWithinItsLimitsFitAndFollowingTheSelection)
{
    const QSizeF canvas(1000, 800);
    const QPointF middle(500, 400);
    for (const auto& [from, factor, to] : {std::tuple{2.5, kEditorZoomStep, 3.0}, std::tuple{0.2, 1 / kEditorZoomStep, 0.15},
                                            std::tuple{1.0, kEditorZoomStep, 1.35}}) {
        const EditorViewTransform view{from, QPointF(-130, 40)};
        const std::optional<EditorViewTransform> zoomed = zoomedAbout(view, factor, canvas);
        ASSERT_TRUE(zoomed);
        EXPECT_NEAR(zoomed->scale, to, 1e-9);
        const QPointF before = view.unmap(middle);
        EXPECT_NEAR(zoomed->map(before).x(), middle.x(), 1e-9);
        EXPECT_NEAR(zoomed->map(before).y(), middle.y(), 1e-9);
    }
    EXPECT_FALSE(zoomedAbout(EditorViewTransform{3.0}, kEditorZoomStep, canvas));

    // An empty plan shows the start viewport; one far table is fitted, at most at 1.4.
    const EditorViewTransform empty = fittedTo(Layout{}, canvas);
    EXPECT_NEAR(empty.map(kLayoutStartViewport.center()).x(), 500, 1e-6);
    const EditorViewTransform corner =
        fittedTo(Layout{.tables = {RestaurantTable{.id = "t", .x = 2300, .y = 1700, .width = 80, .height = 80}}}, canvas);
    EXPECT_EQ(corner.scale, 1.4);
    EXPECT_NEAR(corner.map(QPointF(2340, 1740)).y(), 400, 1e-6);

    // In sight: nothing; half off the right: centred across only.
    const EditorViewTransform view{1, QPointF(0, 0)};
    EXPECT_FALSE(followed(view, QRectF(100, 100, 80, 80), canvas, 0));
    const std::optional<EditorViewTransform> across = followed(view, QRectF(960, 100, 80, 80), canvas, 0);
    ASSERT_TRUE(across);
    EXPECT_NEAR(across->map(QPointF(1000, 140)).x(), 500, 1e-9);
    EXPECT_EQ(across->translation.y(), 0);
    // A table low on the canvas is lifted above a sheet covering the bottom.
    ASSERT_TRUE(followed(view, QRectF(100, 600, 80, 80), canvas, 420));
    EXPECT_FALSE(followed(view, QRectF(100, 600, 80, 80), canvas, 0));
}

}  // namespace layouteditormodel
