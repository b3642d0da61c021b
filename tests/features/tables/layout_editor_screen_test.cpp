/*
 * Drives the floor plan list and the layout editor as real widgets, with simulated mouse and
 * keyboard. FloorPlanPages puts a router view over a fixed list of plans, without cloud or
 * database, and checks navigation, dragging, the inspector, shortcuts and screenshots.
 * EditorConflict runs one editor against a local cloud table and has a second save reach the plan
 * first, so that the question about the conflict appears. Both fixtures switch reduced motion on
 * for the whole process and set it back at the end.
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "run_task.h"
#include "screen_check.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/storage/document_database.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/tables/data/tables_remote_repository.h"
#include "features/tables/services/layouts_list_provider.h"
#include "features/tables/tables_module.h"
#include "features/tables/ui/element_inspector.h"
#include "features/tables/ui/layout_editor_canvas.h"
#include "features/tables/ui/layout_editor_screen.h"
#include "features/tables/ui/tables_screen.h"
#include "layout/route_page.h"
#include "layout/router_view.h"
#include "layout/screen_registry.h"
#include "routing/app_route.h"
#include "routing/app_route_table.h"
#include "routing/app_router_provider.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace brelvo;

// Named, as a unity batch joins the anonymous namespaces of the area's tests.
namespace layouteditorscreen {

// Wraps an object in a shared_ptr without handing over ownership: the deleter does nothing, so
// whoever owns the object has to keep it alive for as long as the pointer is used.
template <typename T>
std::shared_ptr<T> lent(T* object)
{
    return std::shared_ptr<T>(object, [](T*) {});
}

RestaurantTable seated(QString id, QString name, double x, double y, double w = 80, double h = 80)
{
    return RestaurantTable{.id = std::move(id), .name = std::move(name), .x = x, .y = y, .width = w, .height = h,
                           .seats = 4};
}

// The positions and sizes are used by the tests below: d1 is 60 wide, which decides how many
// handles it shows at each zoom, and the floor around (250, 250) is left empty for a click beside
// everything.
const Layout kDining{.id = "dining", .name = "Dining room",
                     .tables = {seated("d1", "1", 400, 400, 60, 60), seated("d2", "2", 600, 400),
                                seated("d3", "3", 800, 400, 120, 80)},
                     .objects = {LayoutObject{.id = "bar", .name = "Bar", .x = 300, .y = 700, .width = 700,
                                              .height = 120}},
                     .labels = {LayoutLabel{.id = "l1", .text = "Window side", .x = 420, .y = 300}},
                     .version = 2};
// One table and no table at all, to check the wording of the count on the cards.
const Layout kTerrace{.id = "terrace", .name = "Terrace", .tables = {seated("t1", "T1", 900, 900)}};
const Layout kBare{.id = "bare", .name = "Storeroom"};

// The shop's router over the floor plans page, as the settings shell shows it.
class FloorPlanPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A process-wide switch, undone in TearDown so that it does not leak into other tests.
        ReducedMotion::setOverride(true);
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        // The router starts on the list page, so each test finds the floor plans already open. The
        // redirect function is empty, so no rule sends it elsewhere.
        router = std::make_unique<Router>(appRouteTable(), RedirectFunction{}, notFoundScreen,
                                          QStringLiteral("/settings/tables"));
        std::vector<Override> overrides{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            layoutsListProvider.overrideWithValue(LayoutsSnapshot{.layouts = {kDining, kTerrace, kBare}}),
            appRouterProvider.overrideWithValue(lent(router.get())),
        };
        // The router has to exist before this point, since an override above holds a pointer to
        // it.
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // The screens are registered before the view gets its router, so the first page can be
        // found in the registry.
        tablesModule.registerScreens(registry, *container);
        view = std::make_unique<RouterView>(*container, registry, &root);
        root.resize(1280, 800);
        view->resize(root.size());
        root.show();
        view->setRouter(router.get());
    }
    void TearDown() override
    {
        // The view was built on the container and is a child of root, so it goes first, while both
        // still exist.
        view.reset();
        container.reset();
        ReducedMotion::setOverride(std::nullopt);
    }
    void settle()
    {
        // Handling one event can post others, such as layout and paint requests, so the queue is
        // worked through several times.
        for (int i = 0; i < 6; ++i)
            QApplication::processEvents();
    }
    void resize(int width)
    {
        root.resize(width, 800);
        // No layout manager ties the view to its parent here, so it is sized by hand.
        view->resize(root.size());
        settle();
    }
    // The editor shown; a popped one may wait for its deletion.
    LayoutEditorScreen* editor() const
    {
        // Goes through all editors and not just the first, because a closed one can still be among
        // the children; visibility tells them apart.
        for (LayoutEditorScreen* screen : root.findChildren<LayoutEditorScreen*>())
            if (screen->isVisible())
                return screen;
        return nullptr;
    }
    LayoutEditorScreen* openEditor(const std::optional<QString>& planId)
    {
        // The plan id travels with the route as extra data. Without one the editor opens on a new,
        // empty plan.
        if (planId)
            router->pushNamed(routeName(AppRoute::layoutEditor), {}, {}, *planId);
        else
            router->pushNamed(routeName(AppRoute::layoutEditor));
        settle();
        return editor();
    }
    // Turns a point of the plan into a canvas pixel at the current zoom and offset. It needs an
    // open editor, and the result is valid only until the view moves.
    QPoint onScreen(QPointF world) const { return editor()->canvas()->toScreen(world).toPoint(); }
    void dragOnCanvas(QPoint from, QPoint to)
    {
        EditorCanvas* canvas = editor()->canvas();
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        // Moves in four equal parts, the last ending exactly on the target, so the canvas sees a
        // real drag and not a single jump.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(canvas, from + (to - from) * step / 4);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
        settle();
    }
    AlertDialog* question()
    {
        AlertDialog* found = nullptr;
        // The dialog may appear some time after the action that asks for it, so this waits. On a
        // timeout it returns null, which callers check before using the result.
        EXPECT_TRUE(test::waitUntil([&] {
            for (AlertDialog* dialog : root.findChildren<AlertDialog*>())
                if (dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        }));
        return found;
    }

    test::FakeClock clock;
    std::unique_ptr<Router> router;
    ScreenRegistry registry;
    std::unique_ptr<ProviderContainer> container;
    QWidget root;
    std::unique_ptr<RouterView> view;
};

TEST_F(FloorPlanPages, TheListShowsEachPlanWithItsTableCountAndOpensTheEditor)
{
    TablesScreen* screen = root.findChild<TablesScreen*>();
    ASSERT_NE(screen, nullptr);
    FloorPlansList* list = screen->list();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->cardCount(), 3);
    // The wording follows the number: only a count of one is singular, and zero reads "0 tables".
    EXPECT_EQ(list->card(0)->findChild<QLabel*>("layout-card-count")->text(), "3 tables");
    EXPECT_EQ(list->card(1)->findChild<QLabel*>("layout-card-count")->text(), "1 table");
    EXPECT_EQ(list->card(2)->findChild<QLabel*>("layout-card-count")->text(), "0 tables");
    EXPECT_TRUE(screen->printButton()->isEnabled());
    // The tables of all plans together: 3 + 1 + 0.
    EXPECT_EQ(screen->allTables().size(), 4);

    QTest::mouseClick(list->card(1), Qt::LeftButton);
    settle();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->editor().layout().id, "terrace");
    // An opened plan has nothing to save, which shows in both the text and the disabled button.
    EXPECT_EQ(editor()->saveButton()->text(), "Saved");
    EXPECT_FALSE(editor()->saveButton()->isEnabled());
}

TEST_F(FloorPlanPages, PlansReadAgainKeepTheCardsOfThePlansThatDidNotChange)
{
    FloorPlansList* list = root.findChild<TablesScreen*>()->list();
    ASSERT_EQ(list->cardCount(), 3);
    // A QPointer turns null when its widget is deleted, so the old cards can still be asked about
    // after the list has changed.
    const QPointer<QWidget> dining = list->card(0);
    const QPointer<QWidget> terrace = list->card(1);
    const QPointer<QWidget> bare = list->card(2);

    // Same id as the terrace but one more table, so the plan counts as changed and not as new.
    Layout moved = kTerrace;
    moved.tables.append(seated("t2", "T2", 1000, 900));
    const Layout patio{.id = "patio", .name = "Patio"};
    list->setData(LayoutsSnapshot{.layouts = {kDining, moved, patio}});
    settle();
    ASSERT_EQ(list->cardCount(), 3);
    // The same widget, not an equal one: a plan without changes must keep its card.
    EXPECT_EQ(list->card(0), dining.data());
    EXPECT_NE(list->card(1), terrace.data()) << "a changed plan is drawn again";
    EXPECT_EQ(list->card(1)->findChild<QLabel*>("layout-card-count")->text(), "2 tables");
    EXPECT_EQ(list->card(2)->objectName(), "layout-card-patio");
    // The old card may be deleted at once or only hidden until its deletion, and both are
    // accepted.
    EXPECT_TRUE(bare.isNull() || !bare->isVisible()) << "a plan that went loses its card";
    EXPECT_TRUE(terrace.isNull() || !terrace->isVisible());
}

TEST_F(FloorPlanPages, DragsAtZoomTwoMoveByHalfThePixelsAndSideHandlesNeedTheirLength)
{
    LayoutEditorScreen* screen = openEditor(QString("dining"));
    ASSERT_NE(screen, nullptr);
    EditorCanvas* canvas = screen->canvas();
    // Sets zoom and offset to known values without animation, so the numbers below do not depend
    // on how the editor fits the plan when it opens.
    canvas->animateTo(EditorViewTransform{1, QPointF(0, 0)}, false);
    screen->select(QString("d1"));
    settle();
    CanvasElementBox* box = canvas->element("table-d1");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->handles().size(), 4);   // 60 px at zoom 1: corners only
    EXPECT_DOUBLE_EQ(box->touchSize(), 20.4);

    canvas->animateTo(EditorViewTransform{2, QPointF(-400, -400)}, false);
    settle();
    EXPECT_EQ(box->scale(), 2);
    EXPECT_EQ(box->handles().size(), 8);   // 120 px at zoom 2
    EXPECT_DOUBLE_EQ(box->margin(), 26);

    // Snapping off, so the reported displacement shows as it is.
    QTest::mouseClick(screen->findChild<QToolButton*>("layout-snap"), Qt::LeftButton);
    ASSERT_FALSE(screen->editor().snapToGrid());
    // Counted before the drag, as only the difference matters.
    const qsizetype steps = screen->editor().historySize();
    // (430, 430) is the middle of the 60 by 60 table. The 30 pixels at zoom 2 are 15 units of the
    // plan, so x goes from 400 to 415 and y stays.
    dragOnCanvas(onScreen(QPointF(430, 430)), onScreen(QPointF(430, 430)) + QPoint(30, 0));
    EXPECT_EQ(screen->editor().layout().tables[0].x, 415);
    EXPECT_EQ(screen->editor().layout().tables[0].y, 400);
    EXPECT_EQ(screen->editor().historySize(), steps + 1);   // one step for the whole drag
    EXPECT_EQ(screen->saveButton()->text(), "Save");

    // The right handle pulls the right side only; the rotate handle above the centre turns it.
    const RestaurantTable moved = screen->editor().layout().tables[0];
    // Takes hold of the middle of the right side. 40 pixels at zoom 2 add 20 units, so the width
    // goes from 60 to 80 while the left edge stays at 415.
    dragOnCanvas(onScreen(QPointF(moved.x + 60, moved.y + 30)), onScreen(QPointF(moved.x + 60, moved.y + 30)) + QPoint(40, 0));
    EXPECT_EQ(screen->editor().layout().tables[0].width, 80);
    EXPECT_EQ(screen->editor().layout().tables[0].x, 415);
    const RestaurantTable wider = screen->editor().layout().tables[0];
    const QPointF centre(wider.x + wider.width / 2, wider.y + wider.height / 2);
    // The rotate handle sits a fixed 30 pixels above the top edge, whatever the zoom, so the
    // distance is taken off after the change to screen pixels. With half the height at zoom 2 that
    // is 60 + 30 = 90 pixels from the centre.
    const QPoint knob = onScreen(QPointF(centre.x(), wider.y)) - QPoint(0, 30);
    // From straight above the centre to straight right of it: a quarter turn clockwise.
    dragOnCanvas(knob, QPoint(onScreen(centre).x() + (onScreen(centre).y() - knob.y()), onScreen(centre).y()));
    // A tolerance is needed because both ends of the drag are rounded to whole pixels.
    EXPECT_NEAR(screen->editor().layout().tables[0].rotation, 90, 0.5);

    // Tapping the empty floor closes the inspector.
    ASSERT_NE(screen->inspector(), nullptr);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, onScreen(QPointF(250, 250)));
    settle();
    EXPECT_EQ(screen->inspector(), nullptr);
}

TEST_F(FloorPlanPages, TheInspectorIsASidePanelFrom900AndABottomSheetBelow)
{
    // 900 is the narrowest width that still counts as wide, and one pixel less below switches the
    // form, so the limit is tested from both sides.
    resize(900);
    LayoutEditorScreen* screen = openEditor(QString("dining"));
    screen->select(QString("d2"));
    settle();
    ASSERT_NE(screen->inspector(), nullptr);
    EXPECT_TRUE(screen->wide());
    EXPECT_TRUE(screen->sidePanel()->isVisible());
    EXPECT_EQ(screen->inspector()->parentWidget(), screen->sidePanel());
    EXPECT_FALSE(screen->bottomSheet()->isOpen());

    resize(899);
    EXPECT_FALSE(screen->wide());
    EXPECT_FALSE(screen->sidePanel()->isVisible());
    EXPECT_TRUE(screen->bottomSheet()->isOpen());
    // Fetched anew after the switch, since the inspector has to show up in the other container
    // with the selection kept.
    ASSERT_NE(screen->inspector(), nullptr);
    // The inspector may sit deeper inside the sheet, so any level of nesting is accepted here,
    // unlike the direct parent in the side panel.
    EXPECT_TRUE(screen->bottomSheet()->isAncestorOf(screen->inspector()));
    EXPECT_LE(screen->bottomSheet()->height(), 420);
    EXPECT_EQ(screen->inspector()->title(), "Table");
    // Narrow add bar: icons only, the words as tooltips.
    resize(560);
    EXPECT_EQ(screen->addChip("Table")->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(screen->addChip("Table")->toolTip(), "Table");
}

TEST_F(FloorPlanPages, KeysUndoRedoDeleteAndBackAsksBeforeUnsavedChangesGo)
{
    LayoutEditorScreen* screen = openEditor(std::nullopt);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->titleButton()->text(), "Floor plan");
    EXPECT_EQ(screen->saveButton()->text(), "Save");
    EXPECT_TRUE(screen->emptyHint()->isVisible());
    root.activateWindow();
    // Keys reach the focused widget only in an active window, so the test stops here if the window
    // system does not activate it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    QWidget* body = screen->findChild<QWidget*>("layout-editor-body");
    body->setFocus();

    screen->addTable(TableShape::rectangle);
    settle();
    EXPECT_FALSE(screen->emptyHint()->isVisible());
    ASSERT_EQ(screen->editor().layout().tables.size(), 1);
    // Ctrl+D duplicates the selected table. It works without a call to select, so a table just
    // added is already the selected one.
    QTest::keyClick(body, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(screen->editor().layout().tables.size(), 2);
    // Undo takes back the duplicate only, and redo brings it back: the count goes 2, 1, 2.
    QTest::keyClick(body, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(screen->editor().layout().tables.size(), 1);
    QTest::keyClick(body, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(screen->editor().layout().tables.size(), 2);
    QTest::keyClick(body, Qt::Key_Delete);   // the redo left nothing selected
    EXPECT_EQ(screen->editor().layout().tables.size(), 2);
    // Selected by hand, because Delete acts on the selection and had no effect a moment ago.
    screen->select(screen->editor().layout().tables[1].id);
    QTest::keyClick(body, Qt::Key_Delete);
    EXPECT_EQ(screen->editor().layout().tables.size(), 1);
    QTest::keyClick(body, Qt::Key_Escape);
    EXPECT_FALSE(screen->editor().selectedId());
    QTest::keyClick(body, Qt::Key_Y, Qt::ControlModifier);   // no shortcut
    EXPECT_EQ(screen->editor().layout().tables.size(), 1);

    // Cards and codes need a saved plan.
    ASSERT_TRUE(screen->menuAction("cards")->isEnabled());
    screen->menuAction("cards")->trigger();
    EXPECT_EQ(root.findChild<SnackBar*>()->text(), "Save the floor plan first, so the codes work.");

    // Back, as the system asks and as Alt+Left does: the question, and "Keep editing" stays.
    view->back();
    AlertDialog* asked = question();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->windowTitle(), "Discard changes?");
    asked->cancelButton()->click();   // "Keep editing"
    settle();
    // The same object as before, so the editor was kept and not closed and opened again with its
    // changes lost.
    ASSERT_EQ(editor(), screen);
    EXPECT_EQ(screen->editor().layout().tables.size(), 1);
    QTest::keyClick(view.get(), Qt::Key_Left, Qt::AltModifier);
    asked = question();
    ASSERT_NE(asked, nullptr);
    asked->defaultButton()->click();   // "Discard"
    // Closing does not finish with the click, so this waits until no editor is visible.
    EXPECT_TRUE(test::waitUntil([&] { return editor() == nullptr; }));
    EXPECT_NE(root.findChild<TablesScreen*>(), nullptr);

    // Unchanged, Back leaves at once.
    openEditor(QString("terrace"));
    view->back();
    EXPECT_TRUE(test::waitUntil([&] { return editor() == nullptr; }));
}

TEST_F(FloorPlanPages, ScreenshotsOfTheListAndOfTheEditorWithATableSelected)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    // Two presets by two widths, 1280 and 480, which fall on either side of the 900 limit, so both
    // forms of the inspector are drawn.
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            resize(width);
            TablesScreen* list = root.findChild<TablesScreen*>();
            ASSERT_NE(list, nullptr);
            // Preset and width are part of the name, as in "floor_plans_paper_1280", so that the
            // four pictures do not replace one another.
            test::expectScreenshot(root, QStringLiteral("floor_plans_%1_%2").arg(preset).arg(width));
            // The visible labels are also checked as text, so the test does not rest on the
            // picture alone.
            QStringList texts;
            for (const QLabel* label : list->findChildren<QLabel*>())
                if (label->isVisible())
                    texts.append(label->text());
            // The narrow form may cut or split the name, so part of it anywhere in the joined
            // texts is enough.
            EXPECT_TRUE(texts.contains("Dining room") || texts.join("").contains("Dining"));
            EXPECT_TRUE(texts.contains("3 tables"));

            LayoutEditorScreen* screen = openEditor(QString("dining"));
            ASSERT_NE(screen, nullptr);
            screen->select(QString("d2"));
            settle();
            test::expectScreenshot(root, QStringLiteral("layout_editor_%1_%2").arg(preset).arg(width));
            ASSERT_NE(screen->inspector(), nullptr);
            EXPECT_EQ(screen->inspector()->title(), "Table");
            EXPECT_EQ(screen->inspector()->isVisibleTo(&root), true);
            // Selecting a table is not a change to the plan, so there is still nothing to save.
            EXPECT_EQ(screen->saveButton()->text(), "Saved");
            EXPECT_EQ(width >= 900, screen->sidePanel()->isVisible());
            // Back to the list, which the next width starts from. Nothing was changed, so the
            // route is popped directly without a question to answer.
            router->pop();
            settle();
        }
    }
}

// The editor against the cloud table, with another device saving the same plan meanwhile.
class EditorConflict : public ::testing::Test {
protected:
    EditorConflict()
    {
        ReducedMotion::setOverride(true);
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        std::vector<Override> overrides{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            currentSiteProvider.overrideWith([](Ref&) -> QCoro::Task<std::optional<Site>> {
                Site site;
                site.id = QStringLiteral("s1");
                co_return std::optional<Site>(site);
            }),
            tablesRemoteRepositoryProvider.overrideWith([this](Ref& ref) {
                return std::make_unique<TablesRemoteRepository>(
                    ref.container(), DecimalDocumentClient(test::localDynamoClient(table.endpoint())),
                    [name = table.name()] { return name; });
            }),
        };
        // Adds what the container needs for the device's own database, so it comes before the
        // overrides are moved away.
        test::runTask(tablesModule.openLocalRepositories(*database, clock, overrides));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentSiteIdProvider.notifier()).set(QString("s1"));
        window.resize(1280, 800);
        window.show();
    }
    // Switches the override off again for the tests that follow.
    ~EditorConflict() override { ReducedMotion::setOverride(std::nullopt); }

    TablesRemoteRepository& remote() { return container->read(tablesRemoteRepositoryProvider); }
    // The editor over the stored plan, then another device's save of it.
    LayoutEditorScreen& openThenChangedElsewhere()
    {
        // The saved plan comes back with its version, 1, and the editor has to open from this
        // returned copy to know what it started from.
        const Layout first = test::runTask(remote().upsertLayout(Layout{.id = "p1", .name = "Dining",
                                                                        .tables = {seated("a", "1", 100, 100)},
                                                                        .timestamp = "2026-03-14T10:00:00.000+13:00"}));
        screen = std::make_unique<LayoutEditorScreen>(*container, first, nullptr, &window);
        screen->resize(window.size());
        screen->show();
        // Saves from the same version 1, which moves the cloud to version 2 behind the editor's
        // back.
        test::runTask(remote().upsertLayout(first.copyWith({.name = QString("Other device")})));
        // Gives the editor a change of its own, now based on an outdated version, so its next save
        // must conflict.
        screen->addTable(TableShape::circle);
        return *screen;
    }
    // Saves, and answers the question with its cancel ("Reload") or default ("Overwrite") button.
    void saveAnswering(bool overwrite)
    {
        // Started but not yet waited for: the save stops at the question, and waiting here would
        // block before anything could click the answer.
        QCoro::Task<void> saving = screen->save();
        AlertDialog* asked = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (asked = window.findChild<AlertDialog*>()) && asked->isVisible(); }));
        EXPECT_EQ(asked->windowTitle(), "Floor plan changed elsewhere");
        (overwrite ? asked->defaultButton() : asked->cancelButton())->click();
        // The save goes on once the answer is given, and only after it has ended are the editor
        // and the cloud in their final state.
        test::runTask(std::move(saving));
    }
    // Returns the first stored plan, or an empty one if there is none, so a missing plan fails the
    // comparisons instead of crashing.
    Layout stored() { return test::runTask(remote().fetchLayouts()).value(0); }

    test::TestTable table;
    QTemporaryDir directory;
    test::FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(12, 0), QTimeZone("Pacific/Auckland"))};
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    // Declared last and so destroyed first. If the window went before it, the window would delete
    // its child and this pointer would then delete it a second time.
    std::unique_ptr<LayoutEditorScreen> screen;
};

TEST_F(EditorConflict, ReloadShowsTheOtherSavesPlan)
{
    LayoutEditorScreen& editor = openThenChangedElsewhere();
    saveAnswering(false);
    EXPECT_EQ(editor.editor().layout().name, "Other device");
    // The other save had one table; the circle added in this editor is gone.
    EXPECT_EQ(editor.editor().layout().tables.size(), 1);
    EXPECT_FALSE(editor.editor().dirty());
    EXPECT_EQ(editor.saveButton()->text(), "Saved");
    // Reloading only reads, so the cloud still holds the other device's plan.
    EXPECT_EQ(stored().name, "Other device");
}

TEST_F(EditorConflict, OverwriteStoresThisPlanAtTheNextVersion)
{
    LayoutEditorScreen& editor = openThenChangedElsewhere();
    saveAnswering(true);
    const Layout now = stored();
    EXPECT_EQ(now.name, "Dining");
    // The first table and the added circle. The whole plan replaces the stored one, name included;
    // the two saves are not merged.
    EXPECT_EQ(now.tables.size(), 2);
    // The other device's save took version 2, and overwriting it goes on from there instead of
    // from the version 1 this editor had opened.
    EXPECT_EQ(now.version, 3);
    EXPECT_FALSE(editor.editor().dirty());
    // The editor takes over the new version, so its next save starts from what is stored and does
    // not conflict with its own overwrite.
    EXPECT_EQ(editor.editor().version(), 3);
}

}  // namespace layouteditorscreen
