/*
 * Checks the arithmetic and the stored forms behind deliveries, freight, batches and suppliers,
 * with values built in memory and no till, database or cloud. Small helpers build a single
 * purchase line or a whole received delivery, and the tests pass these to the model's methods or
 * to a service and compare the results with figures worked out by hand. Times are passed in or
 * come from a fake clock, so period and expiry checks do not depend on the day of the run. Where a
 * purchase includes tax, the expected costs have 15 percent taken out.
 */
#include "fake_clock.h"

#include "features/inventory/model/batches_on_shelf.h"
#include "features/inventory/model/purchase.h"
#include "features/inventory/model/supplier.h"
#include "features/inventory/services/costing/freight_rate_service.h"
#include "features/inventory/services/receiving/receiving_service.h"

#include <QJsonArray>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

PurchaseLine line(double qty, std::optional<double> unitCost, double taxRate = 15, QString id = "l1")
{
    // The cost is per base unit, so the goods of a line come to qty times unitCost.
    return PurchaseLine::create("flour", qty, unitCost, std::nullopt, taxRate, std::move(id));
}

// ---- the sums of a delivery ----

struct SumsCase {
    const char* name;
    bool taxInclusive;
    double unitCost;
    std::optional<double> freight;
    std::optional<double> taxAmount;
    double total;
    double taxComputed;
    double expectedTotal;
};
class DeliverySums : public testing::TestWithParam<SumsCase> {};

TEST_P(DeliverySums, AddUpGoodsTaxAndTheInvoiceTotalOnEitherBasis)
{
    const SumsCase& c = GetParam();
    Purchase purchase;
    purchase.taxInclusive = c.taxInclusive;
    purchase.freight = c.freight;
    purchase.taxAmount = c.taxAmount;
    purchase.lines = {line(10, c.unitCost)};
    EXPECT_NEAR(purchase.total(), c.total, 1e-9);
    EXPECT_NEAR(purchase.taxComputed(15), c.taxComputed, 1e-9);
    EXPECT_NEAR(purchase.expectedTotal(15), c.expectedTotal, 1e-9);
}

// Ex tax: 10 at 2.00 is 20, with 5 freight 25, tax at 15 percent 3.75, in all 28.75. Inclusive:
// 23.00 and 5.75 divided by 1.15 give the same 20 and 5. With a printed tax of 4 the first becomes
// 20 + 5 + 4 = 29, while the second stays at 23.00 + 5.75 = 28.75.
INSTANTIATE_TEST_SUITE_P(
    Bases, DeliverySums,
    testing::Values(SumsCase{"exTax", false, 2.00, 5, std::nullopt, 20, 3.75, 28.75},
                    SumsCase{"incTax", true, 2.30, 5.75, std::nullopt, 20, 3.75, 28.75},
                    // A printed tax replaces the computed one only where prices leave tax out.
                    SumsCase{"typedTaxExTax", false, 2.00, 5, 4, 20, 3.75, 29},
                    SumsCase{"typedTaxIncTax", true, 2.30, 5.75, 4, 20, 3.75, 28.75},
                    SumsCase{"noCosts", false, 0, std::nullopt, std::nullopt, 0, 0, 0}),
    [](const testing::TestParamInfo<SumsCase>& info) { return std::string(info.param.name); });

TEST(Deliveries, InvoiceVarianceCountsHalfACentAsNothing)
{
    Purchase purchase;
    purchase.freight = 5;
    purchase.lines = {line(10, 2.00)};
    EXPECT_EQ(purchase.invoiceVariance(15), std::nullopt);
    // The expected total is 20 + 5 + 3.75 = 28.75. Both printed totals are 0.004 away from it,
    // under half a cent, and give exactly 0.
    for (const double printed : {28.754, 28.746}) {
        purchase.invoiceTotal = printed;
        EXPECT_EQ(purchase.invoiceVariance(15), 0.0) << printed;
    }
    purchase.invoiceTotal = 28.74;
    // The sign is expected minus printed: 28.75 - 28.74 is 0.01 and 28.75 - 30 is -1.25, so an
    // invoice that asks for more than expected gives a negative figure.
    EXPECT_NEAR(*purchase.invoiceVariance(15), 0.01, 1e-9);
    purchase.invoiceTotal = 30;
    EXPECT_NEAR(*purchase.invoiceVariance(15), -1.25, 1e-9);
}

TEST(Deliveries, CostChangeSupplierKeyAndLinesByTheirIds)
{
    Purchase purchase;
    PurchaseLine risen = line(1, 2.00);
    risen.wasCost = 1.60;
    // The rise is measured against the old cost: (2.00 - 1.60) / 1.60 = 0.25. An old cost of 0 has
    // no such fraction and gives nullopt instead of a division by zero.
    EXPECT_NEAR(*purchase.costChangeFractionOf(risen), 0.25, 1e-12);
    risen.wasCost = 0;
    EXPECT_EQ(purchase.costChangeFractionOf(risen), std::nullopt);

    EXPECT_EQ(purchase.supplierKey(), std::nullopt);
    // The name key trims, folds runs of spaces and tabs into one space and lowers the case. Once a
    // supplier id is set it takes over, and the prefixes keep an id and a name from being taken
    // for each other.
    purchase.supplier = QStringLiteral("  Fresh   FOODS\tLtd ");
    EXPECT_EQ(purchase.supplierKey(), QStringLiteral("name:fresh foods ltd"));
    purchase.supplierId = QStringLiteral("sup1");
    EXPECT_EQ(purchase.supplierKey(), QStringLiteral("id:sup1"));

    purchase = purchase.withLine(line(1, 1, 15, "a")).withLine(line(2, 1, 15, "b"));
    // A line whose id is already there replaces the old one in its place, so a stays first, now
    // with 5, and no third line is added.
    purchase = purchase.withLine(line(5, 1, 15, "a"));
    ASSERT_EQ(purchase.lines.size(), 2);
    EXPECT_EQ(purchase.lines[0].qtyBase, 5);
    EXPECT_EQ(purchase.withoutLine("a").lines.size(), 1);
}

TEST(Deliveries, StoredFormReadsTolerantlyAndLeavesEmptyFieldsOut)
{
    const QJsonObject stored{{"id", "20260301200000#abcdefgh"},
                             {"siteId", "s1"},
                             {"status", "RECEIVED"},
                             {"taxInc", true},
                             {"invTotal", 30},
                             {"lines", QJsonArray{QJsonObject{{"itemId", "flour"}, {"qty", 72000}, {"packQty", 12}},
                                                  QJsonObject{{"id", "l2"}, {"itemId", "milk"}, {"qty", 2},
                                                              {"lot", QJsonObject{{"code", "B7"}}},
                                                              {"sku", "M-2"}, {"byOuter", true}}}}};
    const Purchase read = Purchase::fromJson(stored);
    EXPECT_EQ(read.status, PurchaseStatus::received);
    EXPECT_TRUE(read.taxInclusive);
    EXPECT_EQ(read.invoiceTotal, 30);
    ASSERT_EQ(read.lines.size(), 2);
    EXPECT_EQ(read.lines[0].id.size(), 8);
    EXPECT_NE(Purchase::fromJson(stored).lines[0].id, read.lines[0].id) << "an id-less line draws anew on each read";
    EXPECT_EQ(read.lines[1].lot, (StockLot{QStringLiteral("B7"), std::nullopt}));

    const QJsonObject written = read.toJson();
    EXPECT_EQ(written.value("status").toString(), QStringLiteral("received"));
    for (const char* absent : {"supplierId", "supplier", "freight", "tax", "cwOuter", "receivedAt", "note"})
        EXPECT_FALSE(written.contains(QLatin1String(absent))) << absent;
    EXPECT_EQ(Purchase::fromJson(written), read);
    EXPECT_TRUE(written.value("lines").toArray()[1].toObject().value("byOuter").toBool());

    PurchaseLine bare = line(1, std::nullopt);
    bare.lot = StockLot{};
    bare.supplierSku = QString();
    EXPECT_FALSE(bare.toJson().contains("lot"));
    EXPECT_FALSE(bare.toJson().contains("sku"));
    // A status that is unknown or missing reads as receiving, so such a delivery is not taken for
    // a posted one.
    EXPECT_EQ(Purchase::fromJson({{"status", "ordered"}}).status, PurchaseStatus::receiving);
    EXPECT_EQ(Purchase::fromJson({}).status, PurchaseStatus::receiving);
}

// ---- what a received line teaches its item ----

TEST(Deliveries, AReceivedLineTracksTheItemLearnsItsPackCostBatchAndSupplierCode)
{
    Purchase purchase;
    purchase.id = QStringLiteral("D1");
    purchase.supplierId = QStringLiteral("sup1");
    purchase.taxInclusive = true;
    // 72000 base units in 12 packs make 6000 a case. Costs include tax at 15 percent: the unit
    // cost becomes 2.30 / 1.15 = 2.00 per 6000, and the pack cost 13.80 / 1.15 = 12.00.
    PurchaseLine cases = PurchaseLine::create("flour", 72000, 2.30 / 6000, std::nullopt, 15, QStringLiteral("L1"));
    cases.packQty = 12;
    cases.packName = QStringLiteral("Case");
    cases.packCost = 13.80;
    cases.lot = StockLot{QStringLiteral("B1"), QStringLiteral("2026-04-01")};
    StockItem flour;
    flour.id = QStringLiteral("flour");
    flour.baseUnit = BaseUnit::g;
    const QDateTime at(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());

    const std::optional<StockItem> after = ReceivingService::itemAfter(flour, cases, "s1", purchase, at, 0);
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->trackedAt("s1"));
    EXPECT_NEAR(*after->typedCost, 2.0 / 6000, 1e-12);
    ASSERT_EQ(after->packs.size(), 1);
    EXPECT_EQ(after->packs[0].qtyBase, 6000);
    EXPECT_TRUE(after->packs[0].defaultBuy);
    EXPECT_NEAR(*after->packs[0].lastCost, 12, 1e-9);
    ASSERT_EQ(after->settingsFor("s1")->batches.size(), 1);
    const StockBatch batch = after->settingsFor("s1")->batches[0];
    // The batch id joins the delivery's id and the line's, which ties a batch to the line that
    // brought it in.
    EXPECT_EQ(batch.id, QStringLiteral("D1#L1"));
    EXPECT_EQ(batch.receiptId, QStringLiteral("D1"));
    EXPECT_EQ(after->supplierItems, (QList<SupplierItem>{{"sup1", std::nullopt, QStringLiteral("Case")}}));

    // The same line again finds nothing new; another price in the same pack only moves its cost.
    EXPECT_EQ(ReceivingService::itemAfter(*after, cases, "s1", purchase, at, 72000), std::nullopt);
    // Pack names match without regard to case, so CASE finds the pack learned as Case. Its cost
    // moves to 11.50 / 1.15 = 10 and its size stays 6000.
    cases.packName = QStringLiteral("CASE");
    cases.packCost = 11.50;
    const std::optional<StockItem> cheaper = ReceivingService::itemAfter(*after, cases, "s1", purchase, at, 72000);
    ASSERT_TRUE(cheaper);
    ASSERT_EQ(cheaper->packs.size(), 1);
    EXPECT_NEAR(*cheaper->packs[0].lastCost, 10, 1e-9);
    EXPECT_EQ(cheaper->packs[0].qtyBase, 6000);
}

// ---- freight ----

Purchase received(const QString& id, double goods, std::optional<double> freight, const QString& receivedAt,
                  std::optional<QString> supplierId = std::nullopt, std::optional<QString> supplier = std::nullopt)
{
    Purchase purchase;
    purchase.id = id;
    purchase.status = PurchaseStatus::received;
    purchase.receivedAt = receivedAt;
    purchase.freight = freight;
    purchase.supplierId = std::move(supplierId);
    purchase.supplier = std::move(supplier);
    purchase.lines = {line(1, goods, 0)};
    return purchase;
}

TEST(FreightAndBatches, FreightCountsOnlyTheGoodsOfDeliveriesThatCarriedIt)
{
    const QDateTime from(QDate(2026, 2, 1), QTime(0, 0), QTimeZone::utc());
    const QDateTime to(QDate(2026, 3, 1), QTime(0, 0), QTimeZone::utc());
    Purchase receiving = received("r", 500, 100, "2026-02-10T00:00:00.000Z");
    receiving.status = PurchaseStatus::receiving;
    // The period takes in its start and leaves out its end: a, exactly on from, counts, and c,
    // exactly on to, does not. An unreadable time and a delivery still being received are left out
    // too.
    const QList<Purchase> purchases{received("a", 1000, 50, "2026-02-01T00:00:00.000Z"),
                                    received("b", 1000, std::nullopt, "2026-02-15T00:00:00.000Z"),
                                    received("c", 1000, 50, "2026-03-01T00:00:00.000Z"),
                                    received("d", 1000, 50, "not a time"), receiving};
    const FreightRate rate = FreightRateService::rate(purchases, from, to, 15);
    // Two deliveries count, a and b, but b had no freight and its goods stay out of the base: 50
    // on 1000 is 5 percent, not 50 on 2000. A cost of 2 then lands at 2 * 1.05 = 2.1.
    EXPECT_EQ(rate, (FreightRate{50, 1000, 2, 1}));
    EXPECT_DOUBLE_EQ(*rate.percent(), 5);
    EXPECT_DOUBLE_EQ(rate.landed(2), 2.1);

    Purchase inclusive = received("e", 100, 11.50, "2026-02-05T00:00:00.000Z");
    inclusive.taxInclusive = true;
    EXPECT_NEAR(FreightRateService::rate({inclusive}, from, to, 15).freight, 10, 1e-9);
    const FreightRate none = FreightRateService::rate({received("f", 10, std::nullopt, "2026-02-05T00:00:00Z")},
                                                      from, to, 15);
    // No freight at all means no rate, and the landed cost is the cost itself.
    EXPECT_EQ(none.percent(), std::nullopt);
    EXPECT_EQ(none.landed(3), 3);
}

TEST(FreightAndBatches, SuppliersGroupByKeyUnderTheirLatestNameHighestRateFirst)
{
    test::FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc()));
    const FreightRateService service(clock);
    const QList<Purchase> purchases{
        received("a", 100, 10, "2026-02-01T00:00:00.000Z", "sup1", "Fresh Foods"),
        received("b", 100, 10, "2026-02-20T00:00:00.000Z", "sup1", "Fresh Foods Ltd "),
        received("c", 100, std::nullopt, "2026-02-10T00:00:00.000Z", std::nullopt, "Corner  Dairy"),
        received("d", 100, 30, "2026-02-11T00:00:00.000Z", std::nullopt, "corner dairy"),
        received("e", 100, std::nullopt, "2026-02-12T00:00:00.000Z", "sup9", "Bakers"),
        received("z", 100, 5, "2026-01-15T00:00:00.000Z", "sup1", "FRESH")};
    const auto rates = service.bySupplier(purchases, 15);
    // sup1 has 25 freight on 300 goods, about 8.3 percent. The two spellings of the dairy share
    // one key, and of these just d carried freight, so the rate is 30 on 100. Bakers has no rate
    // and comes last.
    ASSERT_EQ(rates.size(), 3);
    EXPECT_EQ(rates[0].second, QStringLiteral("corner dairy"));
    EXPECT_DOUBLE_EQ(*rates[0].first.percent(), 30);
    EXPECT_EQ(rates[1].second, QStringLiteral("Fresh Foods Ltd"));
    EXPECT_EQ(rates[1].first.deliveries, 3);
    EXPECT_EQ(rates[2].second, QStringLiteral("Bakers"));
    EXPECT_EQ(rates[2].first.withFreight, 0);

    const auto [before, last] = service.trend(purchases, 15);
    // The five February deliveries fall into the later period and the January one into the period
    // before; overlay takes in all six.
    EXPECT_EQ(last.deliveries, 5);
    EXPECT_EQ(before.deliveries, 1);
    EXPECT_EQ(service.overlay(purchases, 15).deliveries, 6);
}

TEST(FreightAndBatches, TheOnHandFillsUndatedAndLatestDatedBatchesFirst)
{
    const QDate today(2026, 3, 2);
    const auto batch = [&today](const char* id, double qty, std::optional<int> inDays) {
        return StockBatch::create(QString::fromLatin1(id),
                                  StockLot{std::nullopt, inDays ? std::optional(today.addDays(*inDays).toString(Qt::ISODate))
                                                                : std::nullopt},
                                  qty);
    };
    const QList<StockBatch> batches{batch("soon", 10, 2), batch("later", 10, 20), batch("undated", 5, std::nullopt)};
    // Of 12 on hand the undated batch takes its 5 and the latest dated one the other 7. Nothing is
    // left for the batch that expires soonest, as it is taken to have sold first. The result keeps
    // the order of the input.
    const QList<BatchLeft> left = BatchesOnShelf::estimate(batches, 12);
    ASSERT_EQ(left.size(), 3);
    EXPECT_EQ(left[0], (BatchLeft{batches[0], 0}));
    EXPECT_EQ(left[1], (BatchLeft{batches[1], 7}));
    EXPECT_EQ(left[2], (BatchLeft{batches[2], 5}));
    for (const BatchLeft& none : BatchesOnShelf::estimate(batches, -4))
        EXPECT_EQ(none.left, 0);

    const QDateTime now(today, QTime(10, 0), QTimeZone::utc());
    // Of the batches 29 and 31 days past their dates, the first is kept and the second dropped. An
    // undated batch has no date to be past and stays.
    const QList<StockBatch> old{batch("gone29", 3, -29), batch("gone31", 3, -31), batch("undated", 3, std::nullopt)};
    const QList<StockBatch> kept = BatchesOnShelf::withoutSoldThrough(old, now, 3);
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].id, QStringLiteral("gone29"));
    EXPECT_EQ(kept[1].id, QStringLiteral("undated"));

    StockItem milk;
    milk.id = QStringLiteral("milk");
    milk.name = QStringLiteral("Milk");
    StockSiteSettings tracked;
    tracked.track = true;
    tracked.batches = batches;
    milk = milk.withSiteSettings("s1", tracked);
    StockItem archived = milk;
    archived.id = QStringLiteral("old");
    archived = archived.withSiteSettings("s1", tracked.copyWith({.archived = true}));
    StockSummary onHand = StockSummary::empty("s1", "milk");
    // 25 on hand covers all three batches in full, so soon has its 10 left. The limit falls on its
    // expiry date, 4 March, and still takes it in; the undated batch, the later one and the
    // archived item's copies are left out.
    onHand.onHand = 25;
    const QList<ExpiringBatch> expiring =
        BatchesOnShelf::expiring({milk, archived}, "s1", {onHand}, QDateTime(today.addDays(2), QTime(0, 0)));
    ASSERT_EQ(expiring.size(), 1);
    EXPECT_EQ(expiring[0].batch.id, QStringLiteral("soon"));
    EXPECT_EQ(expiring[0].left, 10);
}

// ---- suppliers ----

TEST(SupplierRecords, NamesCompareByTheirKeyAndAnsweringNeedsAName)
{
    EXPECT_EQ(Supplier::key(QStringLiteral("  Fresh   Foods\tLtd ")), QStringLiteral("fresh foods ltd"));
    Supplier supplier = Supplier::create(QStringLiteral("Harbour Produce"));
    supplier.otherNames = {QStringLiteral("Fresh  foods LTD")};
    EXPECT_TRUE(supplier.answersTo(QStringLiteral("FRESH FOODS LTD")));
    EXPECT_TRUE(supplier.answersTo(QStringLiteral("harbour produce")));
    // Blank text names nobody, so it must not match any supplier.
    EXPECT_FALSE(supplier.answersTo(QStringLiteral("   ")));
    EXPECT_FALSE(supplier.answersTo(std::nullopt));
    EXPECT_EQ(supplier.id.size(), 8);
}

TEST(SupplierRecords, ADocumentIsCurrentUntilTheEndOfItsExpiryDay)
{
    const QTimeZone auckland("Pacific/Auckland");
    Supplier supplier = Supplier::create(QStringLiteral("Fresh Foods Ltd"));
    // A date that is missing or unreadable leaves a document current, so Insurance and Audit stay.
    // Old ran out with 1 March, and Licence lasts through 2 March in the zone of the time passed
    // in: at 23:59 three are current, a minute later two.
    supplier.documents = {SupplierDocument::create("Licence", QStringLiteral("2026-03-02"), {}),
                          SupplierDocument::create("Audit", QStringLiteral("soon"), {}),
                          SupplierDocument::create("Insurance", std::nullopt, {}),
                          SupplierDocument::create("Old", QStringLiteral("2026-03-01T23:00:00+13:00"), {})};
    const QList<SupplierDocument> today = supplier.currentDocuments(QDateTime(QDate(2026, 3, 2), QTime(23, 59), auckland));
    ASSERT_EQ(today.size(), 3);
    EXPECT_EQ(today[0].name, QStringLiteral("Licence"));
    EXPECT_EQ(supplier.currentDocuments(QDateTime(QDate(2026, 3, 3), QTime(0, 0), auckland)).size(), 2);
}

TEST(SupplierRecords, StoredFormWritesOnlyWhatIsSet)
{
    Supplier plain = Supplier::create(QStringLiteral("Fresh Foods Ltd"), QStringLiteral("sup1"));
    EXPECT_EQ(plain.toJson(), (QJsonObject{{"id", "sup1"}, {"name", "Fresh Foods Ltd"}}));
    Supplier full = plain;
    full.archived = true;
    full.otherNames = {QStringLiteral("FFL")};
    full.phone = QStringLiteral("09 555 0100");
    // An attachment with a local path and a null stored key counts as pending. Blank, further
    // down, has neither a path nor a key, and so is not pending.
    full.documents = {SupplierDocument::create("Licence", std::nullopt,
                                               {{"kind", "attachment"}, {"s3Key", QJsonValue()}, {"localPath", "/x.pdf"}},
                                               QStringLiteral("doc1"))};
    const QJsonObject written = full.toJson();
    EXPECT_EQ(written.value("arch"), QJsonValue(true));
    EXPECT_EQ(written.value("aka").toArray(), QJsonArray{"FFL"});
    EXPECT_EQ(Supplier::fromJson(written), full);
    EXPECT_TRUE(full.hasPendingDocument());
    EXPECT_FALSE(Supplier::fromJson({{"name", "x"}}).id.isEmpty());
    EXPECT_FALSE(SupplierDocument::create("Blank", std::nullopt, {{"kind", "attachment"}}).isPending());
}

}  // namespace
}  // namespace brelvo
