/*
 * Feeds hand-made stock, deliveries, stocktakes and products to the work list builder and checks
 * which entries and starting steps come out. Nothing is stored or fetched: a case supplies the
 * inputs, one shared test body passes them on with a fixed current time, and the case's own checks
 * read the result. Most cases put a value on each side of a limit, so a changed limit or
 * comparison shows up as a wrong list of ids. A separate test covers how the age of stock on the
 * shelf is worked out from receipts.
 */
#include "features/inventory/services/stock/work_list_service.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace brelvo {
namespace {

// Fixed and in UTC, so the ages below don't depend on the day or the time zone the tests run in.
// The builder is handed this same instant as its current time.
const QDateTime kNow(QDate(2026, 3, 20), QTime(9, 0), Qt::UTC);

// Gives ISO text, the form the records keep their times in: ago(1) is 2026-03-19T09:00:00Z. Parts
// of a day work too, cut to whole seconds.
QString ago(double days)
{
    return kNow.addSecs(qint64(-days * 86400)).toString(Qt::ISODate);
}

// Settings are added for s1 only, the site the shared test body passes to the builder. Without
// warnAt the item has no reorder point, so its level alone can't put it at minimum.
StockItem tracked(QString id, QString name, std::optional<double> warnAt = std::nullopt)
{
    StockItem item;
    item.id = std::move(id);
    item.name = std::move(name);
    item.siteSettings.insert("s1", StockSiteSettings{.track = true, .reorderPoint = warnAt});
    return item;
}

// By default the item was counted and sold a day ago, which keeps it out of the not-counted and
// not-selling entries unless a case asks for them. vel7 is the quantity sold in seven days, not in
// one: 14 means two a day.
StockSummary summary(QString itemId, double onHand, std::optional<double> vel7 = std::nullopt,
                     std::optional<QString> lastCountAt = ago(1), std::optional<QString> lastSaleAt = ago(1))
{
    StockSummary made = StockSummary::empty("s1", itemId);
    made.onHand = onHand;
    made.vel7 = vel7;
    made.lastCountAt = std::move(lastCountAt);
    made.lastSaleAt = std::move(lastSaleAt);
    return made;
}

// The id is the same on each call; what the cases vary is the age and the lines.
Purchase receivedDelivery(double daysAgo, QList<PurchaseLine> lines)
{
    Purchase delivery;
    delivery.id = "d1";
    delivery.status = PurchaseStatus::received;
    delivery.receivedAt = ago(daysAgo);
    delivery.lines = std::move(lines);
    return delivery;
}

PurchaseLine costLine(QString itemId, double unitCost, double wasCost)
{
    return PurchaseLine::create(std::move(itemId), 1, unitCost, wasCost, 15, QStringLiteral("l1"));
}

// The members with default initializers can be left out of a case, which then names just what it
// needs. Designated initializers must follow this declaration order, so moving a member breaks the
// cases that name it.
struct WorkInputs {
    QList<StockItem> items;
    QList<StockSummary> summaries;
    std::optional<LedgerGap> gap{};
    QHash<QString, QDateTime> oldest{};
    QList<Purchase> openDeliveries{};
    QList<CountSession> openStocktakes{};
    QList<Product> products{};
    QList<Purchase> recentDeliveries{};
    QList<CountSession> recentStocktakes{};
    SiteSettings settings{};
};

// The inputs come from a function, so they are built when the case runs. The name becomes part of
// the test's name, so it must be unique and hold no spaces or punctuation.
struct WorkCase {
    const char* name;
    std::function<WorkInputs()> inputs;
    std::function<void(const WorkList&)> expect;
};

// Returns the first entry of the kind, or null when there is none. The pointer leads into the list
// and is valid only as long as the list is.
const WorkItem* entry(const WorkList& list, WorkKind kind)
{
    for (const WorkItem& item : list.items)
        if (item.kind == kind)
            return &item;
    return nullptr;
}

// A missing entry reads as an empty id list, so a comparison fails with a message instead of
// following a null pointer.
QStringList idsOf(const WorkList& list, WorkKind kind)
{
    const WorkItem* found = entry(list, kind);
    return found ? found->ids : QStringList{};
}

class WorkListCases : public ::testing::TestWithParam<WorkCase> {};

TEST_P(WorkListCases, Build)
{
    const WorkInputs in = GetParam().inputs();
    // The argument order differs from the member order in WorkInputs, with the summaries last.
    // Open and recent deliveries share a type, as do open and recent stocktakes, so the compiler
    // wouldn't notice a swap. The built list is a temporary that lives until expect returns.
    GetParam().expect(WorkListService().build(in.items, in.gap, kNow, in.oldest, in.openDeliveries, in.openStocktakes,
                                              in.products, in.recentDeliveries, in.recentStocktakes, in.settings, "s1",
                                              in.summaries));
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, WorkListCases,
    ::testing::Values(
        WorkCase{"NothingTrackedListsTheFourSteps",
                 [] {
                     Product pie;
                     pie.id = "pie";
                     // A product that consumes something is enough to tick off the recipe step,
                     // even though mince is not among the items.
                     pie.consumes = {Consumption{.stockItemId = "mince", .qtyBase = 150}};
                     return WorkInputs{.items = {}, .summaries = {}, .products = {pie}};
                 },
                 [](const WorkList& list) {
                     EXPECT_TRUE(list.items.isEmpty());
                     EXPECT_EQ(list.steps, (QMap<StartStep, bool>{{StartStep::trackAProduct, false},
                                                                  {StartStep::countSomething, false},
                                                                  {StartStep::receiveADelivery, false},
                                                                  {StartStep::writeARecipe, true}}));
                     // Unfinished steps count as content, so a list without any entries is still
                     // not empty.
                     EXPECT_FALSE(list.isEmpty());
                 }},
        WorkCase{"AtWarnLevelIsAtMinimumNotRunningOut",
                 [] { return WorkInputs{.items = {tracked("m", "Milk", 3)}, .summaries = {summary("m", 3, 70)}}; },
                 [](const WorkList& list) {
                     EXPECT_EQ(idsOf(list, WorkKind::atMinimum), QStringList{"m"});
                     EXPECT_EQ(entry(list, WorkKind::atMinimum)->names, QStringList{"Milk \u00B7 3, warn at 3"});
                     EXPECT_EQ(entry(list, WorkKind::runningOut), nullptr);
                 }},
        WorkCase{"BelowZeroIsNegativeNotAtMinimum",
                 [] { return WorkInputs{.items = {tracked("m", "Milk", 3)}, .summaries = {summary("m", -1)}}; },
                 [](const WorkList& list) {
                     EXPECT_EQ(idsOf(list, WorkKind::negatives), QStringList{"m"});
                     EXPECT_EQ(entry(list, WorkKind::atMinimum), nullptr);
                 }},
        WorkCase{"CoverIsCappedAtNinetyDays",
                 [] {
                     // B sells 0.01 a week, so 1000 on hand would last 700,000 days. Capped at 90
                     // it falls under a limit of 91 and is listed; without the cap only A would
                     // be.
                     WorkInputs in{.items = {tracked("a", "A"), tracked("b", "B")},
                                   .summaries = {summary("a", 10, 14), summary("b", 1000, 0.01)}};
                     in.settings.lowCoverDays = 91;
                     return in;
                 },
                 [](const WorkList& list) { EXPECT_EQ(idsOf(list, WorkKind::runningOut), (QStringList{"a", "b"})); }},
        WorkCase{"FiveDaysCoverRunsOutAtSeven",
                 [] {
                     // The same stock under the default limit: A has 10 at two a day, five days of
                     // cover, and is listed, while B's 90 days are well clear.
                     return WorkInputs{.items = {tracked("a", "A"), tracked("b", "B")},
                                       .summaries = {summary("a", 10, 14), summary("b", 1000, 0.01)}};
                 },
                 [](const WorkList& list) { EXPECT_EQ(idsOf(list, WorkKind::runningOut), QStringList{"a"}); }},
        WorkCase{"NeverCountedAndOverdueBothNotCounted",
                 [] {
                     // Never has no summary at all and Overdue was counted 30 days ago; Fresh, at
                     // 27 days, is still in time. The neverCounted figure covers only the first,
                     // so it is 1 although two ids are listed.
                     return WorkInputs{.items = {tracked("n", "Never"), tracked("o", "Overdue"), tracked("f", "Fresh")},
                                       .summaries = {summary("o", 1, 1, ago(30)), summary("f", 1, 1, ago(27))}};
                 },
                 [](const WorkList& list) {
                     EXPECT_EQ(idsOf(list, WorkKind::notCounted), (QStringList{"n", "o"}));
                     EXPECT_EQ(entry(list, WorkKind::notCounted)->neverCounted, 1);
                 }},
        WorkCase{"PricesMoveOnlyOnThisWeeksDeliveries",
                 [] {
                     WorkInputs in{.items = {tracked("a", "A"), tracked("b", "B"), tracked("c", "C")},
                                   .summaries = {}};
                     // A rose by half but arrived eight days ago, too old to matter. Of
                     // yesterday's lines, 2 to 2.1 is a rise of 5 % and is listed, while 2 to 2.09
                     // is 4.5 % and is not.
                     in.recentDeliveries = {receivedDelivery(8, {costLine("a", 3, 2)}),
                                            receivedDelivery(1, {costLine("b", 2.1, 2), costLine("c", 2.09, 2)})};
                     return in;
                 },
                 [](const WorkList& list) { EXPECT_EQ(idsOf(list, WorkKind::priceMoved), QStringList{"b"}); }},
        WorkCase{"ShelfLifeEndingInTwoDaysIsUsedFirst",
                 [] {
                     StockItem a = tracked("a", "A");
                     // With five days of shelf life, stock received three days ago has two left
                     // and is listed. B's stock came a day later, has three left and is not.
                     a.shelfLifeDays = 5;
                     StockItem b = a;
                     b.id = "b";
                     return WorkInputs{.items = {a, b},
                                       .summaries = {},
                                       .oldest = {{"a", kNow.addDays(-3)}, {"b", kNow.addDays(-2)}}};
                 },
                 [](const WorkList& list) { EXPECT_EQ(idsOf(list, WorkKind::useFirst), QStringList{"a"}); }},
        WorkCase{"OpenDeliveryWithoutASupplierStillShows",
                 [] {
                     Purchase open;
                     open.id = "d9";
                     CountSession count;
                     count.id = "c9";
                     count.name = " Bar fridge ";
                     return WorkInputs{.items = {}, .summaries = {}, .openDeliveries = {open}, .openStocktakes = {count}};
                 },
                 [](const WorkList& list) {
                     ASSERT_EQ(list.items.size(), 2);
                     // Compares the whole entry, so any other member that got filled would fail
                     // too. The missing supplier gives an empty name, not a missing one, and the
                     // delivery comes ahead of the stocktake.
                     EXPECT_EQ(list.items[0], (WorkItem{.kind = WorkKind::finishDelivery, .names = {""}, .id = "d9"}));
                     // The blanks around the stocktake's name are trimmed.
                     EXPECT_EQ(list.items[1].names, QStringList{"Bar fridge"});
                     EXPECT_EQ(list.items[1].count(), 1);
                 }},
        WorkCase{"NamesSortIgnoringCase",
                 [] {
                     return WorkInputs{.items = {tracked("1", "Zucchini"), tracked("2", "apples"), tracked("3", "Bread")},
                                       .summaries = {summary("1", -1), summary("2", -1), summary("3", -1)}};
                 },
                 [](const WorkList& list) {
                     // A plain comparison by character code would put apples last, since capitals
                     // sort before small letters.
                     EXPECT_EQ(entry(list, WorkKind::negatives)->names, (QStringList{"apples", "Bread", "Zucchini"}));
                 }},
        WorkCase{"LedgerGapKeepsTrackedItemsAndAllStepsDoneHidesSteps",
                 [] {
                     WorkInputs in{.items = {tracked("p-pie", "Pie")}, .summaries = {summary("p-pie", 5, 7)}};
                     // The item p-gone is not among the tracked items, so its id is dropped from
                     // the entry. The sales figure stays at 4, as it is not recounted for the ids
                     // that remain.
                     in.gap = LedgerGap{{"p-pie", "p-gone"}, 4};
                     in.recentDeliveries = {receivedDelivery(1, {})};
                     CountSession posted;
                     posted.status = CountStatus::posted;
                     in.recentStocktakes = {posted};
                     return in;
                 },
                 [](const WorkList& list) {
                     ASSERT_TRUE(entry(list, WorkKind::ledgerGap));
                     EXPECT_EQ(entry(list, WorkKind::ledgerGap)->ids, QStringList{"p-pie"});
                     EXPECT_EQ(entry(list, WorkKind::ledgerGap)->sales, 4);
                     // A tracked item, a received delivery and a posted stocktake leave no steps
                     // to show, although this case gives no product.
                     EXPECT_TRUE(list.steps.isEmpty());
                 }},
        WorkCase{"NotSellingWhenStockSatAWeek",
                 [] {
                     // Both items have stock and sold nothing in seven days; the last sale
                     // decides. Eight days ago is listed, six is not.
                     return WorkInputs{.items = {tracked("a", "A"), tracked("b", "B")},
                                       .summaries = {summary("a", 4, 0, ago(1), ago(8)), summary("b", 4, 0, ago(1), ago(6))}};
                 },
                 [](const WorkList& list) { EXPECT_EQ(idsOf(list, WorkKind::notSelling), QStringList{"a"}); }}),
    [](const ::testing::TestParamInfo<WorkCase>& info) { return std::string(info.param.name); });

// The time is taken as text so that a test can pass one that doesn't parse.
StockMovement receipt(QString item, double qty, QString ts)
{
    StockMovement movement;
    movement.itemId = std::move(item);
    movement.type = StockMovementType::received;
    movement.qtyBase = qty;
    movement.ts = std::move(ts);
    return movement;
}

// Stock is taken to leave oldest first, so what is on hand is matched against receipts from the
// newest back. For a, 8 on hand needs the 5 of the 15th and part of the 5 of the 10th, which makes
// the 10th the oldest. Had the garbled receipt counted as the newest, the answer would have been
// the 15th.
TEST(OldestStockOnShelf, TheReceiptThatCoversWhatIsOnHand)
{
    const QList<StockMovement> movements{receipt("a", 5, "2026-03-01T00:00:00Z"), receipt("a", 5, "2026-03-10T00:00:00Z"),
                                         receipt("a", 5, "2026-03-15T00:00:00Z"), receipt("a", 5, "garbled"),
                                         receipt("b", 2, "2026-03-02T00:00:00Z"), receipt("c", 9, "2026-03-02T00:00:00Z"),
                                         receipt("d", 1, "2026-03-12T00:00:00Z"), receipt("d", 1, "2026-03-14T00:00:00Z")};
    const QHash<QString, QDateTime> oldest = oldestStockOnShelf({{"a", 8}, {"b", 50}, {"d", 0}}, movements);
    EXPECT_EQ(oldest.value("a"), QDateTime(QDate(2026, 3, 10), QTime(0, 0), Qt::UTC));
    // With 50 on hand and receipts for only 2, the walk runs out and the oldest receipt is used.
    EXPECT_EQ(oldest.value("b"), QDateTime(QDate(2026, 3, 2), QTime(0, 0), Qt::UTC));   // never reached
    EXPECT_EQ(oldest.value("d"), QDateTime(QDate(2026, 3, 14), QTime(0, 0), Qt::UTC));  // nothing on hand
    // An item that has receipts but no on-hand figure gets no entry.
    EXPECT_FALSE(oldest.contains("c"));
}

}  // namespace
}  // namespace brelvo
