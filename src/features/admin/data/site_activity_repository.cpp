/*
 * Finds when a site last took money by asking the ledger index once per domain and keeping the
 * latest time. fetchLastActivity starts the domain queries together through latestInDomain, which
 * reads a single sort key and has parseGsi2Timestamp turn it into a time. A failed query becomes a
 * value beside its domain, so that it does not hide what the other domains found.
 */
#include "features/admin/data/site_activity_repository.h"

#include "utils/error_logger.h"
#include "features/admin/model/admin_log.h"

#include <QTimeZone>

#include <vector>

namespace brelvo {

namespace {

// A domain's answer, or that its query failed.
struct DomainAnswer {
    SiteLastActivity activity;
    std::optional<QString> failure;
};

}  // namespace

const QStringList& SiteActivityRepository::domains()
{
    static const QStringList names{"ACCOUNT", "CASH", "CARD", "VOUCHER", "LAYBY"};
    return names;
}

SiteActivityRepository::SiteActivityRepository(DecimalDocumentClient documents, std::function<QString()> tableName)
    : m_documents(std::move(documents)), m_tableName(std::move(tableName))
{
}

// "CASH#20240305143000#x" splits at '#', and its second piece gives 2024-03-05 14:30:00 UTC. A key
// with fewer pieces, a shorter stamp or an impossible date gives none.
std::optional<QDateTime> SiteActivityRepository::parseGsi2Timestamp(const std::optional<QString>& sortKey)
{
    if (!sortKey)
        return std::nullopt;
    const QStringList pieces = sortKey->split(QLatin1Char('#'));
    if (pieces.size() < 2 || pieces.at(1).size() < 14)
        return std::nullopt;
    const QString digits = pieces.at(1).left(14);
    bool whole = false;
    // Fourteen digits fit in 64 bits, so one conversion tests the whole stamp before it is cut
    // into parts.
    digits.toLongLong(&whole);
    if (!whole)
        return std::nullopt;
    const auto part = [&](int from, int length) { return digits.mid(from, length).toInt(); };
    const QDate day(part(0, 4), part(4, 2), part(6, 2));
    const QTime time(part(8, 2), part(10, 2), part(12, 2));
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(day, time, QTimeZone::utc());
}

QCoro::Task<SiteLastActivity> SiteActivityRepository::latestInDomain(QString siteId, QString domain) const
{
    // The fixed-width stamp makes text order time order within a domain, so a descending scan with
    // a limit of 1 reads the newest entry. The '#' closing the prefix keeps a domain from matching
    // a longer name that starts with it.
    DocumentQuery query{
        .expressionAttributeValues = {{":gsi2_pk", QStringLiteral("SITE#") + siteId + QStringLiteral("#TX")},
                                      {":prefix", domain + QLatin1Char('#')}},
        .keyConditionExpression = QStringLiteral("gsi2_pk = :gsi2_pk AND begins_with(gsi2_sk, :prefix)"),
        .tableName = m_tableName(),
        .indexName = QStringLiteral("GSI2"),
        .limit = 1,
        .projectionExpression = QStringLiteral("gsi2_sk"),
        .scanIndexForward = false};
    const DocumentQueryPage page = co_await m_documents.query(std::move(query), m_tasks.token());
    if (page.items.isEmpty())
        co_return kNoSiteActivity;
    const QJsonValue key = page.items.first().value("gsi2_sk");
    const std::optional<QDateTime> time =
        parseGsi2Timestamp(key.isString() ? std::optional<QString>(key.toString()) : std::nullopt);
    // An unreadable newest key counts as no activity; older entries are not tried.
    if (!time)
        co_return kNoSiteActivity;
    co_return SiteLastActivity{time, domain};
}

QCoro::Task<SiteLastActivity> SiteActivityRepository::fetchLastActivity(QString siteId) const
{
    if (siteId.isEmpty())
        co_return kNoSiteActivity;
    // The coroutine uses the closure's captures after it suspends, so this lambda must outlive the
    // tasks in `running`.
    const auto guarded = [this, siteId](QString domain) -> QCoro::Task<DomainAnswer> {
        try {
            const SiteLastActivity found = co_await latestInDomain(siteId, domain);
            co_return DomainAnswer{found, std::nullopt};
        } catch (...) {
            const QString text = ErrorLogger::errorText(std::current_exception());
            qCWarning(lcAdmin).noquote() << QStringLiteral("WARNING: site activity query failed for ") + domain
                                                + QStringLiteral(": ") + text;
            co_return DomainAnswer{kNoSiteActivity, text};
        }
    };
    // A QCoro task starts when it is called, so the queries overlap; the loop below merely
    // collects them.
    std::vector<QCoro::Task<DomainAnswer>> running;
    for (const QString& domain : domains())
        running.push_back(guarded(domain));
    SiteLastActivity kept;
    std::optional<QString> firstFailure;
    int failures = 0;
    for (QCoro::Task<DomainAnswer>& task : running) {
        const DomainAnswer answer = co_await std::move(task);
        if (answer.failure) {
            ++failures;
            if (!firstFailure)
                firstFailure = answer.failure;
            continue;
        }
        // The strict comparison, with answers taken in domains() order, leaves an equal time with
        // the earlier domain.
        if (answer.activity.time && (!kept.time || *answer.activity.time > *kept.time))
            kept = answer.activity;
    }
    if (failures == domains().size())
        throw SiteActivityUnavailableException(*firstFailure);
    co_return kept;
}

QCoro::Task<SiteLastActivity> siteLastActivity(Ref& ref, const QString& siteId)
{
    const SiteActivityRepository& repository = ref.read(siteActivityRepositoryProvider);
    co_return co_await repository.fetchLastActivity(siteId);
}

}  // namespace brelvo
