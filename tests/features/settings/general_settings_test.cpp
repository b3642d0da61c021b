// The general settings page over the site in DynamoDB Local: the site name's save (the version
// raised by one, a conflicting writer's change kept, a refusal said), the main feature, the
// shops' catalogue mode, the product cache's reset, and pictures.

#include "features/settings/site_page_fixture.h"

#include "core/clients/cloud_table.h"
#include "core/storage/document_database.h"
#include "features/pos/services/products_grid_state.h"
#include "features/products/data/catalogue_rule.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/data/products_local_repository.h"
#include "features/products/data/products_remote_repository.h"
#include "features/settings/services/general_settings_view.h"
#include "features/settings/ui/general_settings_page.h"
#include "routing/area_go_from.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace brelvo;

namespace general_settings_test_cases {

// Runs the page against the table in DynamoDB Local, with a few providers replaced: whether the
// account has several sites, the till's product list, the device's product store and the
// navigation. Tests change site, listed and the seeded records before start(), because the page
// begins reading as soon as it is shown.
class GeneralSettingsPages : public test::SitePageTest {
protected:
    GeneralSettingsPage* start(bool severalSites = false)
    {
        startContainer({
            accountHasMultipleSitesProvider.overrideWith([severalSites](Ref&) -> QCoro::Task<bool> { co_return severalSites; }),
            dynamoServiceProvider.overrideWithValue(std::make_shared<DynamoService>(cloud.service)),
            productsLocalRepositoryProvider.overrideWithValue(products),
            productsListFutureProvider.overrideWith([this](Ref&) -> QCoro::Task<QList<Product>> {
                QList<Product> copy = listed;   // a copy: a member given to co_return is moved from
                co_return copy;
            }),
            areaGoFromProvider.overrideWith([this](Ref&) {
                // Navigation is recorded by route name and not carried out, so the page stays in
                // place and can still be examined afterwards.
                return AreaGoFrom([this](const QWidget*, const QString& name, const PathParameters&, const QueryParameters&) {
                    went.append(name);
                });
            }),
        });
        return show<GeneralSettingsPage>([](ProviderContainer& c) { return new GeneralSettingsPage(c); });
    }
    GeneralSettingsPage* general() const { return static_cast<GeneralSettingsPage*>(page.get()); }
    // Makes each later PutItem fail while other requests go through to the table, so the page can
    // still read. A ValidationException is not the failed condition that a version conflict gives,
    // so it stands for a plain refusal with a message of its own.
    void failPuts()
    {
        cloud.relay.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
            if (!request.header("X-Amz-Target").endsWith(".PutItem"))
                return std::nullopt;
            return test::HttpRelay::Answer{
                .status = 400,
                .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"Table is read only"})",
                .forwardFirst = false};
        });
    }

    // Members are built in the order they are declared, and each of these needs the one before:
    // the folder gives the path, the database opens a file there, and the repository works on that
    // database.
    QTemporaryDir folder;
    std::shared_ptr<DocumentDatabase> database{DocumentDatabase::open(folder.filePath("local.db"))};
    std::shared_ptr<ProductsLocalRepository> products = std::make_shared<ProductsLocalRepository>(*database);
    QList<Product> listed;   // the till's list of this shop's products
    QStringList went;
};

TEST(GeneralSettingsViews, TheSiteItsMainFeatureAndTheShopsSectionAsThePageShowsThem)
{
    const auto siteOpeningOn = [](SiteFeature feature) {
        Site site;
        site.id = "s1";
        site.name = "Harbour Cafe";
        site.primaryFeature = feature;
        return site;
    };
    // The cases hold pointers to these two, where a null pointer means the count of sites is not
    // known yet. They are named variables because the pointers need something that lasts as long
    // as the table.
    const bool one = false;
    const bool several = true;
    struct Case {
        const char* name;
        std::optional<Site> site;
        const bool* severalSites;
        GeneralSettingsView view;
    };
    // The last value of the view says whether the shops section shows. It needs both a site and a
    // known count of several: no site gives an empty view even with several shops, and an unknown
    // count hides the section. Inventory is not one of the offered features, so the view has no
    // main feature at all.
    const Case cases[] = {
        {"no site", std::nullopt, &several, {}},
        {"the till, sites still counted",
         siteOpeningOn(SiteFeature::pos),
         nullptr,
         {true, "s1", "Harbour Cafe", SiteFeature::pos, false}},
        {"food safety, one shop",
         siteOpeningOn(SiteFeature::foodSafety),
         &one,
         {true, "s1", "Harbour Cafe", SiteFeature::foodSafety, false}},
        {"a feature not offered, several shops",
         siteOpeningOn(SiteFeature::inventory),
         &several,
         {true, "s1", "Harbour Cafe", std::nullopt, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GeneralSettingsView::of(c.site, c.severalSites), c.view);
    }
    // A name of nothing but spaces and tabs counts as missing. Spaces around a real name are no
    // problem, and the empty text means there is nothing to complain about.
    for (const auto& [typed, problem] :
         {std::pair{"", "Site name is required"}, std::pair{"  \t", "Site name is required"}, std::pair{" Cafe ", ""}})
        EXPECT_EQ(siteNameProblem(typed), problem) << typed;
}

TEST_F(GeneralSettingsPages, TheNameIsSavedOnTheSitesNextVersionAndAConflictKeepsTheOtherChange)
{
    site.ver = 4;
    start();
    // The site must have filled the field before anything is typed, since its arrival would
    // replace the typed text.
    ASSERT_TRUE(test::waitUntil([&] { return general()->nameField()->text() == "Harbour Cafe"; }));
    EXPECT_EQ(page->findChild<QLabel*>("general-site-id")->text(), "s1");

    // A blank name is stopped on the page itself: the error shows straight after the click and the
    // stored version is still 4.
    general()->nameField()->setText("   ");
    general()->saveNameButton()->click();
    EXPECT_EQ(general()->nameError(), "Site name is required");
    EXPECT_EQ(stored()->ver, 4);

    general()->nameField()->setText("Harbour Cafe & Bar");
    general()->saveNameButton()->click();
    // Checked before any wait, while the save is still on its way. During that time the cache
    // button is off as well, so two actions cannot overlap.
    EXPECT_TRUE(general()->busy());
    EXPECT_FALSE(general()->clearCacheButton()->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Site name updated successfully"; }));
    EXPECT_EQ(stored()->name, "Harbour Cafe & Bar");
    EXPECT_EQ(stored()->ver, 5);
    EXPECT_FALSE(general()->busy());

    // Another device switches fast add on while our put is on its way: both changes stay.
    int otherWrites = 0;
    // Only the first put triggers the other device's write. The test for PutItem comes first in
    // the condition, so other requests do not raise the counter, and later puts, the page's retry
    // among them, pass untouched.
    cloud.relay.answerWith([&](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!request.header("X-Amz-Target").endsWith(".PutItem") || otherWrites++ > 0)
            return std::nullopt;
        Site other = *stored();
        other.settings.fastAdd = true;
        ++other.ver;
        cloud.seed(SiteRemoteRepository::toDdb(other));
        return std::nullopt;
    });
    general()->nameField()->setText("The Harbour");
    general()->saveNameButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return stored()->name == "The Harbour"; }));
    EXPECT_TRUE(stored()->settings.fastAdd);
    // The stored version was 5 and the other device made it 6. Our put, based on 5, was refused,
    // so the site was read again and the name written on top as 7. That fresh read is why fastAdd
    // survives.
    EXPECT_EQ(stored()->ver, 7);
}

TEST_F(GeneralSettingsPages, ARefusedSaveSaysWhyAndARefreshShowsTheStoredName)
{
    start();
    ASSERT_TRUE(test::waitUntil([&] { return general()->nameField()->text() == "Harbour Cafe"; }));
    // Set after the page has loaded, so the save is the step that fails.
    failPuts();
    general()->nameField()->setText("Never stored");
    general()->saveNameButton()->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return snack().startsWith("Error updating site name: "); }, std::chrono::seconds(20)));
    EXPECT_TRUE(snack().contains("Table is read only")) << snack().toStdString();
    // A failed save must also end the busy state, or the page's buttons would stay off with no way
    // to try again.
    EXPECT_FALSE(general()->busy());
    EXPECT_TRUE(general()->saveNameButton()->isEnabled());
    EXPECT_EQ(stored()->name, "Harbour Cafe");

    // The site read again replaces what was typed.
    Site renamed = *stored();
    renamed.name = "Renamed elsewhere";
    cloud.seed(SiteRemoteRepository::toDdb(renamed));
    // The seeded change alone does not reach the page. Invalidating the provider makes it read the
    // site again.
    container->invalidate(currentSiteProvider);
    ASSERT_TRUE(test::waitUntil([&] { return general()->nameField()->text() == "Renamed elsewhere"; }));

    general()->copySiteId();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "s1");
    EXPECT_EQ(snack(), "Site ID copied");
}

TEST_F(GeneralSettingsPages, TheMainFeatureIsStoredAndAnotherOneShowsNeither)
{
    site.primaryFeature = SiteFeature::inventory;
    start();
    ASSERT_TRUE(test::waitUntil([&] { return general()->nameField()->text() == "Harbour Cafe"; }));
    // The stored feature is neither of the two offered. Both buttons stay clear, so the page does
    // not suggest a choice that was not made.
    EXPECT_FALSE(general()->featureChoice(SiteFeature::pos)->isChecked());
    EXPECT_FALSE(general()->featureChoice(SiteFeature::foodSafety)->isChecked());
    general()->featureChoice(SiteFeature::foodSafety)->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "The app will now open on Food safety"; }));
    EXPECT_EQ(stored()->primaryFeature, SiteFeature::foodSafety);
    // The button is awaited apart from the message, because the two need not change at the same
    // moment.
    ASSERT_TRUE(test::waitUntil([&] { return general()->featureChoice(SiteFeature::foodSafety)->isChecked(); }));
    EXPECT_FALSE(general()->featureChoice(SiteFeature::pos)->isChecked());
    general()->featureChoice(SiteFeature::pos)->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "The app will now open on Point of sale"; }));
    EXPECT_EQ(stored()->primaryFeature, SiteFeature::pos);
}

TEST_F(GeneralSettingsPages, TheShopsModeIsStoredAndSharingEverythingAsksFirst)
{
    start(false);
    ASSERT_TRUE(test::waitUntil([&] { return general()->nameField()->text() == "Harbour Cafe"; }));
    EXPECT_FALSE(page->findChild<QWidget*>("general-shops")->isVisible()) << "one site: no shops section";
    // The page goes first because it uses the container, then the kept site, and the container
    // last. The second start() builds all of them anew, this time with several sites.
    page.reset();
    siteKept = {};
    container.reset();

    start(true);
    ASSERT_TRUE(test::waitUntil([&] { return page->findChild<QWidget*>("general-shops")->isVisible(); }));
    ASSERT_TRUE(test::waitUntil([&] { return general()->modeChoice(CatalogueMode::own)->isChecked(); }));
    // Reads the mode for the account from the repository, so the checks below compare what was
    // stored and not just which button is lit.
    const auto storedMode = [&] { return test::runTask(container->read(catalogueRuleRepositoryProvider).fetch("a1")); };

    general()->modeChoice(CatalogueMode::sharedFirst)->click();
    ASSERT_TRUE(test::waitUntil([&] { return general()->modeChoice(CatalogueMode::sharedFirst)->isChecked(); }));
    EXPECT_EQ(storedMode(), CatalogueMode::sharedFirst);
    EXPECT_FALSE(general()->modeChoice(CatalogueMode::own)->isChecked());

    general()->modeChoice(CatalogueMode::sharedOnly)->click();
    ASSERT_TRUE(test::waitUntil([&] { return alertText().startsWith("Share every product?"); }));
    // The product list is empty in this test, so there are 0 products to share. The question is
    // asked all the same, and until it is answered the button stays on the mode still stored.
    EXPECT_TRUE(alertText().contains("Share the 0 products only this shop has?")) << alertText().toStdString();
    EXPECT_TRUE(general()->modeChoice(CatalogueMode::sharedFirst)->isChecked());
    openAlert()->cancelButton()->click();
    // A condition that is never true just runs the event loop for 200 ms, which gives a wrongly
    // started write time to show itself.
    test::waitUntil([&] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(storedMode(), CatalogueMode::sharedFirst);

    general()->modeChoice(CatalogueMode::sharedOnly)->click();
    ASSERT_TRUE(test::waitUntil([&] { return openAlert() != nullptr; }));
    openAlert()->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Shared 0"; }));
    // The mode is stored even though there was no product to share.
    EXPECT_EQ(storedMode(), CatalogueMode::sharedOnly);
    ASSERT_TRUE(test::waitUntil([&] { return general()->modeChoice(CatalogueMode::sharedOnly)->isChecked(); }));
}

// With products of its own, "Everything is shared" shares each of them with every shop of the
// account, and leaves the one already shared as it was.
TEST_F(GeneralSettingsPages, EverythingSharedSharesThisShopsOwnProductsWithEveryShop)
{
    // The override in start() only says that there are several sites. The second shop itself must
    // be in the table for products to be shared with it.
    cloud.seed(test::siteAttributes("a1", "s2", "Quay Kiosk", "2026-01-06T08:00:00", 1));
    const auto product = [](const QString& id, const QString& name, double price) {
        Product made;
        made.id = id;
        made.name = name;
        made.price = price;
        return made;
    };
    const Product latte = product("p1", "Latte", 5.5);
    const Product scone = product("p2", "Scone", 4);
    Product water = product("p3", "Water", 3);
    // Water is already shared, at 3 in this shop and 3.5 in the other. Having sites is what sets
    // it apart from the two products that belong to this shop alone.
    water.sites = QMap<QString, ProductSiteEntry>{{"s1", {.price = 3}}, {"s2", {.price = 3.5}}};
    for (const Product& own : {latte, scone})
        cloud.seed(ProductsRemoteRepository::toDdb(own, "s1"));
    cloud.seed(ProductsRemoteRepository::toSharedDdb(water, "a1"));
    // The till's list is overridden, so it has to be given the same three products as the table.
    // The question counts two of them, because Water is already shared.
    listed = {latte, scone, water};
    start(true);
    ASSERT_TRUE(test::waitUntil([&] { return general()->modeChoice(CatalogueMode::own)->isChecked(); }));

    general()->modeChoice(CatalogueMode::sharedOnly)->click();
    ASSERT_TRUE(test::waitUntil([&] { return alertText().startsWith("Share every product?"); }));
    EXPECT_TRUE(alertText().contains("Share the 2 products only this shop has?")) << alertText().toStdString();
    openAlert()->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Shared 2"; }, std::chrono::seconds(15))) << snack().toStdString();

    ProductsRemoteRepository& remote = container->read(productsRemoteRepositoryProvider);
    // Sharing moves a product and does not copy it: nothing may be left under the shop's own
    // records.
    EXPECT_TRUE(test::runTask(remote.fetchProducts()).isEmpty()) << "no product is this shop's alone";
    QMap<QString, QStringList> shopsOf;
    QMap<QString, std::optional<double>> priceAtHome;
    for (const Product& shared : test::runTask(remote.fetchSharedProducts())) {
        // An assert and not an expect, because the next lines read through the optional.
        ASSERT_TRUE(shared.sites.has_value()) << shared.id.toStdString();
        shopsOf.insert(shared.id, shared.sites->keys());
        priceAtHome.insert(shared.id, shared.sites->value("s1").price);
    }
    const QStringList both{"s1", "s2"};
    // The extra parentheses keep the commas of the template arguments and the braces from
    // splitting the macro's arguments.
    EXPECT_EQ(shopsOf, (QMap<QString, QStringList>{{"p1", both}, {"p2", both}, {"p3", both}}));
    // The shop keeps the price it had: Latte's own 5.5 becomes its entry for s1, and Water's entry
    // there is still 3.
    EXPECT_EQ(priceAtHome.value("p1"), 5.5);
    EXPECT_EQ(priceAtHome.value("p3"), 3);
}

TEST_F(GeneralSettingsPages, ClearingTheCacheEmptiesTheDevicesCopyAndTheTillsSearch)
{
    start();
    Product latte;
    latte.id = "p1";
    latte.name = "Latte";
    // The same product is stored for two shops, so that clearing one shop's copy can be told from
    // clearing the whole store.
    test::runTask(products->setProducts("s1", {latte}));
    test::runTask(products->setProducts("s2", {latte}));
    container->read(productsSearchQueryStateProvider.notifier()).set("lat");
    container->read(productsFilterStateProvider.notifier()).set({"c1", "c2"});
    int filterChanges = 0;
    // Listening starts after the filter was set above, so that change is not counted. The
    // subscription is held for the rest of the test to keep the counter running.
    const ProviderSubscription watching =
        container->listen(productsFilterStateProvider, [&](const QStringList&) { ++filterChanges; });
    ASSERT_TRUE(test::waitUntil([&] { return general()->nameField()->text() == "Harbour Cafe"; }));

    general()->clearCache();
    ASSERT_TRUE(test::waitUntil([&] { return alertText().startsWith("Clear Product Cache?"); }));
    openAlert()->cancelButton()->click();
    test::waitUntil([&] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(test::runTask(products->fetchProducts("s1")).size(), 1);

    // The device's store refuses the write: the lead and the store's own words, and the page stays.
    database->pragmaText("query_only=1");
    general()->clearCache();
    ASSERT_TRUE(test::waitUntil([&] { return openAlert() != nullptr; }));
    openAlert()->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack().startsWith("Error clearing cache: "); })) << snack().toStdString();
    // The store's wording is not fixed here, only that something follows the lead.
    EXPECT_GT(snack().size(), QString("Error clearing cache: ").size());
    database->pragmaText("query_only=0");
    // A failed clearing stops before the later steps: no navigation, the search text still there
    // and the product still on the device.
    EXPECT_TRUE(went.isEmpty());
    EXPECT_EQ(container->read(productsSearchQueryStateProvider), "lat");
    EXPECT_EQ(test::runTask(products->fetchProducts("s1")).size(), 1);

    general()->clearCache();
    ASSERT_TRUE(test::waitUntil([&] { return openAlert() != nullptr; }));
    openAlert()->defaultButton()->click();
    // Going home is awaited as the sign that the clearing is done, and the store and the till's
    // state are read straight after it.
    ASSERT_TRUE(test::waitUntil([&] { return went == QStringList({"home"}); }));
    EXPECT_TRUE(test::runTask(products->fetchProducts("s1")).isEmpty());
    EXPECT_EQ(test::runTask(products->fetchProducts("s2")).size(), 1) << "another shop's copy stays";
    EXPECT_EQ(container->read(productsSearchQueryStateProvider), "");
    EXPECT_EQ(container->read(productsFilterStateProvider), QStringList({"c1", "c2"}));
    // The filter ends with the same two categories, yet its listeners are told once. The count
    // also covers the cancelled and the failed attempt, so neither of those told them anything.
    EXPECT_EQ(filterChanges, 1);
}

TEST_F(GeneralSettingsPages, PicturesOfTheGeneralSettings)
{
    start(true);
    ASSERT_TRUE(test::waitUntil([&] { return page->findChild<QWidget*>("general-shops")->isVisible(); }));
    // The shops section and the chosen mode can arrive at different times, so both are awaited
    // before the pictures.
    ASSERT_TRUE(test::waitUntil([&] { return general()->modeChoice(CatalogueMode::own)->isChecked(); }));
    pictures("general_settings", 1300, [&] {
        EXPECT_EQ(general()->nameField()->text(), "Harbour Cafe");
        EXPECT_TRUE(general()->featureChoice(SiteFeature::pos)->isChecked());
    });
}

}  // namespace general_settings_test_cases
