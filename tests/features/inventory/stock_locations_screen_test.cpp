/*
 * Checks the stock locations feature at two levels. Two plain tests pin the wording of the row and
 * message functions, and the fixture then drives the real screen with a site record in the cloud
 * and items saved through the till. Each screen test waits for the rows to load, calls remove()
 * directly and answers the dialogs by object name. It then reads the outcome from three places:
 * the snack bar, the local items and the stored site record.
 */
#include "features/settings/site_cloud.h"
#include "inventory_till.h"

#include "common_widgets/snack_bar.h"
#include "features/inventory/ui/stock/stock_locations_screen.h"
#include "features/inventory/ui/widgets/stock_rows.h"
#include "features/settings/services/site_service.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The key is "location-" plus the name, and the screen tests look rows up by it. Only a count of 1
// takes the singular, so 0 reads "0 items". A false last field adds the note that the location is
// not in the list.
TEST(StockLocationRows, CountTheItemsAndSayWhichAreNotOnTheList)
{
    const QList<StockRowLook> rows =
        stockLocationRows({{"Bar fridge", 1, true}, {"Dry store", 3, false}, {"Shelf", 0, true}});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].key, "location-Bar fridge");
    EXPECT_EQ(rows[0].subtitle, "1 item");
    EXPECT_EQ(rows[1].subtitle, "3 items · not in your list yet");
    EXPECT_EQ(rows[2].subtitle, "0 items");
}

// The optional third argument picks the ending: nullopt reports items left with no location, a
// name reports where they moved. A rename that touched 0 items drops the count altogether.
TEST(StockLocationMessages, NameTheCountAndWhereTheItemsWent)
{
    EXPECT_EQ(removedLocationMessage("Dry store", 3, std::nullopt), "Dry store removed — 3 left with no location");
    EXPECT_EQ(removedLocationMessage("Dry store", 1, QStringLiteral("Shelf")), "Dry store removed — 1 moved to Shelf");
    EXPECT_EQ(renamedLocationMessage("Cool room", 1), "Cool room — 1 item moved with it");
    EXPECT_EQ(renamedLocationMessage("Cool room", 4), "Cool room — 4 items moved with it");
    EXPECT_EQ(renamedLocationMessage("Cool room", 0), "Renamed to Cool room");
}

// Builds an item tracked at s1 only, with its id doubling as its name.
StockItem keptAt(QString id, std::optional<QString> location)
{
    StockItem item;
    item.id = id;
    item.name = id;
    item.siteSettings.insert("s1", StockSiteSettings{.track = true, .location = std::move(location)});
    return item;
}

// The screen of shop s1, its record in DynamoDB Local, its items sent through the till's queue.
class StockLocationsPage : public testing::Test {
protected:
    // Declaration order matters here. The override reads cloud, so cloud is built before till and
    // outlives it, while root is destroyed first and takes its child screens with it while the
    // container still exists.
    test::SiteCloud cloud;
    test::TestTable table;
    test::InventoryTill till{table.endpoint(), table.name(), QStringLiteral("s1"), QStringLiteral("u1"),
                             [this](DocumentDatabase&, const Clock&, std::vector<Override>& bindings) {
                                 bindings.push_back(siteRemoteRepositoryProvider.overrideWithValue(cloud.sites));
                                 bindings.push_back(currentSiteProvider.overrideWith(
                                     [this](Ref&) -> QCoro::Task<std::optional<Site>> {
                                         co_return cloud.stored("acc", "s1");
                                     }));
                             }};
    ProviderSubscription siteKept;
    QWidget root;

    void SetUp() override
    {
        // Round-trips through the stored form so that the seeded record carries a location list.
        // Cool room is listed but holds nothing, while Bar fridge holds milk and is not listed.
        Site stored = SiteRemoteRepository::fromDdb(
            test::siteAttributes("acc", "s1", "Harbour Cafe", "2026-01-01T00:00:00.000Z", 1));
        stored.settings.stockLocations = {"Dry store", "Cool room"};
        cloud.seed(SiteRemoteRepository::toDdb(stored));
        siteKept = till.container->listen(currentSiteProvider, [](const auto&) {});
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on the
        // site being loaded.
        ASSERT_TRUE(test::waitUntil([&] { return till.container->read(currentSiteProvider).hasValue(); }));
        for (const StockItem& item : {keptAt("flour", "Dry store"), keptAt("sugar", "Dry store"),
                                      keptAt("rice", "Dry store"), keptAt("milk", "Bar fridge")})
            test::runTask(till.items().save(item));
        root.resize(720, 800);
        root.show();
    }
    // Drops the subscription before the members are destroyed.
    void TearDown() override { siteKept = {}; }

    // Polls because dialogs open asynchronously. A timeout is recorded as a nonfatal failure,
    // since ASSERT cannot be used in a function that returns a value; callers therefore assert on
    // the pointer before using it.
    template <typename T>
    T* dialogNamed(const char* name)
    {
        T* found = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            found = root.window()->findChild<T*>(QString::fromLatin1(name));
            return found && found->isVisible();
        }));
        return found;
    }
    // Reads the local copy. The result is nullopt both for an unknown id and for an item with no
    // location.
    std::optional<QString> locationOf(const QString& id)
    {
        const std::optional<StockItem> item = till.localItems().fetchOne("acc", id);
        return item ? item->settingsFor("s1")->location : std::nullopt;
    }
};

TEST_F(StockLocationsPage, RemovingALocationOfThreeItemsCanLeaveThemWithNoLocation)
{
    auto* screen = new StockLocationsScreen(*till.container, {}, &root);
    screen->resize(root.size());
    screen->show();
    ASSERT_TRUE(test::waitUntil([&] { return screen->list()->row("location-Dry store") != nullptr; }));
    EXPECT_EQ(screen->list()->row("location-Dry store")->subtitle, "3 items");
    EXPECT_EQ(screen->list()->row("location-Bar fridge")->subtitle, "1 item · not in your list yet");
    // Bar fridge is the one location in use that the list lacks.
    EXPECT_EQ(screen->adoptButton()->text(), "Add the 1 you are already using to the list");
    ASSERT_NE(screen->menuButton("Dry store"), nullptr);

    screen->remove(StockLocation{"Dry store", 3, true});
    auto* dialog = dialogNamed<QDialog>("remove-location-dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->findChild<QPushButton*>("remove-location-move"), nullptr);
    dialog->findChild<QPushButton*>("remove-location-clear")->click();
    // The item and site checks further down do not poll, so they depend on the message appearing
    // after those writes are done.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto* bar = root.window()->findChild<SnackBar*>();
        return bar && !bar->text().isEmpty();
    }));
    EXPECT_EQ(root.window()->findChild<SnackBar*>()->text(), "Dry store removed — 3 left with no location");
    for (const char* id : {"flour", "sugar", "rice"})
        EXPECT_EQ(locationOf(QString::fromLatin1(id)), std::nullopt) << id;
    // Items kept elsewhere must stay as they were.
    EXPECT_EQ(locationOf("milk"), "Bar fridge");
    EXPECT_EQ(cloud.stored("acc", "s1")->settings.stockLocations, QStringList{"Cool room"});
}

TEST_F(StockLocationsPage, ItemsMoveToTheLocationPickedAndAnEmptyOneGoesWithoutAsking)
{
    auto* screen = new StockLocationsScreen(*till.container, {}, &root);
    screen->show();
    ASSERT_TRUE(test::waitUntil([&] { return screen->list()->row("location-Bar fridge") != nullptr; }));

    // With a count of 0 there is nothing to ask about. The dialog is looked for only after the
    // site record has changed, when the removal has already gone through.
    screen->remove(StockLocation{"Cool room", 0, true});
    ASSERT_TRUE(test::waitUntil([&] { return cloud.stored("acc", "s1")->settings.stockLocations == QStringList{"Dry store"}; }));
    EXPECT_EQ(root.window()->findChild<QDialog*>("remove-location-dialog"), nullptr);

    screen->remove(StockLocation{"Bar fridge", 1, false});
    auto* dialog = dialogNamed<QDialog>("remove-location-dialog");
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>("remove-location-move")->click();
    // Choosing to move opens a second dialog whose buttons are named "move-to-" plus the location.
    auto* choices = dialogNamed<QDialog>("move-to-dialog");
    ASSERT_NE(choices, nullptr);
    choices->findChild<QPushButton*>("move-to-Dry store")->click();
    ASSERT_TRUE(test::waitUntil([&] { return locationOf("milk") == QStringLiteral("Dry store"); }));
    ASSERT_TRUE(test::waitUntil([&] {
        const auto* bar = root.window()->findChild<SnackBar*>();
        return bar && bar->text() == "Bar fridge removed — 1 moved to Dry store";
    }));
}

}  // namespace
}  // namespace brelvo
