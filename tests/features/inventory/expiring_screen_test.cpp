/*
 * Checks the list of batches near their best-before date, from its parts up to the whole screen.
 * Plain functions come first: the last day a window takes in, the wording of the days left, and
 * the rows built from given batches. The screen test then puts an item and a stock movement into
 * an offline till with a set clock, and waits for rows or the empty note to appear, because the
 * lists are read asynchronously.
 */
#include "inventory_till.h"

#include "features/inventory/ui/stock/expiring_screen.h"
#include "features/inventory/ui/widgets/stock_rows.h"

#include <QAbstractButton>
#include <QLabel>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

struct UntilCase {
    ExpiringWindow window;
    QDate today;
    // Matters for the pick window; without a date that window ends where d30 does, so 2 March
    // gives 1 April.
    std::optional<QDate> picked;
    QDate until;
};

class ExpiringUntil : public testing::TestWithParam<UntilCase> {};

TEST_P(ExpiringUntil, IsTheLastDayThatCounts)
{
    EXPECT_EQ(expiringUntil(GetParam().window, GetParam().today, GetParam().picked), GetParam().until);
}

// From 30 November 2026, ninety plain days would end on 28 February 2027, so the expected 2 March
// holds d90 to three calendar months. From 15 January 2026 both ways of counting give 15 April.
INSTANTIATE_TEST_SUITE_P(
    Windows, ExpiringUntil,
    testing::Values(UntilCase{ExpiringWindow::d7, QDate(2026, 3, 2), std::nullopt, QDate(2026, 3, 9)},
                    UntilCase{ExpiringWindow::d30, QDate(2026, 3, 2), std::nullopt, QDate(2026, 4, 1)},
                    // Month 14 rolls into the next year, day 30 of February into March.
                    UntilCase{ExpiringWindow::d90, QDate(2026, 11, 30), std::nullopt, QDate(2027, 3, 2)},
                    UntilCase{ExpiringWindow::d90, QDate(2026, 1, 15), std::nullopt, QDate(2026, 4, 15)},
                    UntilCase{ExpiringWindow::pick, QDate(2026, 3, 2), QDate(2026, 5, 1), QDate(2026, 5, 1)},
                    UntilCase{ExpiringWindow::pick, QDate(2026, 3, 2), std::nullopt, QDate(2026, 4, 1)}));

TEST(ExpiringDueLabel, CountsDaysEitherWayAndNamesTheNearOnes)
{
    // Seven days back is the furthest that is still counted; from eight on the label is the
    // general one.
    const QList<std::pair<int, QString>> cases{{-8, "Past best before"}, {-7, "7 days ago"}, {-2, "2 days ago"},
                                               {-1, "1 day ago"},        {0, "Today"},      {1, "Tomorrow"},
                                               {2, "2 days"},            {30, "30 days"}};
    for (const auto& [days, label] : cases)
        EXPECT_EQ(expiringDueLabel(days), label) << days;
}

ExpiringBatch batchOf(QString item, QString batchId, QDate bestBefore, double left, QString code = {})
{
    StockItem stock{.id = item, .name = item, .baseUnit = BaseUnit::g, .displayUnit = DisplayUnit::kg};
    stock.siteSettings.insert("s1", StockSiteSettings{.track = true, .location = QStringLiteral("Cool room")});
    // The expiry is kept as ISO text, and `left` is in the base unit: 500 g with a display unit of
    // kg reads as 0.5 kg.
    StockBatch batch{.id = batchId, .lot = StockLot{.code = code, .expiry = bestBefore.toString(Qt::ISODate)}};
    return ExpiringBatch{stock, batch, left};
}

TEST(ExpiringRows, HeadThePastAndTheComingOnceAndColourByDaysLeft)
{
    const QDate today(2026, 3, 2);
    const QList<StockRowLook> rows = expiringRows({batchOf("Cream", "b1", today.addDays(-1), 500, " L42 "),
                                                   batchOf("Milk", "b2", today, 2000),
                                                   batchOf("Butter", "b3", today.addDays(7), 250),
                                                   batchOf("Cheese", "b4", QDate(2027, 1, 5), 1000)},
                                                  "s1", today);
    QStringList keys;
    for (const StockRowLook& row : rows)
        keys.append(row.key);
    // A batch due today falls under the coming heading, and the rows keep the order in which the
    // batches were given.
    EXPECT_EQ(keys, (QStringList{"expiring-heading-past", "expiring-row-b1", "expiring-heading-coming", "expiring-row-b2",
                                 "expiring-row-b3", "expiring-row-b4"}));
    EXPECT_EQ(rows[0].heading, "Past best before");
    EXPECT_EQ(rows[1].subtitle, "Batch L42 · about 0.5 kg · Cool room");
    EXPECT_EQ(rows[1].figures, (QList<RowText>{{"1 Mar", RowTone::danger, true}}));
    EXPECT_EQ(rows[1].figuresBelow, (QList<RowText>{{"1 day ago", RowTone::danger}}));
    EXPECT_EQ(rows[3].figuresBelow, (QList<RowText>{{"Today", RowTone::warn}}));
    // Seven days left still warns, as today does, while the batch 309 days off is muted.
    EXPECT_EQ(rows[4].figuresBelow.front().tone, RowTone::warn);
    EXPECT_EQ(rows[5].figures.front().text, "5 Jan 2027");
    EXPECT_EQ(rows[5].figuresBelow.front().tone, RowTone::muted);
}

// The screen over one till's device copy, the network away.
class ExpiringPage : public testing::Test {
protected:
    test::InventoryTill till{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("none")};
    QWidget root;

    void SetUp() override
    {
        till.goOffline();
        // In UTC this moment is still 1 March, 20:30, so days counted from the UTC date would put
        // a batch of 20 March 19 days off rather than the 18 expected below.
        till.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 30), QTimeZone("Pacific/Auckland")));
        root.resize(480, 700);
        root.show();
    }
    void stock(const QString& id, const QList<StockBatch>& batches, double onHand)
    {
        StockItem item{.id = id, .name = id};
        item.siteSettings.insert("s1", StockSiteSettings{.track = true, .batches = batches});
        test::runTask(till.items().save(item));
        // Stock on hand is recorded as a movement, apart from the batches saved with the item. The
        // movement's id comes from the item id, so a second call for one item would use the same
        // id again.
        if (onHand > 0)
            test::runTask(till.movements().record(StockMovement::create("rcv#" + id, "s1", id, StockMovementType::received,
                                                                        onHand, 1, std::nullopt, till.clock.now()),
                                                  true));
    }
    static StockBatch dated(const QString& id, const QString& expiry, double qty)
    {
        return StockBatch{.id = id, .lot = StockLot{.expiry = expiry}, .qtyBase = qty};
    }
};

TEST_F(ExpiringPage, ListsBatchesInTheWindowAndSaysWhyWhenNone)
{
    ExpiringScreen screen(*till.container, {}, &root);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.emptyNote()->isVisible(); }));
    EXPECT_EQ(screen.emptyNote()->text(), "No batches recorded yet. Add them on an item under Stock, or on a delivery line.");

    // Two batches of 4 match the 8 on hand. The window the screen opens with takes in 20 March but
    // not 20 May.
    stock("milk", {dated("m1", "2026-03-20", 4), dated("m2", "2026-05-20", 4)}, 8);
    ASSERT_TRUE(test::waitUntil([&] { return screen.list()->row("expiring-row-m1") != nullptr; }));
    EXPECT_EQ(screen.list()->row("expiring-row-m2"), nullptr);
    EXPECT_EQ(screen.list()->row("expiring-row-m1")->figuresBelow.front().text, "18 days");

    screen.setWindow(ExpiringWindow::d7);
    ASSERT_TRUE(test::waitUntil([&] { return screen.emptyNote()->isVisible(); }));
    // Batches exist now, only none by 9 March, so the note differs from the first one.
    EXPECT_EQ(screen.emptyNote()->text(), "Nothing with a best-before date runs out in this window.");
    EXPECT_TRUE(screen.chip(ExpiringWindow::d7)->isChecked());
    EXPECT_FALSE(screen.chip(ExpiringWindow::d30)->isChecked());

    // Three months reach 2 June, so the batch of 20 May comes in and the list has to show again in
    // place of the note.
    screen.setWindow(ExpiringWindow::d90);
    ASSERT_TRUE(test::waitUntil([&] { return screen.list()->row("expiring-row-m2") != nullptr && screen.list()->isVisible(); }));
}

}  // namespace
}  // namespace brelvo
