#pragma once

// When a site was last used: the newest entry of its ledger index in five money domains.

#include "base/async/task_scope.h"
#include "base/di/provider.h"
#include "base/di/provider_family.h"
#include "core/clients/cloud_table.h"
#include "exceptions/app_exception.h"
#include "features/admin/model/site_last_activity.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

// Every one of the five domain queries failed: the site's activity is unknown, not absent.
class SiteActivityUnavailableException : public AppException {
public:
    explicit SiteActivityUnavailableException(const QString& firstFailure)
        : AppException(QStringLiteral("Site activity is unavailable: ") + firstFailure)
    {
    }
};

class SiteActivityRepository {
public:
    // In the order an equal time keeps: the earlier domain wins.
    static const QStringList& domains();

    SiteActivityRepository(DecimalDocumentClient documents, std::function<QString()> tableName);

    // The empty answer for an empty id or no entries. A failed query counts as no entry for its
    // domain; throws SiteActivityUnavailableException when all five failed.
    QCoro::Task<SiteLastActivity> fetchLastActivity(QString siteId) const;
    // The UTC time of a "DOMAIN#yyyyMMddHHmmss#..." sort key.
    static std::optional<QDateTime> parseGsi2Timestamp(const std::optional<QString>& sortKey);

private:
    QCoro::Task<SiteLastActivity> latestInDomain(QString siteId, QString domain) const;

    mutable DecimalDocumentClient m_documents;
    std::function<QString()> m_tableName;
    // Last: going first, its token ends the queries still in flight while the client is whole.
    TaskScope m_tasks{[](std::exception_ptr) {}};
};

inline const Provider<SiteActivityRepository> siteActivityRepositoryProvider{[](Ref& ref) {
    return std::make_unique<SiteActivityRepository>(ref.read(documentClientProvider), dataTableName(ref));
}};

QCoro::Task<SiteLastActivity> siteLastActivity(Ref& ref, const QString& siteId);
inline const FutureProviderFamily<SiteLastActivity, QString> siteLastActivityProvider{AutoDispose, &siteLastActivity};

}  // namespace brelvo
