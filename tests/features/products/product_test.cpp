/*
 * Checks the product records without a database or network: what they write as JSON, what they
 * read back, how copies are made and how variants follow their dimensions. Literals become JSON
 * objects through one helper, and a second builds a richly filled product that several tests
 * reuse. The JSON reader is the reference here: the straight text reader must either agree with it
 * or decline. Each test builds its own values, so none depends on the order they run in.
 */
#include "fake_clock.h"

#include "exceptions/format_exception.h"
#include "features/products/model/product.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Text that Qt cannot parse gives a null document, and its object is empty. A typo in a literal
// therefore shows up as missing fields and not as a parse error.
QJsonObject objectOf(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// Many values here are deliberately not the defaults, because a field lost on the way through JSON
// would otherwise come back looking right. The inner option has showOnline false where an absent
// key reads as true, and one consumption ends in 95 where an absent key reads as 100.
Product fullProduct()
{
    Product product{.id = "p1", .name = "Flat white", .description = "Milk coffee", .categoryId = "coffee",
                    .price = 5.5, .costPrice = 1.2, .barcode = "9400", .lastEdit = "2026-03-02T09:00:00.000+13:00#u1",
                    .type = ProductType::giftVoucher};
    product.options = {ProductOption{.id = "milk", .name = "Milk", .webName = "Milk choice", .sortOrder = 1,
                                     .options = {ProductOption{.id = "oat", .name = "Oat", .price = 0.8,
                                                               .showOnline = false}},
                                     .consumes = {Consumption{"milk", 0.2, 95}}, .mustChoose = true}};
    product.imageKeys = {"a.jpg", "b.jpg"};
    product.webImgKeys = {"w.jpg"};
    product.thumbB64 = "data:image/jpeg;base64,AA==";
    product.webName = "Flattie";
    product.visibleToCustomer = true;
    product.sortWeb = 3;
    product.consumes = {Consumption{"beans", 0.018, 100}};
    // The shop's entry names an empty consumes list, so the round trip covers an empty nested list
    // beside the filled ones.
    product.sites = QMap<QString, ProductSiteEntry>{
        {"s1", ProductSiteEntry{.price = 6, .categoryId = "hot", .visibleToCustomer = true, .sortWeb = 2,
                                .webImgKeys = {"s1.jpg"}, .consumes = QList<Consumption>{}}}};
    product.variantDims = {VariantDim{"Size", {"S", "L"}}};
    product.variants = {ProductVariant{.id = "v1", .values = {"S"}, .sku = "FW-S", .price = 5},
                        ProductVariant{.id = "v2", .values = {"L"}, .active = false}};
    product.course = Course::starter;
    return product;
}

}  // namespace

TEST(ProductRecord, EveryFieldComesBackFromItsJson)
{
    const Product product = fullProduct();
    EXPECT_EQ(Product::fromJson(product.toJson()), product);

    // Fields that were not set must be left out of the JSON, not written as empty values, and a
    // missing "sites" key must read back as no map.
    Product plain{.id = "p2", .name = "Tea"};
    const Product back = Product::fromJson(plain.toJson());
    EXPECT_EQ(back, plain);
    EXPECT_FALSE(back.sites.has_value());
    EXPECT_FALSE(plain.toJson().contains("variants"));
    EXPECT_FALSE(plain.toJson().contains("course"));
    // An empty map differs from no map. Whether `sites` has a value marks the product as shared,
    // so writing must keep the key even when no shop is in it.
    plain.sites = QMap<QString, ProductSiteEntry>{};
    EXPECT_TRUE(Product::fromJson(plain.toJson()).sites.has_value());   // still shared
}

TEST(ProductRecord, AMinimalObjectTakesTheDefaults)
{
    const Product product = Product::fromJson(objectOf(R"({"id": "p", "name": "Tea", "price": 4})"));
    EXPECT_EQ(product.price, 4.0);
    EXPECT_TRUE(product.options.isEmpty());
    EXPECT_FALSE(product.visibleToCustomer);
    // One expression covers four optionals: it is true as soon as one of them holds a value, so
    // all four must be empty for the test to pass.
    EXPECT_FALSE(product.type || product.course || product.categoryId || product.sites);

    // An option without showOnline is shown, unlike a product without visibleToCustomer, which is
    // hidden. An unset mustChoose also stays out of the written object.
    const ProductOption option = ProductOption::fromJson(objectOf(R"({"id": "o", "name": "Oat"})"));
    EXPECT_TRUE(option.showOnline);
    EXPECT_TRUE(option.isSingleValModifier());
    EXPECT_FALSE(option.toJson().contains("mustChoose"));
    // With only the item given, the quantity falls back to 0 and the last number to 100.
    EXPECT_EQ(Consumption::fromJson(objectOf(R"({"itemId": "m"})")), (Consumption{"m", 0, 100}));
}

TEST(ProductRecord, StoredKindsAndCoursesMatchTheirOwnTexts)
{
    // Stored texts are matched exactly, including case. The enumerator's own spelling, such as
    // giftVoucher, is not a stored text and finds nothing.
    const auto typeOf = [](const char* text) { return ProductTypes::fromDbName(QString::fromUtf8(text)); };
    EXPECT_EQ(typeOf("GIFT_VOUCHER"), ProductType::giftVoucher);
    EXPECT_EQ(typeOf("ACT_CRED"), ProductType::accountCredit);
    EXPECT_FALSE(typeOf("giftVoucher").has_value());
    EXPECT_FALSE(typeOf("accountCredit").has_value());
    EXPECT_EQ(Courses::fromDbName(QStringLiteral("starter")), Course::starter);
    EXPECT_FALSE(Courses::fromDbName(QStringLiteral("Starter")).has_value());
    EXPECT_EQ(docketHeading(Course::dessert), "DESSERTS");
    // An unknown text is no type, not a failure.
    EXPECT_FALSE(Product::fromJson(objectOf(R"({"id": "p", "name": "T", "type": "x", "course": "Main"})")).type);
}

TEST(ProductRecord, FieldsOfTheWrongKindAreRefused)
{
    // The literals cover a missing id, a number for text, text for a number, an object for a list,
    // a fraction for a whole number and text for a flag. The last two put the wrong kind inside an
    // option and a consumption, so the checks must reach nested records as well.
    for (const char* json : {R"({"name": "T"})", R"({"id": 1, "name": "T"})", R"({"id": "p", "name": "T", "price": "4"})",
                             R"({"id": "p", "name": "T", "options": {}})", R"({"id": "p", "name": "T", "sortWeb": 1.5})",
                             R"({"id": "p", "name": "T", "visibleToCustomer": "yes"})",
                             R"({"id": "p", "name": "T", "options": [{"id": "o", "name": "O", "mustChoose": 1}]})",
                             R"({"id": "p", "name": "T", "consumes": [{"qty": "2"}]})"})
        EXPECT_THROW(Product::fromJson(objectOf(json)), FormatException) << json;
}

// The device store's rows are read from their text without Qt's parse: every product its own
// `toJson` writes reads back whole that way, and any text either reads as `fromJson` reads it or
// is left to `fromJson` (none), never read differently.
TEST(ProductRecord, ItsStoredTextReadsStraightAsItsJsonDoes)
{
    // Qt's own writer makes the text, so the straight reader meets real escaping and number
    // formatting and not only handwritten literals.
    const auto compact = [](const Product& product) {
        return QJsonDocument(product.toJson()).toJson(QJsonDocument::Compact);
    };
    // The name holds a quote, a newline, a tab, a backslash and a character outside the basic
    // plane; the prices need an exponent and many digits. Each of these takes a different path
    // through a text reader than plain letters and short numbers do.
    Product accented{.id = "p\u00e9",
                     .name = "Cr\u00e8me \"br\u00fbl\u00e9e\"\n\t\\ \U0001F370",
                     .price = 1e-7,
                     .costPrice = 12345678901234.5};
    accented.imageKeys = {"caf\u00e9.jpg", ""};
    // Edge values that are still valid: an empty map of shops, a negative sort position, an empty
    // item id and a zero quantity.
    Product shared{.id = "s", .name = "Scone", .price = 4, .sortWeb = -2};
    shared.sites = QMap<QString, ProductSiteEntry>{};
    shared.consumes = {Consumption{"flour", 0.125, 97.5}, Consumption{"", 0, 100}};
    for (const Product& product : {fullProduct(), Product{.id = "p2", .name = "Tea"}, accented, shared}) {
        const std::optional<Product> straight = Product::fromCompactJson(compact(product));
        // A decline would be allowed for odd text, but not for text the record wrote itself. The
        // assertion also guards the dereference that follows.
        ASSERT_TRUE(straight.has_value()) << compact(product).constData();
        EXPECT_EQ(*straight, product);
        EXPECT_EQ(straight->sites.has_value(), product.sites.has_value());
    }

    // The texts mix valid but unusual JSON (spaces, negative zero, an escaped key, unknown or
    // repeated keys) with broken JSON (a leading zero, cut-off text, trailing characters, a bad
    // byte). No particular outcome is demanded for each, only that an answer matches the
    // reference.
    for (const char* text :
         {R"({"id":"p","name":"T","price":4})", R"( { "id" : "p" , "name" : "T" , "price" : -0 } )",
          R"({"id":"p","name":"T","price":-0.0,"costPrice":5.0,"sortWeb":3.0})",
          R"({"id":"p","name":"T","price":1e400})", R"({"id":"p","name":"T","price":99999999999999999999})",
          R"({"id":"p","name":"T","price":01})", R"({"id":"p","name":"T","price":1.})",
          R"({"id":"a","id":"b","name":"T"})", R"({"id":"p","name":"T","later":1})", R"({"i\u0064":"p","name":"T"})",
          R"({"id":"p","name":"T"}x)", R"({"id":"p","name":"T")", R"({"id":"p","name":"T","options":[{"id":"o"]})",
          R"({"id":"p","name":"T","type":"gift_voucher","course":"main","sites":{"x":{}}})",
          R"({"id":"p","name":"T","consumes":[{"itemId":"m","qty":2,"other":1}],"imageKeys":null})",
          R"({"id":"p","name":"T\u0000\ud83c\udf70"})", "{\"id\":\"p\",\"name\":\"\xff\"}",
          "{\"id\":\"p\",\"name\":\"a\x01\"}"}) {
        const std::optional<Product> straight = Product::fromCompactJson(QByteArrayView(text));
        // For text Qt cannot parse, `objectOf` gives an empty object and `fromJson` throws because
        // the id is missing. An answer from the straight reader for such text therefore fails the
        // test.
        if (straight)
            EXPECT_EQ(*straight, Product::fromJson(objectOf(text))) << text;
    }
    // Every text `fromJson` refuses is left to it, so its refusal is the one staff see.
    for (const char* text :
         {R"({"name":"T"})", R"({"id":1,"name":"T"})", R"({"id":"p","name":"T","price":"4"})",
          R"({"id":"p","name":"T","options":{}})", R"({"id":"p","name":"T","sortWeb":1.5})",
          R"({"id":"p","name":"T","visibleToCustomer":"yes"})", R"({"id":null,"name":"T"})",
          R"({"id":"p","name":"T","options":[{"id":"o","name":"O","mustChoose":1}]})",
          R"({"id":"p","name":"T","consumes":[{"qty":"2"}]})", R"({"id":"p","name":"T","consumes":[1]})",
          R"({"id":"p","name":"T","imageKeys":[1]})", R"({"id":"p","name":"T","sites":[]})"})
        EXPECT_FALSE(Product::fromCompactJson(QByteArrayView(text)).has_value()) << text;
}

TEST(ProductRecord, CopiesKeepIdentityAndClearWhatIsGivenAsNone)
{
    const Product product = fullProduct();
    // The price is passed as a function returning an optional, which tells "not mentioned" from
    // "set to none": the price of 5.5 is cleared, while the unmentioned barcode stays.
    const Product copy = product.copyWith({.name = "Latte", .price = [] { return std::optional<double>(); }});
    EXPECT_EQ(copy.id, product.id);
    EXPECT_EQ(copy.lastEdit, product.lastEdit);
    EXPECT_EQ(copy.sites, product.sites);
    EXPECT_EQ(copy.name, "Latte");
    EXPECT_FALSE(copy.price.has_value());
    EXPECT_EQ(copy.barcode, product.barcode);

    const ProductOption option{.id = "o", .name = "Oat", .webName = "Oat milk"};
    // The clear flag wins when a new value is given along with it.
    EXPECT_FALSE(option.copyWith({.webName = "New", .clearWebName = true}).webName.has_value());
    EXPECT_EQ(option.copyWith({.sortOrder = 4}).sortOrder, 4);
    const ProductOption priced{.id = "p", .name = "Soy", .price = 0.5};
    EXPECT_FALSE(priced.copyWith({.price = 0.7, .clearPrice = true}).price.has_value());
    EXPECT_EQ(priced.copyWith({.name = "Soya"}).price, 0.5);
    EXPECT_TRUE((ProductOption{.id = "r", .name = "R", .price = ProductOption::editorValueNegative})
                    .userInputExpectedAsNegative());
    EXPECT_FALSE((ProductOption{.id = "z", .name = "Z", .price = 0}).isEditorValModifier());
    EXPECT_NE((Consumption{"m", 1, 100}), (Consumption{"m", 1, 99.5}));
    // NaN is unequal to itself, so two consumptions with a NaN quantity differ even when built
    // alike.
    EXPECT_NE((Consumption{"m", std::nan(""), 100}), (Consumption{"m", std::nan(""), 100}));
}

TEST(ProductVariants, CombinationsVaryTheLastDimensionFastest)
{
    const QList<VariantDim> dims{{"Size", {"S", "M"}}, {"Colour", {"Red", "Blue"}}};
    EXPECT_EQ(combinationsOf(dims),
              (QList<QStringList>{{"S", "Red"}, {"S", "Blue"}, {"M", "Red"}, {"M", "Blue"}}));
    EXPECT_TRUE(combinationsOf({}).isEmpty());
    // The count is the product of the dimension sizes, so one dimension without values leaves 1 x
    // 0 = 0 combinations. No dimensions at all also gives none, not a single empty combination.
    EXPECT_TRUE(combinationsOf({{"Size", {"S"}}, {"Colour", {}}}).isEmpty());
    EXPECT_EQ((ProductVariant{.id = "v", .values = {"Large", "Red"}}).label(), QStringLiteral("Large \u00B7 Red"));
}

TEST(ProductVariants, EditingDimensionsKeepsStoredVariants)
{
    // Ids for new variants draw on this scripted source, which keeps the run repeatable.
    test::ScriptedRandomSource random({1, 2, 3, 4, 5, 6, 7, 8, 9});
    const ProductVariant small{.id = "vS", .values = {"S"}, .sku = "S1", .barcode = "111", .price = 4, .cost = 1};
    const ProductVariant large{.id = "vL", .values = {"L"}, .active = false};

    // Adding a value keeps both (the inactive one as it was) and adds an active one.
    const QList<ProductVariant> added = variantsFor({{"Size", {"S", "L", "XL"}}}, {small, large}, {}, random);
    // The result follows the order of the dimension's values (S, L, XL), so the positions below
    // identify the variants.
    ASSERT_EQ(added.size(), 3);
    EXPECT_EQ(added[0], small);
    EXPECT_EQ(added[1], large);
    EXPECT_TRUE(added[2].active);
    EXPECT_TRUE(added[2].id.startsWith('v'));
    EXPECT_EQ(added[2].id.size(), 9);

    // Removing a value: the stored one comes back inactive at the end, the new one is dropped.
    const QList<ProductVariant> removed = variantsFor({{"Size", {"L"}}}, added, {"vS", "vL"}, random);
    // The fourth argument's ids, vS and vL, name the variants that must survive. XL's id is not
    // among them, so three variants become two: L, which still matches, and then S.
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed[0], large);
    EXPECT_EQ(removed[1].id, "vS");
    EXPECT_FALSE(removed[1].active);

    // Putting it back finds it by its values, still inactive; reordering keeps every variant.
    const QList<ProductVariant> back = variantsFor({{"Size", {"L", "S"}}}, removed, {"vS", "vL"}, random);
    EXPECT_EQ(back[0].id, "vL");
    EXPECT_EQ(back[1].id, "vS");
    EXPECT_FALSE(back[1].active);

    // No dimensions: only the kept variants, now inactive.
    const QList<ProductVariant> none = variantsFor({}, {small, added[2]}, {"vS"}, random);
    // Only vS is listed as stored, so the XL variant is dropped although it was passed in.
    ASSERT_EQ(none.size(), 1);
    EXPECT_FALSE(none[0].active);
    EXPECT_TRUE(ProductVariant::fromJson(objectOf(R"({"id": "v"})")).active);
}
