/*
 * Checks the ledger gap, meaning products sold without their stock being posted, and the tally of
 * stock changes per staff member. The fixture starts a reporting fake at a set Auckland time,
 * builds a sales table and view in PostgreSQL, then points a provider container at the fake
 * session and at site s1, so ledgerGap runs through to a real query. The other tests hand rows or
 * movements straight to the functions that sum them, or use a bare container with no site chosen.
 */
#include "reporting_on_postgres.h"

#include "base/clock_provider.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "features/inventory/services/stock/ledger_gap.h"
#include "features/inventory/services/stock/stock_changes_report.h"
#include "utils/logging_providers.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The reporting fake runs every query on PostgreSQL, over a fixture view that keeps to the
// sites the request may read, as the service does.
class LedgerGapOnPostgres : public testing::Test {
protected:
    void SetUp() override
    {
        reporting.start(QTimeZone("Pacific/Auckland"),
                        QDateTime(QDate(2026, 3, 29), QTime(8, 15), QTimeZone("Pacific/Auckland")));
        // PostgreSQL resolves reporting.authorized_sites() when the view is created, so that
        // function has to exist before this SQL runs. The rows cover a repeated order line, an old
        // sale, a posted sale, an empty product id and another site.
        pg.exec(R"(
            CREATE TABLE sale_line (site_id text, product_id text, product_name text, order_id text,
                                    sold_at timestamptz, stock_posted boolean);
            CREATE VIEW v_sales_vs_ledger AS
                SELECT product_id, product_name, order_id, sold_at FROM sale_line
                WHERE NOT stock_posted
                  AND site_id = ANY (reporting.authorized_sites());
            INSERT INTO sale_line VALUES
                ('s1', 'p-pie', 'Mince pie', 'o1', '2026-03-20 12:00+13', false),
                ('s1', 'p-pie', 'Mince pie', 'o1', '2026-03-20 12:00+13', false),
                ('s1', 'p-pie', 'Mince pie', 'o2', '2026-03-21 12:00+13', false),
                ('s1', 'p-pie', 'Mince pie', 'o3', '2026-03-01 09:00+13', false),
                ('s1', 'p-slice', 'Caramel slice', 'o2', '2026-03-21 12:00+13', false),
                ('s1', 'p-flat', 'Flat white', 'o4', '2026-03-22 10:00+13', true),
                ('s1', '', 'Open item', 'o5', '2026-03-22 10:00+13', false),
                ('s2', 'p-other', 'Elsewhere', 'o6', '2026-03-22 10:00+13', false);
        )");
        // The deleters do nothing because the session s keeps ownership of the provider and the
        // clock; an ordinary shared_ptr would free objects it did not allocate.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            awsCredentialProviderProvider.overrideWithValue(
                std::shared_ptr<AwsCredentialProvider>(&s.provider, [](auto*) {})),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&s.clock, [](Clock*) {})),
        });
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    }
    void TearDown() override { EXPECT_TRUE(fake.signatureProblems().isEmpty()); }

    // The three references below bind into reporting, so it must be declared before them. The
    // container comes last and is therefore destroyed first, while the objects it points at still
    // exist.
    test::ReportingOnPostgres reporting;
    test::SignedInSession& s = reporting.s;
    test::FakeLambdaService& fake = reporting.fake;
    test::PostgresSchema& pg = reporting.pg;
    std::unique_ptr<ProviderContainer> container;
};

// The pie has two distinct orders, o1 (listed twice) and o2, and the slice has one, so the pie
// leads and the total is 2 + 1 = 3. Order o2 counts once under each product.
TEST_F(LedgerGapOnPostgres, TheViewsGapsOfTheLast28DaysMostSalesFirst)
{
    const std::optional<LedgerGap> gap = test::runTask(ledgerGap(*container));
    ASSERT_TRUE(gap);
    // o3 is older than 28 days; the empty id adds nothing; s2 is not this shop's.
    EXPECT_EQ(gap->productIds, (QStringList{"p-pie", "p-slice"}));
    EXPECT_EQ(gap->sales, 3);
    ASSERT_EQ(fake.queries().size(), 1);
    // The clock stands at 29 March in Auckland and 28 days back is 1 March. PostgreSQL reads the
    // date as midnight in the session's time zone; o3, at 09:00+13, is 20:00 on 28 February in
    // UTC.
    EXPECT_EQ(fake.queries().front(),
              "SELECT product_id, product_name, COUNT(DISTINCT order_id) AS sales FROM v_sales_vs_ledger WHERE sold_at "
              ">= DATE '2026-03-01' GROUP BY 1, 2 ORDER BY 3 DESC");
}

TEST_F(LedgerGapOnPostgres, ARefusalOrNoSiteGivesNone)
{
    // Without the view the query fails inside the database, and the caller gets no gap while the
    // reason goes to the debug log.
    pg.exec("DROP VIEW v_sales_vs_ledger");
    EXPECT_EQ(test::runTask(ledgerGap(*container)), std::nullopt);
    const QList<DebugLogEntry> logs = container->read(debugLoggerProvider).logs();
    ASSERT_FALSE(logs.isEmpty());
    EXPECT_EQ(logs.front().tag, "Inventory");
    EXPECT_EQ(logs.front().message, "ledger audit unavailable");
    EXPECT_TRUE(logs.front().data->value("error").toString().contains("v_sales_vs_ledger"))
        << logs.front().data->value("error").toString().toStdString();
    container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    EXPECT_EQ(test::runTask(ledgerGap(*container)), std::nullopt);
    // The count still stands at the one failed query, so a missing site ends the task before a
    // query is sent.
    EXPECT_EQ(fake.queries().size(), 1);
}

// Sales may arrive as a number or as text: 3 and "3" add up to 6, while "2.0" is not a whole
// number and adds nothing, though product c stays listed. Rows with an empty or absent id lose
// both their product and their 9 sales.
TEST(LedgerGapRows, SkipsRowsWithoutAProductAndCountsOnlyWholeSales)
{
    const LedgerGap gap = ledgerGapFromRows({QJsonObject{{"product_id", "a"}, {"sales", 3}},
                                             QJsonObject{{"product_id", "b"}, {"sales", "3"}},
                                             QJsonObject{{"product_id", "c"}, {"sales", "2.0"}},
                                             QJsonObject{{"product_id", ""}, {"sales", 9}},
                                             QJsonObject{{"sales", 9}}});
    EXPECT_EQ(gap.productIds, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(gap.sales, 6);
    EXPECT_TRUE(ledgerGapFromRows({}).isEmpty());
}

// The value of a movement is qty times cost, so the signs given here carry into the tallies.
StockMovement moved(StockMovementType type, double qty, double cost, std::optional<QString> user,
                    std::optional<QString> reason = std::nullopt)
{
    StockMovement movement;
    movement.type = type;
    movement.qtyBase = qty;
    movement.unitCost = cost;
    movement.userId = std::move(user);
    movement.reason = std::move(reason);
    return movement;
}

// Rows are ordered by the size of the net value, whatever its sign. Sold and received movements
// are left out: ana's sale of 40 at 2 would otherwise put her first. An unknown reason still
// counts under its type, so ben has an adjusted tally of -12 but no reason entry for it.
TEST(StockChangesReport, TalliesEachStaffMemberByTypeAndReason)
{
    const QList<StaffStockChanges> rows = StockChangesReportService::summarise({
        moved(StockMovementType::wasted, -2, 1.5, "ana", "expired"),
        moved(StockMovementType::counted, 1, 1.5, "ana"),
        moved(StockMovementType::sold, -40, 2, "ana"),
        moved(StockMovementType::received, 100, 2, "ben"),
        moved(StockMovementType::wasted, -1, 4, "ben", "STAFF_MEAL"),
        moved(StockMovementType::adjusted, -3, 4, "ben", "no such reason"),
        moved(StockMovementType::adjusted, 10, 1, std::nullopt, "found"),
    });
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].user, "ben");   // |-4 - 12| = 16
    EXPECT_EQ(rows[0].wasted, (StockChangeTally{1, -4}));
    EXPECT_EQ(rows[0].adjusted, (StockChangeTally{1, -12}));
    EXPECT_EQ(rows[0].reasons, (QList<StockReasonTally>{{1, MovementReason::staffMeal, -4}}));
    EXPECT_EQ(rows[1].user, std::nullopt);   // 10
    EXPECT_EQ(rows[2].user, "ana");          // |-3 + 1.5| = 1.5
    EXPECT_EQ(rows[2].wasted, (StockChangeTally{1, -3}));
    EXPECT_EQ(rows[2].counted, (StockChangeTally{1, 1.5}));
    EXPECT_EQ(rows[2].adjusted, (StockChangeTally{0, 0}));
    EXPECT_EQ(rows[2].reasons, (QList<StockReasonTally>{{1, MovementReason::expired, -3}}));
}

TEST(StockChangesReport, NoSiteGivesAnEmptyReportAndNoGap)
{
    ProviderContainer container;
    EXPECT_TRUE(test::runTask(container.read(stockChangesReportServiceProvider).fetch(container)).isEmpty());
    EXPECT_EQ(test::runTask(ledgerGap(container)), std::nullopt);
}

}  // namespace
}  // namespace brelvo
