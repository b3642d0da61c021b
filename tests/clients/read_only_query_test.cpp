/*
 * Hands SQL text to readOnlyQueryProblem and checks that it returns either nothing, for a query
 * that may be sent, or a refusal naming the cause. A table holds the queries that pass, followed
 * by those refused. Two plain tests add what the table can't hold: text with a NUL inside, and the
 * SQL that the report builders produce. No database is involved, since the function judges the
 * text alone.
 */
#include "core/clients/read_only_query.h"
#include "features/inventory/services/stock/ledger_gap.h"
#include "features/roster/model/demand_curve.h"
#include "features/settings/services/revenue_series.h"
#include "features/settings/services/sales_summary.h"

#include <QDate>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

struct QueryCase {
    const char* sql;
    const char* problem;  // nullptr: sent as it is; else a part of the refusal
};

// Holds no state. The table's runs are named Cases/ReadOnlyQuery, which keeps them apart from the
// plain ReadOnlyQuery tests below.
class ReadOnlyQuery : public testing::TestWithParam<QueryCase> {};

TEST_P(ReadOnlyQuery, OnlyOneReadingStatementGoes)
{
    const std::optional<QString> problem = readOnlyQueryProblem(QString::fromUtf8(GetParam().sql));
    if (!GetParam().problem) {
        // The message is evaluated only when the expectation fails, which is when problem holds a
        // value, so the empty optional is never dereferenced.
        EXPECT_FALSE(problem) << problem->toStdString();
        return;
    }
    // Has to be an ASSERT: the lines below dereference problem.
    ASSERT_TRUE(problem) << GetParam().sql;
    EXPECT_TRUE(problem->startsWith("Reporting query refused: ")) << problem->toStdString();
    EXPECT_TRUE(problem->contains(QString::fromUtf8(GetParam().problem))) << problem->toStdString();
}

// A semicolon counts only outside quotes, dollar quotes and comments, but there even a closing one
// is refused. In E'\'; DROP TABLE x the backslash escapes the second quote, so the string never
// ends. Keywords match as whole words: updated_at and the quoted "delete" pass. Function names are
// matched in any letter case, after a schema name and also in double quotes. query_to_xml is
// refused by name because the statement it would run sits inside a string.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadOnlyQuery,
    testing::Values(QueryCase{"SELECT product_name, sum(net_amount) FROM v_sale_item GROUP BY 1", nullptr},
                    QueryCase{"with w AS (SELECT 1 AS a) SELECT a FROM w", nullptr},
                    QueryCase{"(SELECT 1) UNION (SELECT 2)", nullptr},
                    QueryCase{"SELECT ';' AS semi, 'it''s; fine', E'a\\'; b', $$x; y$$, $tag$ ; $tag$", nullptr},
                    QueryCase{"SELECT \"weird;name\" FROM v_payment -- trailing; comment", nullptr},
                    QueryCase{"SELECT /* a; /* nested; */ still; */ 1", nullptr},
                    QueryCase{"SELECT 1 AS \"delete\", description, updated_at FROM v_payment", nullptr},
                    QueryCase{"SELECT 1;", "';'"}, QueryCase{"SELECT 1; DELETE FROM v_sale_item", "';'"},
                    QueryCase{"SELECT * FROM v_sale_item) q; SELECT * FROM sale_item --", "';'"},
                    QueryCase{"SELECT 'open", "never closed"}, QueryCase{"SELECT E'\\'; DROP TABLE x", "never closed"},
                    QueryCase{"SELECT $a$ open", "never closed"}, QueryCase{"SELECT 1 /* open", "never closed"},
                    QueryCase{"DELETE FROM v_sale_item", "single SELECT"},
                    QueryCase{"SET ROLE postgres", "single SELECT"}, QueryCase{"  -- only a comment", "single SELECT"},
                    QueryCase{"WITH gone AS (DELETE FROM v_sale_item RETURNING *) SELECT count(*) FROM gone",
                              "'DELETE'"},
                    QueryCase{"SELECT * INTO copy FROM v_sale_item", "'INTO'"},
                    QueryCase{"SELECT * FROM v_payment FOR UPDATE", "'UPDATE'"},
                    QueryCase{"SELECT set_config('brelvo.sites', 'other', false)", "set_config()"},
                    QueryCase{"SELECT pg_catalog.SET_CONFIG ('role', 'postgres', true)", "set_config()"},
                    QueryCase{"SELECT \"set_config\"('role', 'postgres', true)", "set_config()"},
                    QueryCase{"SELECT query_to_xml('DELETE FROM t', true, true, '')", "query_to_xml()"},
                    QueryCase{"SELECT pg_sleep(600)", "pg_sleep()"}, QueryCase{"SELECT nextval('s')", "nextval()"}));

// A const char* in the table would end at the NUL and leave just SELECT 1, which passes.
TEST(ReadOnlyQuery, RefusesANulCharacter)
{
    const std::optional<QString> problem = readOnlyQueryProblem(QStringLiteral("SELECT 1") + QChar(0) + "; DROP");
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->contains("NUL"));
}

// Every report's own SQL passes the rule the client holds the model's to.
TEST(ReadOnlyQuery, TheReportsOwnQueriesPass)
{
    // Fixed dates give the builders the same input on each run; 2 March 2026 is a Monday.
    const SummaryPeriod week{SummaryRange::thisWeek, QDate(2026, 3, 2), QDate(2026, 3, 5)};
    const QStringList queries{summaryTotalsSql(week),
                              summaryPaymentsSql(week),
                              summaryWeekdaysSql(week),
                              summaryHoursSql(week),
                              summaryProductsSql(week),
                              summaryCategoriesSql(week),
                              revenueDaysSql(QDate(2026, 1, 1), QDate(2026, 3, 5)),
                              summarySpanTotalsSql("lastYear", week),
                              ledgerGapSql(QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC)),
                              rosterDemandSql(QDate(2026, 2, 1), QDate(2026, 3, 1))};
    // EXPECT lets the loop go on after a refusal, and the printed SQL tells which query it was.
    for (const QString& sql : queries)
        EXPECT_FALSE(readOnlyQueryProblem(sql)) << sql.toStdString();
}

}  // namespace
}  // namespace brelvo
