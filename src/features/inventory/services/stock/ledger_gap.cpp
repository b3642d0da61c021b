/*
 * Asks the reporting service which products were sold without a ledger entry, and turns its rows
 * into a LedgerGap. ledgerGap runs the steps in order: site, start date, client, query, rows. No
 * value means the answer is not known, while an empty gap means the query ran and listed no
 * product. watchedLedgerGap ties the result to the current site.
 */
#include "features/inventory/services/stock/ledger_gap.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "core/clients/dsql_http_client.h"
#include "core/session/current_session.h"
#include "features/food_safety/model/day_key.h"
#include "utils/error_logger.h"
#include "utils/logging_providers.h"

#include <QLocale>

namespace brelvo {

QString ledgerGapSql(const QDateTime& since)
{
    // The numbers in GROUP BY and ORDER BY are column positions, so reordering the selected
    // columns changes the query. ledgerGapFromRows reads the columns by the names product_id and
    // sales and keeps the row order.
    return QStringLiteral("SELECT product_id, product_name, COUNT(DISTINCT order_id) AS sales FROM v_sales_vs_ledger "
                          "WHERE sold_at >= DATE '") +
           dayKey(since) + QStringLiteral("' GROUP BY 1, 2 ORDER BY 3 DESC");
}

LedgerGap ledgerGapFromRows(const QList<QJsonObject>& rows)
{
    // Ids and counts may arrive as JSON strings or numbers; both become text here, and anything
    // else becomes empty.
    const auto asText = [](const QJsonValue& value) {
        if (value.isString())
            return value.toString();
        if (value.isDouble())
            return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        return QString();
    };
    LedgerGap gap;
    for (const QJsonObject& row : rows) {
        const QString productId = asText(row.value(QStringLiteral("product_id")));
        if (productId.isEmpty())
            continue;
        gap.productIds.push_back(productId);
        bool whole = false;
        const int sales = asText(row.value(QStringLiteral("sales"))).toInt(&whole);
        // Counts of "3" and 2 add up to 5. A count that is not a whole number adds nothing, but
        // its product stays listed.
        if (whole)
            gap.sales += sales;
    }
    return gap;
}

QCoro::Task<std::optional<LedgerGap>> ledgerGap(ProviderContainer& container)
{
    const std::optional<QString> siteId = container.read(currentSiteIdProvider);
    if (!siteId)
        co_return std::nullopt;
    const QStringList sites{*siteId};
    // 28 days of 86,400 seconds each.
    const QDateTime since = container.read(clockProvider).now().addSecs(-2419200);
    try {
        const std::shared_ptr<DsqlHttpClient> client = co_await settledValue(container, dsqlClientProvider);
        // The SQL names no site; the site goes to the client beside it.
        const DsqlResult result = co_await client->reportingQuery(ledgerGapSql(since), sites);
        co_return ledgerGapFromRows(result.rows);
    } catch (...) {
        container.read(debugLoggerProvider)
            .log(QStringLiteral("Inventory"), QStringLiteral("ledger audit unavailable"),
                 QJsonObject{{"error", ErrorLogger::errorText(std::current_exception())}});
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<LedgerGap>> watchedLedgerGap(Ref& ref)
{
    // ledgerGap only reads the site, which sets up no dependency. This watch is what makes the
    // provider run again when the site changes.
    ref.watch(currentSiteIdProvider);
    return ledgerGap(ref.container());
}

}  // namespace brelvo
