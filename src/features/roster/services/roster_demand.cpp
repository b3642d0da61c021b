/*
 * Turns a reporting query over the 28 days up to today into a demand curve for the current site.
 * The coroutine takes the site and the date from the container, then awaits the client and the
 * query; a failure in either becomes a log entry and an empty answer, so callers get none instead
 * of an exception.
 */
#include "features/roster/services/roster_demand.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "core/clients/dsql_http_client.h"
#include "core/session/current_session.h"
#include "utils/error_logger.h"
#include "utils/logging_providers.h"

namespace brelvo {

QCoro::Task<std::optional<DemandCurve>> rosterDemandCurve(ProviderContainer& container)
{
    const std::optional<QString> siteId = container.read(currentSiteIdProvider);
    if (!siteId)
        co_return std::nullopt;
    const QDate to = container.read(clockProvider).now().date();
    // On 29 March the window starts on 1 March.
    const QDate from = to.addDays(-28);
    const QStringList sites{*siteId};
    try {
        const std::shared_ptr<DsqlHttpClient> client = co_await settledValue(container, dsqlClientProvider);
        const DsqlResult result = co_await client->reportingQuery(rosterDemandSql(from, to), sites);
        co_return demandCurveFromRows(result.rows);
    } catch (...) {
        container.read(debugLoggerProvider)
            .log(QStringLiteral("Roster"), QStringLiteral("demand curve unavailable"),
                 QJsonObject{{"error", ErrorLogger::errorText(std::current_exception())}});
    }
    co_return std::nullopt;
}

const FutureProvider<std::optional<DemandCurve>> rosterDemandCurveProvider{
    [](Ref& ref) -> QCoro::Task<std::optional<DemandCurve>> {
        // The coroutine only reads the site, which sets up no dependency; this watch is what runs
        // the query again when the site changes.
        ref.watch(currentSiteIdProvider);
        return rosterDemandCurve(ref.container());
    }};

}  // namespace brelvo
