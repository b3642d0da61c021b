/*
 * Checks the configuration a new site starts with and the starter products made from asset files.
 * The fixture fixes the clock and keeps the assets in memory, so dates are exact and each test
 * chooses its own files. Ids are generated, so tests check their length and uniqueness and look
 * categories up by name. Two tests go further: one stores a seeded site and reads it back, the
 * other runs the factory over the application's own product files.
 */
#include "fake_clock.h"
#include "features/settings/site_cloud.h"
#include "run_task.h"

#include "core/theme/swatch.h"
#include "features/auth/services/default_site_factory.h"

#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Asset files held in memory, in the order given.
class MemoryAssets : public AssetBundle {
public:
    // A list and not a map, so the manifest keeps the given order and the tests can expect
    // products in that order.
    QList<QPair<QString, QByteArray>> files;
    bool manifestFails = false;
    // Counts each attempt to load, including one that fails. It is mutable because load() is
    // const.
    mutable int loads = 0;

    QStringList manifest() const override
    {
        // Throws a plain runtime_error, not the application's own exception type, so the factory
        // has to cope with a standard exception as well.
        if (manifestFails)
            throw std::runtime_error("AssetManifest.json missing");
        QStringList paths;
        for (const auto& [path, text] : files)
            paths.append(path);
        return paths;
    }

protected:
    QByteArray load(const QString& path) const override
    {
        ++loads;
        for (const auto& [known, text] : files)
            if (known == path)
                return text;
        throw AppException(QStringLiteral("Asset not found: ") + path);
    }
};

class DefaultSiteFactoryTest : public ::testing::Test {
protected:
    // The factory already exists when this runs. The tests rely on it asking the clock when a site
    // is made, not when the factory is built.
    void SetUp() override
    {
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 30), QTimeZone("Pacific/Auckland")));
    }
    // The default phone has spaces around it on purpose, so each header built from it also checks
    // the trimming.
    Site newSite(const QString& email = "sam@harbourcafe.nz", const QString& phone = " 021 555 0101 ")
    {
        return factory.createDefaultSite("a1", email, phone, "Harbour Cafe", "u1", QStringLiteral("s1"));
    }
    QString categoryId(const Site& site, const QString& name) const
    {
        // Gives an empty text when no category has the name.
        for (const Category& category : site.categories)
            if (category.name == name)
                return category.id;
        return {};
    }

    test::FakeClock clock;
    MemoryAssets assets;
    DefaultSiteFactory factory{clock, assets};
};

TEST_F(DefaultSiteFactoryTest, ANewSiteHasTheStarterConfiguration)
{
    const Site site = newSite();
    EXPECT_EQ(site.id, QStringLiteral("s1"));
    EXPECT_EQ(site.accountId, QStringLiteral("a1"));
    // Local time without an offset. In UTC this moment is 20:30 on 4 March, so a mix-up of zones
    // would change the day as well.
    EXPECT_EQ(site.created, QStringLiteral("2026-03-05T09:30:00.000"));
    EXPECT_EQ(site.ver, 0);
    EXPECT_EQ(site.primaryFeature, SiteFeature::pos);

    const QStringList names{"Hot drinks", "Cold Drinks", "Cabinet Food", "Kitchen", "Groceries", "Clothes"};
    const QStringList swatches{"terracotta", "sky", "amber", "green", "violet", "rose"};
    ASSERT_EQ(site.categories.size(), 6);
    QSet<QString> ids;
    for (int i = 0; i < 6; ++i) {
        const Category& category = site.categories[i];
        EXPECT_EQ(category.name, names[i]);
        EXPECT_EQ(category.swatch, swatches[i]);
        EXPECT_EQ(category.color, canonicalHex(swatchFor(swatches[i])));
        // Only the first category is given a sort value, and it is 0; the other five have none.
        EXPECT_EQ(category.sort, i == 0 ? std::optional<qint64>(0) : std::nullopt);
        EXPECT_FALSE(category.taxRate);
        EXPECT_EQ(category.id.size(), 8);
        ids.insert(category.id);
    }
    // A set drops duplicates, so six entries mean that all six ids differ.
    EXPECT_EQ(ids.size(), 6);
    ASSERT_EQ(site.filters.size(), 2);
    // Filters refer to categories by generated id, so the expected ids are looked up by name in
    // the same site.
    EXPECT_EQ(site.filters[0], (SiteFilter{"Food", {categoryId(site, "Cabinet Food"), categoryId(site, "Kitchen")}, 0}));
    EXPECT_EQ(site.filters[1], (SiteFilter{"Drinks", {categoryId(site, "Hot drinks"), categoryId(site, "Cold Drinks")}, 1}));

    ASSERT_EQ(site.printers.size(), 2);
    EXPECT_EQ(site.printers[0].name, QStringLiteral("Main Counter Dockets"));
    EXPECT_EQ(site.printers[0].type, QStringLiteral("docket"));
    EXPECT_TRUE(site.printers[0].autoPrint);
    EXPECT_FALSE(site.printers[0].printTemplate);
    EXPECT_EQ(site.printers[1].name, QStringLiteral("Main Counter Receipts"));
    EXPECT_EQ(site.printers[1].type, QStringLiteral("receipt"));
    EXPECT_FALSE(site.printers[1].autoPrint);
    EXPECT_EQ(site.printers[1].address, QStringLiteral("192.168.1.1"));
    EXPECT_EQ(site.printers[1].paperWidth, 80);
    ASSERT_TRUE(site.printers[1].printTemplate);
    EXPECT_EQ(site.printers[1].printTemplate->title, QStringLiteral("Harbour Cafe"));
    // The header joins the e-mail and the phone with a line break, and the phone has lost its
    // outer spaces.
    EXPECT_EQ(site.printers[1].printTemplate->header, QStringLiteral("sam@harbourcafe.nz\nPh: 021 555 0101"));
    EXPECT_EQ(site.printers[1].printTemplate->footer, QStringLiteral("Thank you for shopping with us"));

    ASSERT_EQ(site.adjustments.size(), 1);
    EXPECT_EQ(site.adjustments[0].name, QStringLiteral("Public holiday surcharge 10%"));
    EXPECT_EQ(site.adjustments[0].percent, 10);
    EXPECT_FALSE(site.adjustments[0].enabled);

    ASSERT_EQ(site.registers.size(), 1);
    const Register& till = site.registers[0];
    EXPECT_EQ(till.name, QStringLiteral("Main counter"));
    // Registers have ids of 14 characters, while categories have ids of 8.
    EXPECT_EQ(till.id.size(), 14);
    EXPECT_EQ(till.openingFloat, 250);
    EXPECT_EQ(till.cardFee, 1.5);
    EXPECT_TRUE(till.isClosed());
    EXPECT_EQ(till.state->date, QStringLiteral("2026-03-05T09:30:00.000"));
    EXPECT_EQ(till.state->userId, QStringLiteral("u1"));
    EXPECT_EQ(till.state->amount, 0);
    EXPECT_EQ(site.cashUnits, (QList<double>{100, 50, 20, 10, 5, 2, 1, 0.5, 0.2, 0.1}));

    // Without a reserved id the factory generates one of 14 characters. The last argument replaces
    // the default primary feature, which is pos.
    const Site unreserved = factory.createDefaultSite("a1", "", "", "Deli", "u1", std::nullopt, SiteFeature::foodSafety);
    EXPECT_EQ(unreserved.id.size(), 14);
    EXPECT_EQ(unreserved.primaryFeature, SiteFeature::foodSafety);
}

TEST_F(DefaultSiteFactoryTest, TheReceiptHeaderHoldsWhatWasGiven)
{
    EXPECT_EQ(newSite("sam@harbourcafe.nz", "").printers[1].printTemplate->header, QStringLiteral("sam@harbourcafe.nz"));
    EXPECT_EQ(newSite("", "021").printers[1].printTemplate->header, QStringLiteral("Ph: 021"));
    // A blank e-mail counts as missing. With neither part given the header is absent, not an empty
    // text.
    EXPECT_EQ(newSite(" ", "").printers[1].printTemplate->header, std::nullopt);
}

TEST_F(DefaultSiteFactoryTest, TheSeededSiteIsStoredAndReadBackWhole)
{
    test::SiteCloud cloud;
    const Site site = newSite();
    // The new site starts at version 0, and storing it once raises that to 1.
    const Site saved = test::runTask(cloud.sites->upsertSite(site));
    const std::optional<Site> read = cloud.stored("a1", "s1");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ver, 1);
    EXPECT_EQ(read->categories, saved.categories);
    EXPECT_EQ(read->printers, saved.printers);
    EXPECT_EQ(read->filters, saved.filters);
    EXPECT_EQ(read->adjustments, saved.adjustments);
    ASSERT_EQ(read->registers.size(), 1);
    EXPECT_TRUE(read->registers[0].isClosed());
    EXPECT_EQ(read->registers[0].openingFloat, 250);
    EXPECT_EQ(read->registers[0].state->userId, QStringLiteral("u1"));
}

TEST_F(DefaultSiteFactoryTest, StarterProductsGetFreshIdsAndTheSitesCategories)
{
    // Seven files but only two products. The logo, the unfinished JSON, the array, the object
    // without a name and the text file are each passed over without stopping the rest.
    assets.files = {
        {"onboarding/products/flat_white.json",
         R"({"id": "x", "name": "Flat white", "categoryId": "<hot-drinks-category-id>", "price": 5.5,
             "options": [{"id": "o", "name": "Milk", "options": [{"id": "o", "name": "Oat",
                          "options": [{"id": "o", "name": "Extra hot"}]}]}]})"},
        {"icons/logo.png", "PNG"},
        {"onboarding/products/broken.json", "{\"name\": "},
        {"onboarding/products/list.json", "[1, 2]"},
        {"onboarding/products/no_name.json", "{\"id\": \"x\"}"},
        {"onboarding/products/gift_card.json", R"({"id": "x", "name": "Gift card", "categoryId": "c-real"})"},
        {"onboarding/products/readme.txt", "{}"},
    };
    const Site site = newSite();
    const QList<Product> products = test::runTask(factory.createDefaultProducts(site));
    ASSERT_EQ(products.size(), 2);
    const Product& coffee = products[0];
    EXPECT_EQ(coffee.name, QStringLiteral("Flat white"));
    EXPECT_EQ(coffee.id.size(), 14);
    // The file names its category by a placeholder, which is replaced by the id this site
    // generated for "Hot drinks".
    EXPECT_EQ(coffee.categoryId, categoryId(site, "Hot drinks"));
    ASSERT_EQ(coffee.options.size(), 1);
    // Every level of nested options gets a new id. The file uses "o" throughout, so an id left as
    // it was would fail on its length.
    EXPECT_EQ(coffee.options[0].id.size(), 8);
    ASSERT_EQ(coffee.options[0].options.size(), 1);
    EXPECT_EQ(coffee.options[0].options[0].id.size(), 8);
    ASSERT_EQ(coffee.options[0].options[0].options.size(), 1);
    EXPECT_EQ(coffee.options[0].options[0].options[0].id.size(), 8);
    EXPECT_NE(coffee.options[0].id, coffee.options[0].options[0].id);
    EXPECT_EQ(products[1].categoryId, QStringLiteral("c-real"));   // a real id is kept

    // The second run must make new product ids from the same texts without loading a file again.
    const int loaded = assets.loads;
    const QList<Product> again = test::runTask(factory.createDefaultProducts(site));
    ASSERT_EQ(again.size(), 2);
    EXPECT_NE(again[0].id, coffee.id);
    EXPECT_EQ(again[0].name, coffee.name);
    EXPECT_EQ(assets.loads, loaded);   // texts are cached once loaded
}

TEST_F(DefaultSiteFactoryTest, NoStarterProductsWithoutTheSeededCategoriesOrAManifest)
{
    assets.files = {{"onboarding/products/flat_white.json", R"({"id": "x", "name": "Flat white"})"}};
    Site renamed = newSite();
    // Renaming one seeded category, "Groceries", is enough to get no products at all, even though
    // the file here names no category.
    renamed.categories[4].name = QStringLiteral("Pantry");
    EXPECT_TRUE(test::runTask(factory.createDefaultProducts(renamed)).isEmpty());
    // A manifest that cannot be read gives an empty list, not an exception, and so does a manifest
    // without files.
    assets.manifestFails = true;
    EXPECT_TRUE(test::runTask(factory.createDefaultProducts(newSite())).isEmpty());
    assets.manifestFails = false;
    assets.files.clear();
    EXPECT_TRUE(test::runTask(factory.createDefaultProducts(newSite())).isEmpty());
}

TEST(StarterProductFiles, TheApplicationsOwnFilesAreValidProductsOfTheSeededCategories)
{
    test::FakeClock clock;
    ResourceAssetBundle resources;
    DefaultSiteFactory factory{clock, resources};
    const Site site = factory.createDefaultSite("a1", "", "", "Harbour Cafe", "u1");
    const QList<Product> products = test::runTask(factory.createDefaultProducts(site));
    // This count must change whenever a starter product file is added or removed.
    EXPECT_EQ(products.size(), 4);
    QSet<QString> categories;
    for (const Category& category : site.categories)
        categories.insert(category.id);
    for (const Product& product : products) {
        SCOPED_TRACE(product.name.toStdString());
        EXPECT_EQ(product.id.size(), 14);
        // The category must be set and belong to this site, so a placeholder that was never
        // replaced fails here under the product's name.
        EXPECT_TRUE(product.categoryId && categories.contains(*product.categoryId));
    }
}

}  // namespace
