/*
 * Checks the favourites in the till's widgets: the compact strip, the dialog that edits the list,
 * and the product area's favourites view. The fixture keeps products, categories and settings in
 * one TillStore, favour() writes the stored value, and open() makes a container over the store.
 * When the stored list changes under an open widget, the tests invalidate its provider and wait
 * for the widget to follow. The dialog edits a working list of its own, and stored() tells that
 * list from what was saved. The last tests take pictures in the light and dark presets.
 */
#include "run_task.h"
#include "screen_check.h"
#include "till_fixture.h"

#include "common_widgets/reduced_motion.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "exceptions/app_exception.h"
#include "features/pos/data/favorite_products_repository.h"
#include "features/pos/services/favorite_products_service.h"
#include "features/pos/services/products_grid_state.h"
#include "features/pos/ui/favorites/compact_favorites_panel.h"
#include "features/pos/ui/favorites/favorite_rows.h"
#include "features/pos/ui/favorites/favorites_look.h"
#include "features/pos/ui/favorites/manage_favorites_dialog.h"
#include "features/pos/ui/product_button.h"
#include "features/pos/ui/products_grid.h"
#include "features/products/data/products_cached_repository.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <QTest>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

TEST(FavoritesWorkingList, MovesKeepHiddenIdsInPlaceAndUndoRestoresThePlace)
{
    // "x" matches no product, so it shows in no row.
    FavoritesWorkingList list({"a", "x", "b", "c"});
    // The positions count shown rows only. Moving row 2 to 0 gives c, a, b, which fill the places
    // 0, 2 and 3 of the full list, while "x" stays at place 1.
    list.moveShown({"a", "b", "c"}, 2, 0);
    EXPECT_EQ(list.ids(), (QStringList{"c", "x", "a", "b"}));
    list.moveShown({"c", "a", "b"}, 0, 2);
    EXPECT_EQ(list.ids(), (QStringList{"a", "x", "b", "c"}));

    // The place returned counts hidden ids too: "b" stood at 2, after "a" and "x", so restore()
    // puts it back exactly there.
    const qsizetype at = list.remove("b");
    EXPECT_EQ(list.ids(), (QStringList{"a", "x", "c"}));
    list.restore("b", at);
    EXPECT_EQ(list.ids(), (QStringList{"a", "x", "b", "c"}));

    // The result follows the order of the ids, not that of the products, and an id without a
    // product is dropped.
    const QList<Product> shown =
        favoriteProducts({"c", "gone", "a"}, {test::product("a", "Apple"), test::product("c", "Cake")});
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].id, "c");
    EXPECT_EQ(shown[1].id, "a");
}

// A till's store with three products and the favourites as given.
class FavoritesPanels : public ::testing::Test {
protected:
    FavoritesPanels()
    {
        // Widgets are asked for reduced motion before any of them is built, so the waits below do
        // not depend on full animations.
        ReducedMotion::setOverride(true);
        store.products = {test::product("a", "Apple slice", "c1"), test::product("b", "Banana bread", "c1"),
                          test::product("c", "Carrot cake")};
        store.site.categories = {test::category("c1", "Baking")};
    }
    // Takes any JSON value, so a test can store the older text or a value that is no list. It goes
    // past the repository and the service, which therefore have to be told by an invalidate.
    void favour(const QJsonValue& stored) { store.settings->setByKey(FavoriteProductsRepository::key, stored); }
    std::unique_ptr<ProviderContainer> open()
    {
        // The body reads the store each time the provider runs. A test changes the products by
        // setting store.products and then invalidating this provider.
        return store.container({productsListFutureProvider.overrideWith(
            [this](Ref&) -> QCoro::Task<QList<Product>> { co_return store.products; })});
    }
    QStringList buttonIds(const CompactFavoritesPanel& panel)
    {
        QStringList ids;
        // The panel hands its buttons out as plain widgets; the cast relies on every one of them
        // being a ProductButton.
        for (QWidget* button : panel.buttons())
            ids.append(static_cast<ProductButton*>(button)->product().id);
        return ids;
    }
    QStringList stored()
    {
        // Reads the settings directly instead of asking the service, so it tells what was saved
        // from what is merely shown. The repository's own reader is used, so the older text form
        // works here too.
        return FavoriteProductsRepository::readFavorites(store.settings->fetchByKey(FavoriteProductsRepository::key));
    }
    // The pictures' store: five favourites in two coloured categories and one without.
    void favourFiveInTwoCategories()
    {
        // Replaces the single category set by the constructor. Call this before open(), so that
        // the container's first read already finds the new categories and products.
        store.site.categories = {test::category("c1", "Baking"), test::category("c2", "Drinks")};
        store.site.categories[0].swatch = QStringLiteral("amber");
        store.site.categories[1].swatch = QStringLiteral("sky");
        store.products.append(test::product("d", "Flat white", "c2"));
        store.products.append(test::product("e", "Iced long black", "c2"));
        favour(QJsonArray{"d", "a", "e", "c", "b"});
    }
    QStringList rowIds(const ManageFavoritesDialog& dialog)
    {
        QStringList ids;
        // The ids come from the model's rows, in their present order. A favourite without a
        // product has no row and is missing here, though the working list still holds it.
        const QAbstractItemModel& rows = *dialog.list()->model();
        for (int i = 0; i < rows.rowCount(); ++i)
            ids.append(rows.index(i, 0).data(Qt::UserRole).toString());
        return ids;
    }

    test::TillStore store;
};

TEST_F(FavoritesPanels, TheStripShowsTheMatchingFavouritesInStoredOrderAndTakesNoSpaceWithoutOne)
{
    favour(QString("c,gone,a"));  // the older comma-separated text
    auto container = open();
    QStringList tapped;
    CompactFavoritesPanel panel(
        *container, [&](const QString& id, const QRectF&) { tapped.append(id); }, {120, 68}, 18);
    // The test never calls show(): the panel makes itself visible once a stored id matches a
    // product.
    ASSERT_TRUE(test::waitUntil([&] { return !panel.isHidden(); }));
    EXPECT_EQ(buttonIds(panel), (QStringList{"c", "a"}));
    // Three ids are stored, but "gone" has no product, so the count is of the buttons shown.
    EXPECT_EQ(panel.findChild<QLabel*>("favorites-strip-count")->text(), "(2)");
    static_cast<QAbstractButton*>(panel.buttons()[1])->click();
    EXPECT_EQ(tapped, QStringList{"a"});

    // Collapsing fades the buttons out and keeps the header.
    panel.toggleExpanded();
    // The list of buttons is empty at once, while the strip stays until its fade ends; only the
    // second needs a wait.
    EXPECT_TRUE(panel.buttons().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return panel.strip()->isHidden(); }, 2s));
    EXPECT_FALSE(panel.isHidden());
    EXPECT_FALSE(panel.findChild<QWidget*>("favorites-strip-header")->isHidden());

    // Ids that match nothing and a value that is no list both hide the whole panel, header
    // included.
    for (const QJsonValue& none : {QJsonValue(QString("gone,lost")), QJsonValue(3)}) {
        favour(none);
        container->invalidate(favoriteProductsServiceProvider);
        ASSERT_TRUE(test::waitUntil([&] { return panel.isHidden(); }));
    }
    favour(QJsonArray{"b"});
    container->invalidate(favoriteProductsServiceProvider);
    ASSERT_TRUE(test::waitUntil([&] { return !panel.isHidden(); }));
    EXPECT_EQ(panel.findChild<QLabel*>("favorites-strip-count")->text(), "(1)");
}

// A favourite added or taken away leaves the buttons of the others as they were, the strip
// scrolled where it was.
TEST_F(FavoritesPanels, TheStripKeepsTheButtonsOfTheFavouritesThatStay)
{
    favour(QJsonArray{"a", "b"});
    auto container = open();
    QWidget window;
    // Two buttons of 120 need at least 240 pixels and the window has 200, so the strip has
    // something to scroll.
    window.resize(200, 120);
    auto* panel = new CompactFavoritesPanel(*container, {}, {120, 68}, 18, &window);
    panel->resize(200, 120);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return panel->buttons().size() == 2; }));
    // The old pointers are kept so that the checks below can tell a reused button from an equal
    // new one.
    const QList<QWidget*> before = panel->buttons();
    auto* scroll = panel->strip()->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    scroll->horizontalScrollBar()->setValue(40);
    // Read back rather than assumed to be 40, because a scroll bar limits the value to its range.
    const int scrolled = scroll->horizontalScrollBar()->value();

    favour(QJsonArray{"a", "c", "b"});
    container->invalidate(favoriteProductsServiceProvider);
    ASSERT_TRUE(test::waitUntil([&] { return panel->buttons().size() == 3; }));
    EXPECT_EQ(buttonIds(*panel), (QStringList{"a", "c", "b"}));
    // "a" keeps its button at 0, and the button of "b" moves from 1 to 2 to make room for "c".
    EXPECT_EQ(panel->buttons()[0], before[0]);
    EXPECT_EQ(panel->buttons()[2], before[1]);
    EXPECT_EQ(scroll->horizontalScrollBar()->value(), scrolled);

    favour(QJsonArray{"c", "b"});
    container->invalidate(favoriteProductsServiceProvider);
    ASSERT_TRUE(test::waitUntil([&] { return panel->buttons().size() == 2; }));
    // With "a" gone, "b" stands at 1 again, still with its first button.
    EXPECT_EQ(panel->buttons()[1], before[1]);
    EXPECT_EQ(panel->findChild<QLabel*>("favorites-strip-count")->text(), "(2)");
}

TEST_F(FavoritesPanels, DraggingAFavouriteToTheTopIsStoredOnSave)
{
    favour(QJsonArray{"a", "b", "c"});
    auto container = open();
    // Keeps the service listened to, so that the read after the save sees the list that the
    // dialog's save left in it.
    const ProviderSubscription watching = container->listen(favoriteProductsServiceProvider, [](const auto&) {});
    QWidget window;
    window.resize(800, 700);
    window.show();
    auto* dialog = new ManageFavoritesDialog(*container, &window);
    dialog->show();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->list()->model()->rowCount() == 3; }));
    EXPECT_EQ(dialog->findChild<QLabel*>("favorites-count")->text(), "3");

    // What the list's own drop does: the row moves in its model.
    dialog->list()->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return rowIds(*dialog) == QStringList({"c", "a", "b"}); }));
    EXPECT_EQ(stored(), (QStringList{"a", "b", "c"}));  // nothing stored before "Save"

    // The dialog may delete itself on closing. The guarded pointer then turns null, and the wait
    // accepts either a deleted or a hidden dialog.
    QPointer<ManageFavoritesDialog> open(dialog);
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !open || !open->isVisible(); }));
    EXPECT_EQ(stored(), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(container->read(favoriteProductsServiceProvider).value(), (QStringList{"c", "a", "b"}));
    // The notice is looked up in the window because it has to outlast the dialog that caused it.
    EXPECT_EQ(window.findChild<SnackBar*>()->text(), "Favorites updated");
}

// Drags the row from near its end most of the way towards its start.
void swipeRow(QListView& list, int row)
{
    QWidget* viewport = list.viewport();
    // The rectangle is in the viewport's coordinates, which is why the events go to the viewport
    // and not to the list.
    const QRect box = list.visualRect(list.model()->index(row, 0));
    const QPointF from(box.right() - 10, box.center().y());
    const auto send = [viewport](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The pointer moves in steps of 20 pixels, so the list sees a drag with a path; a press and a
    // release far apart would be a different gesture.
    for (double x = from.x(); x > 10; x -= 20)
        send(QEvent::MouseMove, {x, from.y()}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {10, from.y()}, Qt::NoButton);
}

TEST_F(FavoritesPanels, ASwipedRowComesBackWithUndoAndIsGoneOnlyOnceSaved)
{
    favour(QJsonArray{"a", "b", "c"});
    auto container = open();
    // This dialog has no parent to delete it, so the test does so at its end.
    auto* dialog = new ManageFavoritesDialog(*container);
    dialog->resize(560, 640);
    dialog->show();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->list()->model()->rowCount() == 3; }));

    swipeRow(*dialog->list(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return rowIds(*dialog) == QStringList({"a", "c"}); }));
    auto* notice = dialog->findChild<SnackBar*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), "Banana bread removed from favorites");
    // The click has to land inside the action's rectangle; the notice is one widget, and its
    // action is only a part of it.
    QTest::mouseClick(notice, Qt::LeftButton, {}, notice->actionRect().center());  // "Undo"
    // The working list is whole again as soon as the click is handled. The rows follow it, so they
    // are waited for.
    EXPECT_EQ(dialog->workingIds(), (QStringList{"a", "b", "c"}));
    ASSERT_TRUE(test::waitUntil([&] { return rowIds(*dialog) == QStringList({"a", "b", "c"}); }));

    swipeRow(*dialog->list(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return rowIds(*dialog) == QStringList({"b", "c"}); }));
    QPointer<ManageFavoritesDialog> open(dialog);
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !open || !open->isVisible(); }));
    EXPECT_EQ(stored(), (QStringList{"b", "c"}));
    // Through the guarded pointer this does nothing if the dialog has already deleted itself.
    delete open.data();
}

TEST_F(FavoritesPanels, ARefreshOfTwoHundredFavouritesKeepsTheScrollAndTheChosenRow)
{
    store.products.clear();
    QJsonArray ids;
    for (int i = 0; i < 200; ++i) {
        store.products.append(test::product(QStringLiteral("p%1").arg(i), QStringLiteral("Product %1").arg(i), "c1"));
        ids.append(QStringLiteral("p%1").arg(i));
    }
    favour(ids);
    QList<Product> products = store.products;   // the store's list is handed over by each read
    auto container = open();
    ManageFavoritesDialog dialog(*container);
    dialog.show();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.list()->model()->rowCount() == 200; }));
    QListView& list = *dialog.list();
    const QModelIndex chosen = list.model()->index(120, 0);
    // Row 120 is centred so that the list is scrolled well away from its start, and a jump back to
    // the top would be noticed.
    list.scrollTo(chosen, QAbstractItemView::PositionAtCenter);
    list.setCurrentIndex(chosen);
    QApplication::processEvents();
    const int scrolled = list.verticalScrollBar()->value();
    // At 0 the later comparison would also hold for a list that had lost its position.
    ASSERT_GT(scrolled, 0);

    // Only a name changes, two rows above the chosen one; ids and order stay as they were, so the
    // refresh has no reason to move anything.
    products[118].name = QStringLiteral("Product 118, renamed");
    store.products = products;
    container->invalidate(productsListFutureProvider);
    // The new name shows that the refresh has arrived. Checked sooner, the scroll position would
    // be unchanged simply because nothing had happened yet.
    ASSERT_TRUE(test::waitUntil([&] { return dialog.rows().record(118).name.endsWith("renamed"); }));
    QApplication::processEvents();

    EXPECT_EQ(list.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(list.currentIndex().row(), 120);
    // The selection is checked apart from the current row, since an item view keeps the two
    // separately and a refresh could lose one of them.
    const QModelIndexList selected = list.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 120);
    EXPECT_EQ(list.model()->index(118, 0).data().toString(), "Product 118, renamed");
}

TEST_F(FavoritesPanels, CancelStoresNothingAndIdsOfNoProductAreCountedButNotListed)
{
    favour(QJsonArray{"gone", "lost"});
    auto container = open();
    ManageFavoritesDialog dialog(*container);
    dialog.show();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.list()->isVisible(); }));
    EXPECT_EQ(dialog.list()->model()->rowCount(), 0);
    // The count is that of the stored ids, so it says 2 over an empty list.
    EXPECT_EQ(dialog.findChild<QLabel*>("favorites-count")->text(), "2");

    // A new dialog is opened for each stored list, after the invalidate, so it starts from the new
    // value.
    favour(QJsonArray());
    container->invalidate(favoriteProductsServiceProvider);
    ManageFavoritesDialog empty(*container);
    empty.show();
    ASSERT_TRUE(test::waitUntil([&] { return empty.findChild<QWidget*>("favorites-empty")->isVisible(); }));
    EXPECT_TRUE(empty.findChild<QLabel*>("favorites-count")->text().isEmpty());

    favour(QJsonArray{"a", "b"});
    container->invalidate(favoriteProductsServiceProvider);
    ManageFavoritesDialog cancelled(*container);
    cancelled.show();
    ASSERT_TRUE(test::waitUntil([&] { return cancelled.list()->model()->rowCount() == 2; }));
    // Changes the working list without a swipe; "Cancel" must then drop that change and leave both
    // ids in the store.
    cancelled.removeFavorite("a");
    cancelled.cancelButton()->click();
    EXPECT_FALSE(cancelled.isVisible());
    EXPECT_EQ(stored(), (QStringList{"a", "b"}));
}

// A products list that fails shows its lead with the error's text in place of the list; a save
// the store refuses tells it in a notice and keeps the dialog open with its working list.
TEST_F(FavoritesPanels, TheDialogTellsAFailedLoadOrSaveAfterItsLead)
{
    favour(QJsonArray{"a", "b"});
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
    // exception therefore ends up in the task, as with a real failed load, instead of leaving the
    // call itself.
    auto failing = store.container({productsListFutureProvider.overrideWith([](Ref&) -> QCoro::Task<QList<Product>> {
        throw AppException(QStringLiteral("The products could not be read."));
        co_return QList<Product>{};
    })});
    ManageFavoritesDialog unread(*failing);
    unread.show();
    // The label exists from the start and is only hidden, so it can be looked up before the load
    // has failed.
    auto* error = unread.findChild<QLabel*>("favorites-error");
    ASSERT_TRUE(test::waitUntil([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), "Error loading products: The products could not be read.");

    auto container = open();
    ManageFavoritesDialog dialog(*container);
    dialog.show();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.list()->model()->rowCount() == 2; }));
    dialog.list()->model()->moveRow(QModelIndex(), 1, QModelIndex(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return rowIds(dialog) == QStringList({"b", "a"}); }));
    // SQLite now refuses every write on this connection but still reads, so the save fails while
    // the list remains readable.
    store.database().pragmaText("query_only=1");
    dialog.saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] {
        auto* notice = dialog.findChild<SnackBar*>();
        return notice && notice->text().startsWith("Error saving favorites: ");
    }));
    // Writing is allowed again only after the notice is there; any sooner, the save might still
    // succeed.
    store.database().pragmaText("query_only=0");
    const QString said = dialog.findChild<SnackBar*>()->text();
    EXPECT_TRUE(said.contains("readonly")) << said.toStdString();
    EXPECT_TRUE(dialog.isVisible());
    // The button works again, so the user can retry with the same working list.
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    EXPECT_EQ(dialog.workingIds(), (QStringList{"b", "a"}));
    EXPECT_EQ(stored(), (QStringList{"a", "b"}));
}

// The product area with the favourites view on: the grid of the favourites, in stored order.
class FavoritesView : public FavoritesPanels {
protected:
    std::unique_ptr<ProductsGrid> showView(std::vector<Override> extra = {})
    {
        // Given overrides take the place of the products list that open() would supply, so a test
        // that passes some must bring its own. The containers are held by pointer, and the
        // reference below stays good as the vector grows.
        containers.push_back(extra.empty() ? open() : store.container(std::move(extra)));
        ProviderContainer& container = *containers.back();
        // Set before the grid is built, so that it opens straight in the favourites view.
        container.read(showFavoritesViewProvider.notifier()).set(true);
        auto grid = std::make_unique<ProductsGrid>(container, ProductTapAction{}, AreaGo{});
        grid->resize(900, 600);
        grid->show();
        return grid;
    }
    // A missing label and a hidden one both give an empty text, so a wait can compare without
    // asking whether the label exists yet.
    static QString shownMessage(const ProductsGrid& grid)
    {
        const auto* message = grid.findChild<QLabel*>("favorites-view-message");
        return message && message->isVisible() ? message->text() : QString();
    }
    std::vector<std::unique_ptr<ProviderContainer>> containers;   // one per grid, outliving it
};

TEST_F(FavoritesView, ShowsTheFavouriteTilesInStoredOrderAndLeavesWhenTurnedOff)
{
    favour(QJsonArray{"c", "gone", "a"});
    auto grid = showView();
    // There is no grid view until the products have loaded, so the pointer is tested on each poll.
    ASSERT_TRUE(test::waitUntil([&] { return grid->gridView() && grid->gridView()->tiles().size() == 2; }));
    QStringList ids;
    for (ProductButton* tile : grid->gridView()->tiles())
        ids << tile->product().id;
    EXPECT_EQ(ids, (QStringList{"c", "a"}));
    EXPECT_TRUE(grid->gridView()->tiles().first()->showsFavouriteMark());
    EXPECT_FALSE(grid->favoritesPanel()->isVisible());

    containers.back()->read(showFavoritesViewProvider.notifier()).set(false);
    // Nothing is awaited: the view has to be gone as soon as the switch is set.
    EXPECT_FALSE(grid->findChild<QWidget*>("favorites-view"));
}

TEST_F(FavoritesView, SaysWhyNoTileShows)
{
    // Three different causes: nothing stored, a stored id without a product, and a products list
    // that fails. Each has a display of its own.
    auto none = showView();
    ASSERT_TRUE(test::waitUntil([&] {
        const auto* empty = none->findChild<QWidget*>("favorites-view-empty");
        return empty && empty->isVisible();
    }));

    favour(QJsonArray{"gone"});
    auto unmatched = showView();
    ASSERT_TRUE(test::waitUntil([&] { return shownMessage(*unmatched) == "No favorite products found"; }));

    favour(QJsonArray{"a"});
    auto failed = showView({productsListFutureProvider.overrideWith([](Ref&) -> QCoro::Task<QList<Product>> {
        // Unlike the dialog, this view shows only its fixed lead and leaves the exception's text
        // out.
        throw std::runtime_error("the device store is gone");
        co_return QList<Product>{};
    })});
    ASSERT_TRUE(test::waitUntil([&] { return shownMessage(*failed) == "Error loading products"; }));
    EXPECT_FALSE(failed->gridView());
}

}  // namespace

namespace {

// A picture for a person to look at, not a pass or fail.
TEST_F(FavoritesPanels, TheStripOnThePaperPreset)
{
    ThemeController theme;
    // Installed before any widget is made, so that they are built in the preset's colours.
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    favourFiveInTwoCategories();
    auto container = open();
    QWidget window;
    window.resize(720, 130);
    test::paintCanvas(window, buildPosTheme(presetFor("paper", false).tokens()).tokens->canvas);
    auto* panel = new CompactFavoritesPanel(*container, {}, {120, 68}, 18, &window);
    panel->setGeometry(0, 8, 720, 120);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return panel->buttons().size() == 5; }));
    QApplication::processEvents();
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    brelvo::test::expectScreenshot(window, QStringLiteral("favorites_strip"));
}

// Pictures for a person to look at: the favourites editor with one row half swiped, in a light
// and a dark preset.
class FavoritesEditorLooks : public FavoritesPanels, public testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(FavoritesEditorLooks, OneRowHalfSwiped)
{
    const auto [preset, dark] = GetParam();
    ThemeController theme;
    theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
    favourFiveInTwoCategories();
    auto container = open();
    ManageFavoritesDialog dialog(*container);
    dialog.show();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.list()->model()->rowCount() == 5; }));
    QApplication::processEvents();
    // Press near the end of the second row and slide a third of the way back.
    QWidget* viewport = dialog.list()->viewport();
    const QRect box = dialog.list()->visualRect(dialog.list()->model()->index(1, 0));
    const QPointF from(box.right() - 10, box.center().y());
    const auto send = [viewport](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The last move is at 120 pixels back, since 140 no longer passes the test. The button is
    // still down when the picture is taken, so the row stands part way open.
    for (double x = from.x(); x > from.x() - 140; x -= 20)
        send(QEvent::MouseMove, {x, from.y()}, Qt::LeftButton);
    QApplication::processEvents();
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    brelvo::test::expectScreenshot(dialog, QStringLiteral("favorites_editor_%1").arg(preset));
    // Ends the gesture before the dialog is destroyed.
    send(QEvent::MouseButtonRelease, {from.x() - 140, from.y()}, Qt::NoButton);
}

// The product area's favourites view with three favourites, wide and narrow.
TEST_P(FavoritesEditorLooks, TheFavouritesViewWithThreeFavourites)
{
    const auto [preset, dark] = GetParam();
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(preset, dark).tokens();
    theme.install(buildPosTheme(tokens));
    favourFiveInTwoCategories();
    // Overwrites the five favourites just stored; the categories, their colours and the two extra
    // products stay. It comes before open(), so no invalidate is needed.
    favour(QJsonArray{"d", "a", "e"});
    auto container = open();
    container->read(showFavoritesViewProvider.notifier()).set(true);
    QWidget window;
    test::paintCanvas(window, tokens->canvas);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 8, 0, 0);
    auto* grid = new ProductsGrid(*container, ProductTapAction{}, AreaGo{}, &window);
    layout->addWidget(grid);
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    // The same grid is resized, not built again, so the narrow picture also shows that it lays its
    // tiles out anew.
    for (const QSize size : {QSize(1280, 720), QSize(480, 720)}) {
        window.resize(size);
        window.show();
        ASSERT_TRUE(test::waitUntil([&] { return grid->gridView() && grid->gridView()->tiles().size() == 3; }));
        QApplication::processEvents();
        brelvo::test::expectScreenshot(window, QStringLiteral("till_favourites_%1_%2").arg(preset).arg(size.width()));
    }
}

// The preset's name becomes the end of the test's name, so a failed run tells which of the two it
// was.
INSTANTIATE_TEST_SUITE_P(Presets, FavoritesEditorLooks, testing::Values(std::pair{"paper", false}, std::pair{"dusk", true}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
