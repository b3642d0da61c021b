/*
 * Checks how freight is weighed against the goods it came with, first in the functions that word
 * the trend and build the docket and supplier rows, then on the screen. Deliveries are made by one
 * helper, dated in days before a fixed UTC moment. The screen tests replace the clock, the tax
 * rates and the purchases provider in a container, so the screen reads the fixture's own list.
 * open() builds that container and has to run before a screen is made.
 */
#include "fake_clock.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "core/tax_providers.h"
#include "features/inventory/services/receiving/purchase_providers.h"
#include "features/inventory/ui/costing/freight_screen.h"
#include "features/inventory/ui/widgets/stock_rows.h"
#include "utils/currency_formatter.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 30), QTimeZone::utc());

// A received delivery of goods worth `goods` ex tax, `days` ago.
Purchase delivered(QString id, std::optional<QString> supplier, int days, double goods, std::optional<double> freight,
                   bool taxInclusive = false)
{
    Purchase delivery;
    delivery.id = id;
    delivery.siteId = QStringLiteral("s1");
    delivery.status = PurchaseStatus::received;
    delivery.supplier = supplier;
    delivery.receivedAt = kNow.addDays(-days).toString(Qt::ISODateWithMs);
    delivery.freight = freight;
    delivery.taxInclusive = taxInclusive;
    // No goods means no lines at all, which makes a docket of freight alone. With tax included the
    // cost is raised by 15%, so goods of 200 are entered at 230 and come back to 200 once the tax
    // is taken off.
    if (goods > 0)
        delivery.lines = {PurchaseLine{.id = "l1", .itemId = "flour", .qtyBase = 1, .unitCost = taxInclusive ? goods * 1.15 : goods,
                                       .taxRate = 15}};
    return delivery;
}

TEST(FreightTrend, SaysHowTheLast30DaysCompareOrThatNothingCameBefore)
{
    const FreightRate none;
    const FreightRate three{.freight = 3, .goods = 100};
    // The earlier 30 days are the first argument and the latest 30 the second. A period without
    // goods has no share to show: a dash if it is the latest, a sentence of its own if it is the
    // earlier, no text at all if both are.
    EXPECT_EQ(freightTrendText(none, none), std::nullopt);
    EXPECT_EQ(freightTrendText(none, three), "Last 30 days: 3.0%. Nothing recorded in the 30 before that.");
    EXPECT_EQ(freightTrendText(three, three), "Last 30 days 3.0%, the 30 before 3.0%.");
    EXPECT_EQ(freightTrendText(three, none), "Last 30 days —%, the 30 before 3.0%.");
}

TEST(FreightDockets, AreTheReceivedDeliveriesWithFreightOfNinetyDaysLatestFirst)
{
    Purchase open = delivered("open", "Bakers", 1, 100, 5);
    open.status = PurchaseStatus::receiving;
    Purchase unread = delivered("unread", "Bakers", 1, 100, 5);
    unread.receivedAt = QStringLiteral("yesterday");
    // Freight of 0 is an answer and keeps d1 in; freight that was not stated leaves a delivery
    // out. So does a time that cannot be read, a delivery still being received, or an age of 91
    // days.
    const QList<Purchase> dockets =
        freightDockets({delivered("old", "Bakers", 91, 100, 5), delivered("d1", "Bakers", 10, 100, 0), open, unread,
                        delivered("nofreight", "Bakers", 2, 100, std::nullopt), delivered("d2", "Bakers", 3, 100, 4)},
                       kNow);
    QStringList ids;
    for (const Purchase& delivery : dockets)
        ids.append(delivery.id);
    EXPECT_EQ(ids, (QStringList{"d2", "d1"}));
}

TEST(FreightDockets, ShowFreightWithoutTaxAndItsShareOfTheGoods)
{
    const CurrencyFormatter money;
    Purchase withTax = delivered("d1", " Bakers ", 3, 200, 23, true);
    withTax.invoiceNumber = QStringLiteral("INV-7");
    withTax.freightNote = QStringLiteral(" courier ");
    // 23 with 15% tax is 20.00 without, and 20 of 200 is 10.0%. The supplier and the note lose
    // their outer spaces.
    const StockRowLook row = freightDocketRow(withTax, 15, money);
    EXPECT_EQ(row.key, "freight-docket-d1");
    EXPECT_EQ(row.title, "Bakers · INV-7");
    EXPECT_TRUE(row.subtitle.endsWith(" · $20.00 freight · courier")) << row.subtitle.toStdString();
    EXPECT_EQ(row.figures.front().text, "10.0%");
    EXPECT_EQ(freightDocketRow(delivered("d2", std::nullopt, 3, 0, 12), 15, money).figures.front().text, "freight only");
    EXPECT_EQ(freightDocketRow(delivered("d3", "Bakers", 3, 50, 0), 15, money).figures.front().text, "0.0%");

    // The share is 1 of 40. With no supplier the key ends in `none`, so the row can still be
    // found.
    const StockRowLook nobody = freightSupplierRow(FreightRate{.freight = 1, .goods = 40, .deliveries = 3, .withFreight = 2}, {});
    EXPECT_EQ(nobody.key, "freight-supplier-none");
    EXPECT_EQ(nobody.title, "No supplier named");
    EXPECT_EQ(nobody.subtitle, "2 of 3 deliveries");
    EXPECT_EQ(nobody.figures.front().text, "2.5%");
}

class FreightPage : public testing::Test {
protected:
    test::FakeClock clock;
    QList<Purchase> deliveries;
    // Declared after the clock and the list, so it is destroyed before them; its providers refer
    // to both.
    std::unique_ptr<ProviderContainer> container;
    QWidget root;

    void open()
    {
        clock.setNow(kNow);
        // The clock belongs to the fixture, so the shared pointer gets a deleter that does
        // nothing. The purchases are copied out of the list whenever the provider runs, which lets
        // a refresh see deliveries added since.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            taxRatesProvider.overrideWithValue(std::make_shared<TaxRates>(15, TaxRates::CategoryRates{})),
            freightWindowPurchasesFutureProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<QList<Purchase>> { co_return QList<Purchase>(deliveries); })});
        root.resize(480, 900);
        root.show();
    }
};

TEST_F(FreightPage, TheHeadlineSaysHowManyDeliveriesToldTheirFreight)
{
    deliveries = {delivered("d1", "Bakers", 3, 200, 10), delivered("d2", "Dairy", 40, 100, 5),
                  delivered("d3", "Dairy", 5, 100, std::nullopt)};
    open();
    FreightScreen screen(*container, {}, &root);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return !screen.headline()->text().isEmpty(); }));
    // Freight of 15 over goods of 300. The goods of d3 stay out because it did not state its
    // freight; with them it would be 15 over 400, or 3.75%.
    EXPECT_EQ(screen.headline()->text(), "5.0% of what you buy");
    EXPECT_TRUE(screen.coverage()->isVisible());
    EXPECT_EQ(screen.coverage()->text(), "From 2 of 3 deliveries -- the rest did not say what freight cost.");
    EXPECT_EQ(screen.trend()->text(), "Last 30 days 5.0%, the 30 before 5.0%.");
    EXPECT_FALSE(screen.nothingYet()->isVisible());
    EXPECT_NE(screen.dockets()->row("freight-docket-d1"), nullptr);
    EXPECT_NE(screen.suppliers()->row("freight-supplier-Bakers"), nullptr);
}

TEST_F(FreightPage, FreightOnlyDocketsAloneShowNothingYet)
{
    deliveries = {delivered("d1", "Bakers", 3, 0, 10)};
    open();
    FreightScreen screen(*container, {}, &root);
    screen.show();
    // A hidden headline could not tell that the read has ended, so the wait is on the provider's
    // value.
    ASSERT_TRUE(test::waitUntil([&] { return container->read(freightWindowPurchasesFutureProvider).hasValue(); }));
    EXPECT_TRUE(screen.nothingYet()->isVisible());
    EXPECT_FALSE(screen.headline()->isVisible());

    // Pulling the list down reads the deliveries again.
    deliveries.append(delivered("d2", "Dairy", 40, 100, 5));
    screen.refresh();
    ASSERT_TRUE(test::waitUntil([&] { return screen.headline()->isVisible(); }));
    EXPECT_FALSE(screen.nothingYet()->isVisible());
}

}  // namespace
}  // namespace brelvo
