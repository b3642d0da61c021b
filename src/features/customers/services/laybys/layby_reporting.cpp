/*
 * Adds up what is owed on the active laybys and decides whether a layby matches the list's search
 * text. The summary provider runs the service's fetch, which totals the laybys as they are read
 * and stores nothing.
 */
#include "features/customers/services/laybys/layby_reporting.h"

#include "features/customers/data/laybys_remote_repository.h"
#include "utils/fuzzy_search.h"

#include <QStringList>

namespace brelvo {

QCoro::Task<LaybySummary> LaybyReportingService::fetchActiveSummary()
{
    LaybysRemoteRepository& laybys = m_container.read(laybysRemoteRepositoryProvider);
    const QList<Layby> active = co_await laybys.fetchActiveLaybys();
    LaybySummary summary{.activeCount = static_cast<int>(active.size())};
    for (const Layby& layby : active)
        summary.outstandingTotal += layby.amountRemaining();
    co_return summary;
}

bool laybyMatchesQuery(const Layby& layby, const QString& query)
{
    const QString phone = normalizeForSearch(layby.customerPhone.value_or(QString()));
    const QString reference = normalizeForSearch(layby.reference());
    const QString email = layby.customerEmail.value_or(QString());
    // Phone and reference are compared in normalized form, so spacing and punctuation don't
    // matter. They also join the word list whole, whereas name and e-mail are split into words.
    const QStringList fields{layby.customerName, phone, email, reference};
    QStringList words = searchWords(layby.customerName) + searchWords(email);
    words << phone << reference;
    return fuzzyMatch(query, fields, words).has_value();
}

const Provider<LaybyReportingService> laybyReportingServiceProvider{
    [](Ref& ref) { return std::make_unique<LaybyReportingService>(ref.container()); }};

const FutureProvider<LaybySummary> laybyOutstandingSummaryProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<LaybySummary> {
        // Watched though its value is unused here: the service only reads the repository, so this
        // line is what ties the summary to it.
        ref.watch(laybysRemoteRepositoryProvider);
        LaybyReportingService& reporting = ref.read(laybyReportingServiceProvider);
        QCoro::Task<LaybySummary> reading = reporting.fetchActiveSummary();
        co_return co_await std::move(reading);
    }};

}  // namespace brelvo
