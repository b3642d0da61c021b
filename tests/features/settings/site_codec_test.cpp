/*
 * Checks how a Site turns into a DynamoDB item and into the text kept on a device, and back again,
 * without any table or network. Small builders spell out typed attributes, and baseItem and
 * fullSite supply a sparse and a rich starting point. Parameterised cases feed odd items to
 * fromDdb, the write tests look inside what toDdb returns, and the cache tests go through
 * encodeSiteDoc and decodeSiteDoc. The last test ties both forms to golden files, so a changed
 * spelling of a stored value shows up there too.
 */
#include "features/settings/data/site_remote_repository.h"

#include "golden_forms.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace brelvo;

namespace {

QJsonObject str(const QString& text) { return {{"S", text}}; }
// Takes text and not a number, because the spelling is what many cases test: "3" and "3.0" are
// read differently.
QJsonObject num(const QString& text) { return {{"N", text}}; }
QJsonObject flag(bool value) { return {{"BOOL", value}}; }
QJsonObject map(const QJsonObject& members) { return {{"M", members}}; }
QJsonObject list(const QJsonArray& elements) { return {{"L", elements}}; }

// Has no module list, settings, registers or printers, so whatever a read reports for those is the
// reader's default.
QJsonObject baseItem()
{
    return {{"pk", str("ACCOUNT#a1")}, {"sk", str("SITE#s1")}, {"name", str("Harbour Cafe")},
            {"created", str("2026-01-05T08:00:00.000+13:00")}, {"ver", num("4")}};
}

QJsonObject itemWith(const QString& key, const QJsonObject& value)
{
    // insert replaces a key that is already there, so itemWith("ver", num("5.0")) yields one ver
    // of 5.0 and not the 4 of the base item.
    QJsonObject item = baseItem();
    item.insert(key, value);
    return item;
}

QJsonObject oneRegister(const QJsonObject& members) { return itemWith("registers", list({map(members)})); }

// A site with something in every part of the record.
Site fullSite()
{
    // Starting from a read fills in the keys, the creation time, ver 4 and the defaults of
    // whatever is not set below. It also leaves the base item behind as storedItem, which the
    // round-trip test has to allow for.
    Site site = SiteRemoteRepository::fromDdb(baseItem());
    site.lastEdit = QStringLiteral("2026-02-01");
    Category drinks{.id = "c1", .name = "Drinks", .taxRate = 15};
    drinks.color = "FFE0F0FF";
    // Zero is a real position, different from no sort at all, and the write test expects it as
    // "0".
    drinks.sort = 0;
    drinks.sortWeb = 2;
    drinks.imgKey = "site/s1/category/c1-1.jpg";
    drinks.swatch = "cherry";
    drinks.tone = SwatchTone::bold;
    drinks.sched = "breakfast";
    site.categories = {drinks, Category{.id = "c2", .name = "Food"}};
    site.filters = {SiteFilter{"Coffee", {"c1"}, 1}};
    // The nullopt is the missing cash-up id. It comes back from a read as empty text, so a
    // comparison with a site that was read must set it to "" first.
    RegisterState open{"OPEN", "2026-02-01T07:00:00.000+13:00", "u1", "Sam", std::nullopt, "", 150.5};
    Register main{.id = "r1", .name = "Main counter"};
    main.openingFloat = 200;
    main.cardFee = 1.5;
    main.paymentApi = StoredPaymentApi{{{"apiType", "windcave"}, {"station", "42"}}};
    main.state = open;
    main.receiptPrinterId = "p1";
    main.docketsWhenPaid = false;
    main.opensOnTables = true;
    Register spare{.id = "r2", .name = "Spare"};
    spare.switchedOff = true;
    site.registers = {main, spare};
    Printer kitchen{.id = "p1", .name = "Kitchen", .address = "10.0.0.5:9101", .type = "docket", .autoPrint = true,
                    .paperWidth = 58, .categories = {"c2"}};
    // The header carries a line break and quotes on purpose, so that writing it has to escape
    // both.
    kitchen.printTemplate = PrintTemplate{.title = "Harbour", .header = "Line one\nLine \"two\"", .footer = "Thanks",
                                          .qrCode = "https://harbour.nz/menu"};
    kitchen.labelWidthMm = 62.5;
    site.printers = {kitchen};
    site.adjustments = {Adjustment{"a1", "Sunday", 15, true, false, {}}, Adjustment{"a2", "Staff", -10, false, true, {"c1"}}};
    site.cashUnits = {100, 50, 0.5, 0.1};
    site.settings.fastAdd = true;
    site.settings.defaultDarkPreset = "midnight";
    site.settings.country = &Country::au;
    site.settings.lowCoverDays = 3.5;
    site.settings.stockLocations = {"Cool room", "Bar"};
    site.settings.sizeLists = {SizeList{"Sizes", {"S", "M"}}};
    site.accounting.sales = "201";
    site.journalExports = {JournalExport{QDate(2026, 12, 14), {"200 -38.02", "090 61.50"}}};
    site.voucherDefaultExpiryDays = 365;
    site.capabilityRequirements = {{Capability::refund, Permissions::manager}, {Capability::viewPayRates, Permissions::staff}};
    site.siteType = SiteType::restaurant;
    // Loyalty is listed, and last, because the reader adds it at the end when it is missing.
    // Without it here a round trip would return one feature more than was written.
    site.enabledFeatures = {SiteFeature::pos, SiteFeature::loyalty};
    site.unknownFeatures = {"drones"};
    site.primaryFeature = SiteFeature::pos;
    return site;
}

// The name becomes the last part of the test's name, so it must be unique and hold nothing but
// letters, digits and underscores. The check gets the Site that fromDdb made of the item.
struct ReadCase {
    const char* name;
    QJsonObject item;
    std::function<void(const Site&)> check;
};

class SiteItemRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SiteItemRead, ReadsTheStoredFormTolerantly)
{
    GetParam().check(SiteRemoteRepository::fromDdb(GetParam().item));
}

// What a read gives when the item has no enabledFeatures attribute. A list that is present but
// empty means something else and gives loyalty alone. QList equality counts the order, so loyalty
// has to stay last.
const QList<SiteFeature> kFiveAndLoyalty{SiteFeature::pos, SiteFeature::foodSafety, SiteFeature::customers,
                                         SiteFeature::reporting, SiteFeature::payroll, SiteFeature::loyalty};

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, SiteItemRead,
    ::testing::Values(
        ReadCase{"SortWrittenAsRealIsNoSort",
                 itemWith("categories", list({map({{"id", str("c1")}, {"sort", num("3.0")}}), map({{"sort", num("3")}})})),
                 [](const Site& s) {
                     // A whole-number field takes digits without a point: "3.0" is refused
                     // although its value is whole, while "3" gives 3. The second category has no
                     // id and is still kept, with empty text.
                     EXPECT_EQ(s.categories[0].sort, std::nullopt);
                     EXPECT_EQ(s.categories[1].sort, 3);
                     EXPECT_EQ(s.categories[1].id, "");
                 }},
        ReadCase{"PaperWrittenAsRealReadsAs80",
                 itemWith("printers", list({map({{"paper", num("58.0")}}), map({{"paper", num("58")}})})),
                 [](const Site& s) {
                     // What a refused number turns into depends on the field: no value for a sort,
                     // 80 for the paper width, 0 for the version.
                     EXPECT_EQ(s.printers[0].paperWidth, 80);
                     EXPECT_EQ(s.printers[1].paperWidth, 58);
                 }},
        ReadCase{"VersionWrittenAsRealIsZero", itemWith("ver", num("5.0")), [](const Site& s) { EXPECT_EQ(s.ver, 0); }},
        ReadCase{"NoModuleListIsFiveAndLoyalty", baseItem(),
                 [](const Site& s) { EXPECT_EQ(s.enabledFeatures, kFiveAndLoyalty); }},
        ReadCase{"AnEmptyModuleListIsLoyaltyAlone", itemWith("enabledFeatures", list({})),
                 [](const Site& s) { EXPECT_EQ(s.enabledFeatures, QList<SiteFeature>{SiteFeature::loyalty}); }},
        ReadCase{"UnknownModuleNamesAreKeptApart",
                 itemWith("enabledFeatures", list({str("pos"), str("Vouchers"), num("1"), str("drones")})),
                 [](const Site& s) {
                     // Of the four elements, pos is recognised, Vouchers and drones go to
                     // unknownFeatures with their spelling kept, and the number 1 is dropped.
                     // Loyalty is added although the list did not name it.
                     EXPECT_EQ(s.enabledFeatures, (QList<SiteFeature>{SiteFeature::pos, SiteFeature::loyalty}));
                     EXPECT_EQ(s.unknownFeatures, (QStringList{"Vouchers", "drones"}));
                     const QJsonArray written = SiteRemoteRepository::toDdb(s)["enabledFeatures"].toObject()["L"].toArray();
                     // The known features are written first and the unknown names after them, so a
                     // name this code does not know survives a read and a write, though its place
                     // in the list may change.
                     EXPECT_EQ(written, (QJsonArray{str("pos"), str("loyalty"), str("Vouchers"), str("drones")}));
                 }},
        ReadCase{"NamesInOtherCapitalsNameNothing",
                 [] {
                     QJsonObject item = itemWith("siteType", str("Retail"));
                     item.insert("primaryFeature", str("Inventory"));
                     return item;
                 }(),
                 [](const Site& s) {
                     // Names match by exact capitals. An unmatched site type stays empty, whereas
                     // an unmatched primary feature falls back to pos.
                     EXPECT_EQ(s.siteType, std::nullopt);
                     EXPECT_EQ(s.primaryFeature, SiteFeature::pos);
                 }},
        ReadCase{"RegisterUserIsSplitAtEveryHash",
                 itemWith("registers", list({map({{"state", map({{"user", str("u1#n1")}})}}),
                                             map({{"state", map({{"user", str("u1#n1#n2")}})}}),
                                             map({{"state", map({})}})})),
                 [](const Site& s) {
                     // The first part is the user's id and the second the name; anything after a
                     // second hash is dropped, so "u1#n1#n2" gives u1 and n1. A state without a
                     // user still exists, with both texts empty.
                     EXPECT_EQ(s.registers[0].state->userId, "u1");
                     EXPECT_EQ(s.registers[0].state->userName, "n1");
                     EXPECT_EQ(s.registers[1].state->userName, "n1");
                     EXPECT_EQ(s.registers[2].state->userId, "");
                     EXPECT_EQ(s.registers[2].state->userName, "");
                 }},
        ReadCase{"AStateWithoutCashupOrNoteIsWrittenBackWithEmptyTexts",
                 oneRegister({{"state", map({{"name", str("CLOSED")}, {"user", str("u1#Sam")}})}}),
                 [](const Site& s) {
                     EXPECT_EQ(s.registers[0].state->cashupId, "");
                     EXPECT_EQ(s.registers[0].state->note, "");
                     // Digs through the list and map wrappers to the first register's state. The
                     // write adds cashupId and note, which the item lacked, and joins id and name
                     // with a hash again.
                     const QJsonObject state = SiteRemoteRepository::toDdb(s)["registers"].toObject()["L"][0]
                                                   .toObject()["M"].toObject()["state"].toObject()["M"].toObject();
                     EXPECT_EQ(state["cashupId"], str(""));
                     EXPECT_EQ(state["note"], str(""));
                     EXPECT_EQ(state["user"], str("u1#Sam"));
                 }},
        ReadCase{"TemplateTextsAreDecodedAndABlankQrIsNoLink",
                 itemWith("printers", list({map({{"tmp", map({{"ttl", str("Top\\nBottom")},
                                                              {"hdr", str("\"Quoted\\nlines\"")},
                                                              {"qr", str("\"   \"")}})}})})),
                 [](const Site& s) {
                     // Stored texts may come with or without surrounding quotes, and a backslash
                     // followed by n becomes a line break in both. The quoted QR text holds just
                     // blanks, which counts as no link.
                     const PrintTemplate& t = *s.printers[0].printTemplate;
                     EXPECT_EQ(t.title, "Top\nBottom");
                     EXPECT_EQ(t.header, "Quoted\nlines");
                     EXPECT_EQ(t.qrCode, std::nullopt);
                     EXPECT_EQ(t.linesAtTop, 0);
                 }},
        ReadCase{"OnlyTheProductsOwnAddressIsDroppedFromTheQr",
                 itemWith("printers", list({map({{"tmp", map({{"qr", str("https://order.brelvo.app/")}})}}),
                                            map({{"tmp", map({{"qr", str("order.brelvo.app")}})}}),
                                            map({{"tmp", map({{"qr", str("order.https://brelvo.app")}})}}),
                                            map({{"tmp", map({{"qr", str("https://order.brelvo.apphttps://")}})}})})),
                 [](const Site& s) {
                     EXPECT_EQ(s.printers[0].printTemplate->qrCode, std::nullopt);
                     EXPECT_EQ(s.printers[1].printTemplate->qrCode, std::nullopt);
                     EXPECT_EQ(s.printers[2].printTemplate->qrCode, "order.https://brelvo.app");
                     EXPECT_EQ(s.printers[3].printTemplate->qrCode, "https://order.brelvo.apphttps://");
                 }},
        ReadCase{"MistypedAttributesTakeTheirDefaults",
                 [] {
                     // Each value here has a wrong type, an unreadable number or an unexpected
                     // word, placed among good ones, to show that a bad part costs no more than
                     // itself.
                     QJsonObject item = itemWith("settings", map({{"docketsPrePrint", str("no")},
                                                                   {"countFlagPct", num("many")},
                                                                   {"stockLocations", list({str("Bar"), num("2")})},
                                                                   {"sizeLists", list({str("x")})}}));
                     item.insert("categories", str("not a list"));
                     item.insert("perms", map({{dbCode(Capability::refund), str("MGR")}, {"refund", str("mgr")}, {dbCode(Capability::voidSale), str("owner")}}));
                     item.insert("accounting", map({{"sales", str("")}, {"gst", str("821")}}));
                     return item;
                 }(),
                 [](const Site& s) {
                     EXPECT_TRUE(s.settings.docketsPrePrint);
                     // The element types differ in what they do with a misfit: the number among
                     // the stock locations is dropped, but a size list that is no map stays as an
                     // empty SizeList, so the list keeps its length of one.
                     EXPECT_EQ(s.settings.countFlagPct, 20);
                     EXPECT_EQ(s.settings.stockLocations, QStringList{"Bar"});
                     ASSERT_EQ(s.settings.sizeLists.size(), 1);
                     EXPECT_EQ(s.settings.sizeLists[0], SizeList{});
                     EXPECT_TRUE(s.categories.isEmpty());
                     // Three entries leave a single requirement: "owner" names no level, so
                     // nothing is recorded for voidSale.
                     EXPECT_EQ(s.capabilityRequirements, (CapabilityRequirements{{Capability::refund, Permissions::manager}}));
                     // Empty text counts as missing for an account code, so sales falls back to
                     // "200" while gst keeps its stored "821".
                     EXPECT_EQ(s.accounting.sales, "200");
                     EXPECT_EQ(s.accounting.gst, "821");
                 }}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Denominations are the exception to the tolerant reading above: one bad element throws, even
// beside a good "100", and so does a number attribute whose text is no number. The cached document
// follows the same rule. The cases above run under the prefix EdgeCases, so a filter on
// SiteItemRead.* picks this test and not those.
TEST(SiteItemRead, ACashDenominationThatIsNoNumberFailsTheWholeRead)
{
    EXPECT_THROW(SiteRemoteRepository::fromDdb(itemWith("cashUnits", list({num("100"), str("x")}))), SiteFormatException);
    EXPECT_THROW(SiteRemoteRepository::fromDdb(itemWith("cashUnits", list({num("lots")}))), SiteFormatException);
    const QString doc = QString::fromUtf8(QJsonDocument(itemWith("cashUnits", list({str("x")}))).toJson());
    EXPECT_THROW(SiteRemoteRepository::decodeSiteDoc(doc), SiteFormatException);
}

struct NumberCase {
    double value;
    const char* real;
};

class SiteNumberText : public ::testing::TestWithParam<NumberCase> {};

// The text must be the shortest that gives the value back, so 0.1 stays "0.1", and a whole value
// keeps a point, so 5 becomes "5.0" and -10 becomes "-10.0".
TEST_P(SiteNumberText, RealsAreShortestWithPointZeroOnWholeValues)
{
    EXPECT_EQ(SiteRemoteRepository::realNumberText(GetParam().value), GetParam().real);
}

INSTANTIATE_TEST_SUITE_P(Reals, SiteNumberText,
                         ::testing::Values(NumberCase{5, "5.0"}, NumberCase{0.1, "0.1"}, NumberCase{1.5, "1.5"},
                                           NumberCase{-10, "-10.0"}, NumberCase{0, "0.0"}, NumberCase{62.5, "62.5"}));

TEST(SiteItemWrite, WritesWholeNumbersAsDigitsAndRealsWithTheirPoint)
{
    Site site = fullSite();
    // Differs from the 4 in the base item, so the check on ver shows that the number comes from
    // the Site and not from the item it was read from.
    site.ver = 7;
    const QJsonObject item = SiteRemoteRepository::toDdb(site);
    EXPECT_EQ(item["ver"], num("7"));
    EXPECT_EQ(item["voucherDefaultExpiryDays"], num("365"));
    EXPECT_EQ(item["cashUnits"], list({num("100.0"), num("50.0"), num("0.5"), num("0.1")}));
    const QJsonObject drinks = item["categories"].toObject()["L"][0].toObject()["M"].toObject();
    EXPECT_EQ(drinks["taxRate"], num("15.0"));
    EXPECT_EQ(drinks["sort"], num("0"));
    EXPECT_EQ(drinks["tone"], str("bold"));
    const QJsonObject settings = item["settings"].toObject()["M"].toObject();
    // fullSite never sets this tolerance, so the check also shows that a default is written out
    // and not left for the reader to supply.
    EXPECT_EQ(settings["costChangeTolerancePct"], num("5.0"));
    EXPECT_EQ(settings["lowCoverDays"], num("3.5"));
    EXPECT_EQ(settings["country"], str("AU"));
    EXPECT_EQ(settings["sizeLists"], list({map({{"name", str("Sizes")}, {"vals", list({str("S"), str("M")})}})}));
    const QJsonObject printer = item["printers"].toObject()["L"][0].toObject()["M"].toObject();
    // Paper must go out as digits: written as "58.0" it would read back as 80. The label width
    // beside it is a real and may carry a fraction.
    EXPECT_EQ(printer["paper"], num("58"));
    EXPECT_EQ(printer["lw"], num("62.5"));
    // The header is stored as a quoted JSON string: the line break becomes backslash and n, inner
    // quotes get a backslash, and the whole is wrapped in quotes, which the reader takes off
    // again.
    EXPECT_EQ(printer["tmp"].toObject()["M"].toObject()["hdr"], str("\"Line one\\nLine \\\"two\\\"\""));
    // The index key is the date part of created exactly as written. 08:00 at +13:00 on 5 January
    // is still 4 January in UTC, so converting the time first would give another day.
    EXPECT_EQ(item["gsi1_sk"], str("2026-01-05"));
    EXPECT_EQ(item["edit"], str("2026-02-01"));
}

TEST(SiteItemWrite, WritesOptionalFlagsAndBarsOnlyWhereTheFormSays)
{
    Site site = fullSite();
    const QJsonObject item = SiteRemoteRepository::toDdb(site);
    const QJsonArray registers = item["registers"].toObject()["L"].toArray();
    const QJsonObject main = registers[0].toObject()["M"].toObject();
    const QJsonObject spare = registers[1].toObject()["M"].toObject();
    // Plain flags such as off and tbl are written when true and left out when false.
    EXPECT_FALSE(main.contains("off"));
    EXPECT_EQ(spare["off"], flag(true));
    // This flag has three states: false is an explicit choice and must be stored, while an unset
    // one, like rpaid here, leaves no attribute.
    EXPECT_EQ(main["dpaid"], flag(false));
    EXPECT_FALSE(main.contains("rpaid"));
    EXPECT_EQ(main["tbl"], flag(true));
    EXPECT_FALSE(spare.contains("tbl"));
    EXPECT_EQ(main["paymentApi"], map({{"apiType", str("windcave")}, {"station", str("42")}}));
    // Lowering the pay-rate bar to staff is kept; a bar at its level without an entry is not.
    EXPECT_EQ(item["perms"], map({{dbCode(Capability::refund), str("mgr")}, {dbCode(Capability::viewPayRates), str("stf")}}));

    // These are the levels the two capabilities have without an entry, so neither needs storing
    // and the whole perms map disappears.
    site.capabilityRequirements = {{Capability::refund, Permissions::staff}, {Capability::viewPayRates, Permissions::admin}};
    site.lastEdit.reset();
    site.enabledFeatures.clear();
    site.unknownFeatures.clear();
    const QJsonObject plain = SiteRemoteRepository::toDdb(site);
    EXPECT_FALSE(plain.contains("perms"));
    EXPECT_FALSE(plain.contains("edit"));
    EXPECT_FALSE(plain.contains("enabledFeatures"));
    // With both feature lists empty no attribute is written, so the next read gives the full
    // default set and not loyalty alone. An emptied list therefore does not stay empty across a
    // write and a read.
    EXPECT_EQ(SiteRemoteRepository::fromDdb(plain).enabledFeatures, kFiveAndLoyalty);
}

TEST(SiteCacheDocument, RoundTripsTheItemItsVersionIncluded)
{
    Site site = fullSite();
    site.ver = 9;
    // One copy goes through the item and the other through the cached text; they must agree, or a
    // site would differ depending on where it was loaded from.
    const Site fromItem = SiteRemoteRepository::fromDdb(SiteRemoteRepository::toDdb(site));
    const Site decoded = SiteRemoteRepository::decodeSiteDoc(SiteRemoteRepository::encodeSiteDoc(site));
    EXPECT_EQ(decoded, fromItem);
    EXPECT_EQ(decoded.ver, 9);
    // Everything the record holds comes back, the stored item aside.
    Site expected = site;
    // The storedItem in site is still the sparse base item, while the decoded one holds what was
    // just written, so it is copied across to compare the rest.
    expected.storedItem = decoded.storedItem;
    expected.registers[0].state->cashupId = "";   // an absent cash-up reads as empty text
    EXPECT_EQ(decoded, expected);

    // A document must be an object whose members are attribute objects: an array is refused, and
    // so is a name given as bare text.
    EXPECT_THROW(SiteRemoteRepository::decodeSiteDoc("[1]"), SiteFormatException);
    EXPECT_THROW(SiteRemoteRepository::decodeSiteDoc("{\"name\": \"x\"}"), SiteFormatException);
    // A member of no type is missing.
    EXPECT_EQ(SiteRemoteRepository::decodeSiteDoc("{\"name\": {\"Q\": 1}}").name, "");
}

TEST(SiteCacheDocument, AnUnnamedAttributeSurvivesAndAnEmptiedListIsGone)
{
    QJsonObject item = SiteRemoteRepository::toDdb(fullSite());
    item.insert("loyaltyRules", map({{"points", num("3")}}));
    // The read keeps the whole item with the site, which is how loyaltyRules can reach the next
    // write although no field holds it.
    Site site = SiteRemoteRepository::fromDdb(item);
    site.registers.clear();
    site.printers.clear();
    const QJsonObject written = SiteRemoteRepository::toDdb(site);
    // The stored item still has both lists, so the write must remove them and not just lay new
    // values over the old. Otherwise a deleted register would come back on the next read.
    EXPECT_FALSE(written.contains("registers"));
    EXPECT_FALSE(written.contains("printers"));
    EXPECT_EQ(written["loyaltyRules"], map({{"points", num("3")}}));
    EXPECT_TRUE(SiteRemoteRepository::decodeSiteDoc(SiteRemoteRepository::encodeSiteDoc(site)).registers.isEmpty());
}

// The full site as a till keeps it once read: an open register's state written without a cash-up
// id reads with an empty one, which the next write stores.
Site readBackSite()
{
    Site site = fullSite();
    site.registers[0].state->cashupId = QString();
    return site;
}

QJsonObject siteForms(const Site& site)
{
    // The device text is parsed into an object again, so its spacing and line breaks play no part
    // in the comparison.
    return {{"cloud", SiteRemoteRepository::toDdb(site)},
            {"device", QJsonDocument::fromJson(SiteRemoteRepository::encodeSiteDoc(site).toUtf8()).object()}};
}

TEST(SiteStoredForms, TheGoldenItemsAndDeviceDocumentsReadAndWriteBackIdentical)
{
    // Uses readBackSite because the plain full site would gain an empty cashupId on its first
    // write back and no longer match its own golden form.
    const QJsonObject golden =
        test::expectGoldenForms("features/settings/golden/site_forms.json",
                                {{"full site", siteForms(readBackSite())},
                                 {"bare site", siteForms(SiteRemoteRepository::fromDdb(baseItem()))}});
    // Keys come out sorted. Stopping here when they differ matters because the loop below would
    // pass without checking anything if the golden object were empty.
    ASSERT_EQ(golden.keys(), (QStringList{"bare site", "full site"}));
    for (auto it = golden.begin(); it != golden.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QJsonObject cloud = it.value().toObject().value("cloud").toObject();
        // Reads the golden item and writes it again, so an attribute that the reader loses or the
        // writer respells makes the two texts differ.
        EXPECT_EQ(test::formText(SiteRemoteRepository::toDdb(SiteRemoteRepository::fromDdb(cloud))),
                  test::formText(cloud));
        const QJsonObject device = it.value().toObject().value("device").toObject();
        // siteForms builds both forms from the decoded site, and the device one is compared with
        // the golden document it came from.
        EXPECT_EQ(test::formText(
                      siteForms(SiteRemoteRepository::decodeSiteDoc(QString::fromUtf8(QJsonDocument(device).toJson())))
                          .value("device")),
                  test::formText(device));
    }
}

}  // namespace
