/*
 * Pins the behaviour of the stock model: unit formatting, reading and writing JSON records, values
 * derived from them, stock arithmetic and the merging of two devices' edits. Most tests build a
 * value in code or from a JSON literal and compare results field by field or as whole objects.
 * Formatting and movement costs run as tables of cases. The last test reads a fixture of stored
 * records, writes them back and compares the text with a golden file, masking the batch ids that
 * are generated anew on each read.
 */
#include "print_transcript.h"

#include "features/inventory/data/stock_summaries_remote_repository.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/stock_item_merge.h"
#include "features/inventory/model/stock_summary.h"
#include "utils/dynamo_attributes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Text that does not parse yields an empty object, so a typo in a literal shows up as missing keys
// and not as a parse error.
QJsonObject parsed(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// ---- units ----

struct FormatCase {
    BaseUnit base;
    // Given in the base unit even when a display unit is set: 1500 with kg is 1500 g and prints as
    // "1.5 kg".
    double quantity;
    std::optional<DisplayUnit> display;
    const char* text;
};
class UnitsFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(UnitsFormat, ShowsThreeDecimalsAtMostAndTheUnitsLabel)
{
    EXPECT_EQ(Units::format(GetParam().base, GetParam().quantity, GetParam().display),
              QString::fromUtf8(GetParam().text));
}

// Rounding comes before the sign is printed, so -0.0004 becomes "0 g" and not "-0 g", while
// -3.1234 keeps its sign as "-3.123". Without a display unit nothing is scaled, and large numbers
// get neither grouping nor an exponent. Counted items print with no label at all.
INSTANTIATE_TEST_SUITE_P(Cases, UnitsFormat,
                         testing::Values(FormatCase{BaseUnit::g, 1500, std::nullopt, "1500 g"},
                                         FormatCase{BaseUnit::g, 1500, DisplayUnit::kg, "1.5 kg"},
                                         FormatCase{BaseUnit::ml, 2500, DisplayUnit::l, "2.5 L"},
                                         FormatCase{BaseUnit::each, 2, std::nullopt, "2"},
                                         FormatCase{BaseUnit::g, 0.0004, std::nullopt, "0 g"},
                                         FormatCase{BaseUnit::g, -0.0004, std::nullopt, "0 g"},
                                         FormatCase{BaseUnit::ml, 250, std::nullopt, "250 ml"},
                                         FormatCase{BaseUnit::g, 250, DisplayUnit::kg, "0.25 kg"},
                                         FormatCase{BaseUnit::each, -3.1234, std::nullopt, "-3.123"},
                                         FormatCase{BaseUnit::g, 1234567, std::nullopt, "1234567 g"}));

// An unknown name gives nullopt here, which leaves the choice of a default to the caller; the item
// record, for one, falls back to each.
TEST(StockUnits, StoredNamesReadWithoutRegardToCaseAndEntryUnitsFollowTheTable)
{
    EXPECT_EQ(BaseUnits::fromDbName(QStringLiteral("ML")), BaseUnit::ml);
    EXPECT_EQ(BaseUnits::fromDbName(QStringLiteral("box")), std::nullopt);
    EXPECT_EQ(DisplayUnits::fromDbName(QStringLiteral("Kg")), DisplayUnit::kg);
    EXPECT_EQ(DisplayUnits::fromDbName(QStringLiteral("oz")), std::nullopt);
    // The stored name and the shown label of the litre differ in case, so one cannot stand in for
    // the other.
    EXPECT_EQ(dbName(DisplayUnit::l), QStringLiteral("l"));
    EXPECT_EQ(label(DisplayUnit::l), QStringLiteral("L"));
    EXPECT_EQ(DisplayUnits::base(DisplayUnit::kg), BaseUnit::g);

    QStringList labels;
    for (const EntryUnit& unit : Units::entryUnitsFor(BaseUnit::ml))
        labels.append(unit.label);
    // The comparison covers the order of the entry units as well as their presence.
    EXPECT_EQ(labels, (QStringList{"ml", "l", "litre", "tsp", "tbsp", "cup", "fl oz", "pint"}));
    // The last field is the number of base units in one entry unit, so 2 lb is 907.184 g and 2
    // dozen is 24. value(3) returns a default entry if the list is too short, which fails the
    // comparison instead of stopping the run.
    EXPECT_EQ(Units::entryUnitsFor(BaseUnit::g).value(3), (EntryUnit{"lb", BaseUnit::g, 453.592}));
    EXPECT_EQ(Units::entryUnitsFor(BaseUnit::each),
              (QList<EntryUnit>{{"each", BaseUnit::each, 1}, {"dozen", BaseUnit::each, 12}}));
}

// ---- the stock item ----

TEST(StockItemRecord, MissingKeysTakeDefaultsAndAbsentFieldsAreNotWritten)
{
    // The unit "box" is unknown and becomes each. Site s1 has settings but no track key, which
    // reads as not tracked, and s2 has no settings at all, which reads as not archived.
    const StockItem read = StockItem::fromJson(parsed(R"({"id": "i1", "name": "Milk", "unit": "box",
        "sites": {"s1": {"loc": "Fridge"}}})"));
    EXPECT_EQ(read.baseUnit, BaseUnit::each);
    EXPECT_TRUE(read.packs.isEmpty());
    EXPECT_FALSE(read.trackedAt("s1"));
    EXPECT_FALSE(read.archivedAt("s2"));
    const QJsonObject written = read.toJson();
    // Lists are written even when empty, whereas the unset single values below leave no key
    // behind.
    EXPECT_EQ(written.value("packs"), QJsonArray());
    EXPECT_EQ(written.value("suppliers"), QJsonArray());
    EXPECT_EQ(written.value("barcodes"), QJsonArray());
    for (const char* absent : {"cost", "display", "category", "lastEdit", "taxRate", "shelfDays"})
        EXPECT_FALSE(written.contains(absent)) << absent;
    // The track flag is written out as false although the stored form lacked it, so a rewritten
    // record can differ from the one that was read.
    EXPECT_EQ(written.value("sites").toObject().value("s1").toObject(), parsed(R"({"track": false, "loc": "Fridge"})"));
}

// Because each read makes up a new id, two reads of the same stored item do not compare equal, and
// an id is only stable once the item has been written back. The golden test at the end relies on
// this difference to tell generated ids from stored ones.
TEST(StockItemRecord, ABatchWithoutAnIdGetsAFreshOneOnEveryRead)
{
    const QJsonObject stored = parsed(R"({"id": "i1", "sites": {"s1": {"track": true, "bat": [{"qty": 3}]}}})");
    const QString first = StockItem::fromJson(stored).siteSettings["s1"].batches[0].id;
    const QString second = StockItem::fromJson(stored).siteSettings["s1"].batches[0].id;
    EXPECT_EQ(first.size(), 8);
    EXPECT_NE(first, second);
}

// A pack marked as the default buy wins. With none marked, a single costed pack is taken, and
// several costed packs give no answer.
TEST(StockItemRecord, BuyPackAndUnitCost)
{
    StockItem item;
    item.packs = {StockPack{.name = "Case", .qtyBase = 24, .lastCost = 36},
                  StockPack{.name = "Tray", .qtyBase = 6, .lastCost = 10}};
    EXPECT_EQ(item.buyPack(), std::nullopt);  // two costed packs, none marked
    EXPECT_EQ(item.unitCost(), std::nullopt);
    item.packs.removeLast();
    // Case is now the only pack with a cost: 36 for 24 base units is 1.5 each.
    EXPECT_EQ(item.unitCost(), 1.5);
    item.packs.append(StockPack{.name = "Bag", .qtyBase = 10, .defaultBuy = true});
    EXPECT_EQ(item.buyPack()->name, QStringLiteral("Bag"));  // marked, though it has no cost
    // The cost does not fall back to Case once Bag is chosen, so choosing a pack without a cost
    // leaves the unit cost unknown until one is typed.
    EXPECT_EQ(item.unitCost(), std::nullopt);
    item.typedCost = 2;
    EXPECT_EQ(item.unitCost(), 2);
}

// Numbers counted in grams mean nothing when the item is counted in pieces, so pack sizes, costs
// and stock levels are cleared for someone to enter again. Names, barcodes, the default mark and
// the location do not depend on the unit and survive.
TEST(StockItemRecord, CountedInAnotherUnitZeroesPacksAndLevelsButKeepsBatches)
{
    StockItem item;
    item.baseUnit = BaseUnit::g;
    item.displayUnit = DisplayUnit::kg;
    item.typedCost = 0.01;
    item.packs = {StockPack{.name = "Sack", .qtyBase = 25000, .barcode = "S1", .defaultBuy = true, .lastCost = 40}};
    item.siteSettings.insert("s1", StockSiteSettings{.track = true,
                                                     .location = "Dry",
                                                     .reorderPoint = 5000,
                                                     .orderUpTo = 20000,
                                                     .capacity = 30000,
                                                     .batches = {StockBatch{.id = "b1", .qtyBase = 100}}});
    // Switching to the unit already in use must change nothing, or simply saving the same choice
    // would wipe the levels.
    EXPECT_EQ(item.countedIn(BaseUnit::g), item);
    const StockItem each = item.countedIn(BaseUnit::each);
    EXPECT_EQ(each.baseUnit, BaseUnit::each);
    EXPECT_FALSE(each.displayUnit || each.typedCost);
    // Fields left out of the expected pack take their defaults, so this also checks that the last
    // cost of 40 is gone.
    EXPECT_EQ(each.packs[0], (StockPack{.name = "Sack", .qtyBase = 0, .barcode = "S1", .defaultBuy = true}));
    const StockSiteSettings& site = each.siteSettings["s1"];
    EXPECT_FALSE(site.reorderPoint || site.orderUpTo || site.capacity);
    EXPECT_EQ(site.location, QStringLiteral("Dry"));
    // The batch still holds its quantity of 100, carried over unconverted.
    EXPECT_EQ(site.batches, item.siteSettings["s1"].batches);
}

TEST(StockItemRecord, BarcodesAndSupplierCodes)
{
    StockItem item;
    item.packs = {StockPack{.name = "Box", .barcode = "abc "}, StockPack{.name = "Case", .barcode = "abc"}};
    // Pack barcodes match without regard to case, but spaces count: "ABC" passes over Box's "abc "
    // and finds Case, though Box comes first.
    EXPECT_EQ(item.packForBarcode("ABC")->name, QStringLiteral("Case"));
    EXPECT_EQ(item.packForBarcode("ABC ")->name, QStringLiteral("Box"));
    item = item.withSupplierItem(SupplierItem{.supplierId = "sup1", .supplierSku = " AB12 "});
    item = item.withSupplierItem(SupplierItem{.supplierId = "sup2"});
    // Supplier codes are looser than barcodes: the surrounding spaces of " AB12 " are ignored as
    // well as case.
    EXPECT_TRUE(item.hasSupplierCode("sup1", "ab12"));
    // Here sup2 is on the item without a code and sup9 is not on it at all; neither counts as
    // having one.
    EXPECT_FALSE(item.hasSupplierCode("sup2", ""));
    EXPECT_FALSE(item.hasSupplierCode("sup9", "ab12"));
    // Adding an entry for a supplier already present replaces the old one and puts the new one
    // last. That keeps one entry per supplier, and it is why sup2 moves to the front.
    item = item.withSupplierItem(SupplierItem{.supplierId = "sup1", .supplierSku = "X9"});
    ASSERT_EQ(item.supplierItems.size(), 2);
    EXPECT_EQ(item.supplierItems[0].supplierId, QStringLiteral("sup2"));
    EXPECT_EQ(item.supplierItems[1].supplierSku, QStringLiteral("X9"));
    EXPECT_EQ(item.supplierItemFor(std::nullopt), nullptr);
}

// ---- movements and summaries ----

TEST(StockMovementRecord, TypesReasonsAndTheStoredForm)
{
    // Stored type names are upper case with underscores. An unknown or missing type reads as
    // adjusted, whereas an unknown reason stays empty.
    EXPECT_EQ(StockMovement::fromJson(parsed(R"({"type": "TRANSFER_OUT"})")).type, StockMovementType::transferOut);
    EXPECT_EQ(StockMovement::fromJson(parsed(R"({"type": "moved"})")).type, StockMovementType::adjusted);
    EXPECT_EQ(StockMovement::fromJson(parsed(R"({})")).type, StockMovementType::adjusted);
    EXPECT_EQ(MovementReasons::fromDbName(QStringLiteral("STAFF_MEAL")), MovementReason::staffMeal);
    EXPECT_EQ(MovementReasons::fromDbName(QStringLiteral("lunch")), std::nullopt);
    EXPECT_EQ(label(MovementReason::dropped), QStringLiteral("Dropped/Spilled"));

    StockMovement movement;
    movement.lot = StockLot{QStringLiteral(""), std::nullopt};
    EXPECT_FALSE(movement.toJson().contains("lot"));
    // Only the parts of a lot that are set get a key, so a lot with just a date is written as a
    // lone "exp".
    movement.lot = StockLot{std::nullopt, QStringLiteral("2026-04-01")};
    EXPECT_EQ(movement.toJson().value("lot").toObject(), parsed(R"({"exp": "2026-04-01"})"));
    EXPECT_EQ(movement.lot->expiryDate(), QDate(2026, 4, 1));
}

TEST(StockMovementRecord, TimesAreUtcSoALateEveningInAucklandIsTheSameUtcDay)
{
    // Auckland is 13 hours ahead of UTC in early March, so 23:30 on the 2nd is 10:30 UTC on the
    // same date.
    const QDateTime evening(QDate(2026, 3, 2), QTime(23, 30, 5, 120), QTimeZone("Pacific/Auckland"));
    const StockMovement movement = StockMovement::create("m1", "s1", "i1", StockMovementType::sold, -2, 1.5,
                                                         StockMovementRef{"order", "o1", "0"}, evening);
    EXPECT_EQ(movement.ts, QStringLiteral("2026-03-02T10:30:05.120Z"));
    EXPECT_EQ(movement.ts14, QStringLiteral("20260302103005"));
    // With the time first, keys of this form sort chronologically. It is cut to whole seconds, so
    // the movement id is what separates two movements within the same second.
    EXPECT_EQ(movement.sk(), QStringLiteral("STOCKMOVE#20260302103005#m1"));
    EXPECT_EQ(movement.moveIdSk(), QStringLiteral("MOVEID#m1"));
    const QDateTime morning(QDate(2026, 3, 3), QTime(8, 0), QTimeZone("Pacific/Auckland"));
    EXPECT_EQ(movementTs14(morning), QStringLiteral("20260302190000"));  // the day before, in UTC
    // Nothing may be lost in the stored form, milliseconds included.
    EXPECT_EQ(StockMovement::fromJson(movement.toJson()), movement);
}

TEST(StockSummaryArithmetic, AppliedAddsTheMovementAndStampsItsTimes)
{
    StockSummary summary = StockSummary::empty("s1", "i1");
    summary.onHand = 10;
    summary.costValue = 15;
    // Not a real time, which shows that the sale carries the old value over without reading it.
    summary.lastCountAt = QStringLiteral("earlier");
    summary.vel7 = 14;
    StockMovement sale;
    sale.type = StockMovementType::sold;
    sale.qtyBase = -2;
    sale.unitCost = 1.5;
    sale.ts = QStringLiteral("2026-03-02T10:00:00.000Z");
    // The sale takes 2 units at 1.5 each, so on hand goes from 10 to 8 and the value from 15 to
    // 12. The velocity is left alone, as applying a movement does not recompute it.
    const StockSummary after = summary.applied(sale);
    EXPECT_EQ(after.onHand, 8);
    EXPECT_EQ(after.costValue, 12);
    EXPECT_EQ(after.lastMoveAt, sale.ts);
    EXPECT_EQ(after.lastSaleAt, sale.ts);
    EXPECT_EQ(after.lastCountAt, QStringLiteral("earlier"));
    EXPECT_EQ(after.vel7, 14);
    sale.type = StockMovementType::counted;
    // Both calls start again from the untouched summary. The missing sale time below also proves
    // that applied() returns a changed copy and does not modify the summary it is called on.
    EXPECT_EQ(summary.applied(sale).lastCountAt, sale.ts);
    EXPECT_EQ(summary.applied(sale).lastSaleAt, std::nullopt);
}

struct CostCase {
    // Becomes part of the generated test name, so it must be unique and made of letters and digits
    // only.
    const char* name;
    std::optional<StockSummary> summary;
    // The unit cost to use when the summary offers no usable average.
    std::optional<double> fallback;
    // Only the sign matters in these cases: negative is stock going out, positive is stock coming
    // in.
    double qty;
    double cost;
};
class MovementCost : public testing::TestWithParam<CostCase> {};

// The average is the cost value divided by the quantity on hand. Outgoing stock takes it as soon
// as the quantity is above zero, even if it is zero or negative, so that emptying the shelf also
// brings the value back to zero.
TEST_P(MovementCost, GoingOutTakesTheAverageWheneverAnythingIsOnHand)
{
    EXPECT_DOUBLE_EQ(StockSummary::movementCost(GetParam().summary, GetParam().fallback, GetParam().qty),
                     GetParam().cost);
}

StockSummary holding(double onHand, double costValue)
{
    StockSummary summary;
    summary.onHand = onHand;
    summary.costValue = costValue;
    return summary;
}

// Holding 4 with a value of -8 averages -2, and that is what goes out. Holding 4 with no value
// averages 0, which is used going out, but stock coming in takes the fallback of 2. With -3 on
// hand the average of -4 is ignored in both directions. Without a summary or a fallback the cost
// is 0.
INSTANTIATE_TEST_SUITE_P(Cases, MovementCost,
                         testing::Values(CostCase{"OutWithNoValue", holding(4, 0), 2, -1, 0},
                                         CostCase{"InWithNoValue", holding(4, 0), 2, 1, 2},
                                         CostCase{"OutAtANegativeAverage", holding(4, -8), 2, -1, -2},
                                         CostCase{"InAtAPositiveAverage", holding(4, 8), 5, 1, 2},
                                         CostCase{"NegativeOnHandOut", holding(-3, 12), 2, -1, 2},
                                         CostCase{"NegativeOnHandIn", holding(-3, 12), 2, 1, 2},
                                         CostCase{"NothingAtAll", std::nullopt, std::nullopt, -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StockSummaryRecord, ACloudItemWithoutIdsTakesThemFromItsSortKey)
{
    // After the STOCK prefix the key is cut at the next "#" only, and the rest is the item id
    // whole. An item id may therefore contain "#", but a site id read from the key may not.
    const StockSummary read = StockSummariesRemoteRepository::fromDdb(
        jsonToDdb(QJsonObject{{"pk", "ACCOUNT#acc"}, {"sk", "STOCK#s1#a#b"}, {"onHand", 3}}));
    EXPECT_EQ(read.siteId, QStringLiteral("s1"));
    EXPECT_EQ(read.itemId, QStringLiteral("a#b"));
    EXPECT_EQ(read.onHand, 3);
    // A site id stored in the record wins over the one in the key.
    EXPECT_EQ(
        StockSummariesRemoteRepository::fromDdb(jsonToDdb(QJsonObject{{"sk", "STOCK#s1#a"}, {"siteId", "s9"}})).siteId,
        QStringLiteral("s9"));
}

// ---- laying one device's changes over another's ----

TEST(StockItemMerge, OnlyWhatThisDeviceChangedIsLaidOverTheCloudCopy)
{
    // The base is the copy both devices started from. Comparing it with this device's copy tells a
    // deliberate change from a value that is merely old, which the two edited copies alone could
    // not show.
    const QJsonObject base = parsed(R"({"id": "i1", "name": "Milk", "cost": 1, "lastEdit": "L0",
        "sites": {"s1": {"track": true, "reorder": 4, "bat": [{"id": "b1", "qty": 2}]},
                  "s2": {"track": true}}})");
    // This device renamed the item, moved s1's reorder point, used up batch b1 and added b9.
    const QJsonObject mine = parsed(R"({"id": "i1", "name": "Whole milk", "cost": 1, "lastEdit": "L0",
        "sites": {"s1": {"track": true, "reorder": 6, "bat": [{"id": "b9", "qty": 5}]},
                  "s2": {"track": true}}})");
    // The other changed the cost, s1's location, s2's settings and added batch b5 at s1.
    const QJsonObject theirs = parsed(R"({"id": "i1", "name": "Milk", "cost": 1.2, "lastEdit": "L1", "extra": 1,
        "sites": {"s1": {"track": true, "reorder": 4, "loc": "Chiller",
                         "bat": [{"id": "b1", "qty": 2}, {"id": "b5", "qty": 7}]},
                  "s2": {"track": false, "arch": true}}})");
    // Cost is the same in base and mine, so the other device's 1.2 stays, as does the key "extra"
    // that neither knows. Batch b1 is in base but gone from mine, so it is removed even though the
    // cloud still has it. Batch b5 is in neither and is kept, since its absence here is not a
    // deletion.
    EXPECT_EQ(mergeStockItemChanges(theirs, base, mine), parsed(R"({"id": "i1", "name": "Whole milk", "cost": 1.2,
        "lastEdit": "L1", "extra": 1,
        "sites": {"s1": {"track": true, "reorder": 6, "loc": "Chiller",
                         "bat": [{"id": "b5", "qty": 7}, {"id": "b9", "qty": 5}]},
                  "s2": {"track": false, "arch": true}}})"));
}

TEST(StockItemMerge, ANewItemLaysEveryFieldItHasAndABatchStoredWithoutAnIdIsFound)
{
    const QJsonObject mine = parsed(R"({"id": "i1", "name": "Milk", "sites": {"s1": {"track": true}}})");
    const QJsonObject theirs = parsed(R"({"id": "i1", "name": "Old", "category": "Dairy",
        "sites": {"s2": {"track": true}}})");
    // With an empty base everything in mine counts as changed, so Milk replaces Old. Category is
    // absent from mine but was never in the base, so it is not taken as deleted.
    EXPECT_EQ(mergeStockItemChanges(theirs, {}, mine), parsed(R"({"id": "i1", "name": "Milk", "category": "Dairy",
        "sites": {"s1": {"track": true}, "s2": {"track": true}}})"));

    // The cloud still holds the batch as an older version wrote it, without an id.
    const QJsonObject base = parsed(R"({"id": "i1", "sites": {"s1": {"bat": [{"id": "x", "qty": 2}]}}})");
    const QJsonObject used = parsed(R"({"id": "i1", "sites": {"s1": {"bat": [{"id": "x", "qty": 1}]}}})");
    const QJsonObject stored = parsed(R"({"id": "i1", "sites": {"s1": {"bat": [{"qty": 2}, {"id": "y", "qty": 4}]}}})");
    // The batch without an id equals x in the base apart from the id, and it is replaced in its
    // position by the used-up version with quantity 1. Left unmatched, it would stay beside x and
    // the same stock would be counted twice.
    EXPECT_EQ(mergeStockItemChanges(stored, base, used),
              parsed(R"({"id": "i1", "sites": {"s1": {"bat": [{"id": "x", "qty": 1}, {"id": "y", "qty": 4}]}}})"));
}

// ---- stored forms ----

// Stored items and movements of older and odder writers, read and written back: every generated
// batch id is masked, after checking that it is a fresh 8-character id on each read.
TEST(StockStoredForms, ReadAndRewrittenToTheGoldenForms)
{
    QFile file(QStringLiteral(BRELVO_TESTS_SOURCE_DIR "/features/inventory/golden/stored_stock.json"));
    // A fatal check, because an unopened file would leave the fixture empty and produce no output
    // to compare.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject fixture = QJsonDocument::fromJson(file.readAll()).object();
    QString out;
    const QRegularExpression generatedId(QStringLiteral("^[0-9A-Za-z]{8}$"));
    for (const QJsonValue& stored : fixture.value("items").toArray()) {
        // The same record is read twice so that generated ids reveal themselves by differing.
        QJsonObject once = StockItem::fromJson(stored.toObject()).toJson();
        const QJsonObject twice = StockItem::fromJson(stored.toObject()).toJson();
        QJsonObject sites = once.value("sites").toObject();
        for (auto site = sites.begin(); site != sites.end(); ++site) {
            QJsonObject settings = site.value().toObject();
            QJsonArray batches = settings.value("bat").toArray();
            const QJsonArray again =
                twice.value("sites").toObject().value(site.key()).toObject().value("bat").toArray();
            for (qsizetype i = 0; i < batches.size(); ++i) {
                QJsonObject batch = batches[i].toObject();
                const QString id = batch.value("id").toString();
                // Batches are paired by position. An id that is equal in both reads came from the
                // stored record and stays visible in the golden text.
                if (id == again[i].toObject().value("id").toString())
                    continue;
                EXPECT_TRUE(generatedId.match(id).hasMatch()) << id.toStdString();
                batch.insert("id", "<generated>");
                // The JSON getters return copies, so each change has to be put back level by
                // level: batch, list, settings, then sites.
                batches[i] = batch;
            }
            // Inserting an empty list would add a "bat" key that the written record may not have
            // had, and the golden text would then hide its absence.
            if (!batches.isEmpty())
                settings.insert("bat", batches);
            site.value() = settings;
        }
        once.insert("sites", sites);
        out += QString::fromUtf8(QJsonDocument(once).toJson(QJsonDocument::Indented));
    }
    // Movements and summaries go straight into the text, with no ids to mask.
    for (const QJsonValue& stored : fixture.value("movements").toArray())
        out += QString::fromUtf8(
            QJsonDocument(StockMovement::fromJson(stored.toObject()).toJson()).toJson(QJsonDocument::Indented));
    for (const QJsonValue& stored : fixture.value("summaries").toArray())
        out += QString::fromUtf8(
            QJsonDocument(StockSummary::fromJson(stored.toObject()).toJson()).toJson(QJsonDocument::Indented));
    // The output holds items, then movements, then summaries, each in fixture order, so reordering
    // the fixture changes the golden text too.
    test::expectGolden(QStringLiteral("features/inventory/golden/stored_stock.txt"), out);
}

}  // namespace
}  // namespace brelvo
