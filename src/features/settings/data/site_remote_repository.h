#pragma once

// The one reader and writer of site items in the cloud table, and the cache document form of a
// site.

#include "core/clients/cloud_table.h"
#include "base/di/provider.h"
#include "base/di/provider_family.h"
#include "exceptions/app_exception.h"
#include "exceptions/format_exception.h"
#include "features/settings/model/site.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

// A stored site that cannot be read (a cash denomination that is not a number, or a cache
// document that is not DynamoDB JSON).
class SiteFormatException : public FormatException {
public:
    using FormatException::FormatException;
};

// Another writer stored the site first: the version read is no longer the stored one.
class SiteChangedException : public AppException {
public:
    SiteChangedException()
        : AppException(QStringLiteral(
            "The shop settings were changed on another device at the same time. Try again."))
    {
    }
};

class SiteNotFoundException : public AppException {
public:
    explicit SiteNotFoundException(QString siteId)
        : AppException(QStringLiteral("Site not found: ") + siteId), m_siteId(std::move(siteId))
    {
    }
    const QString& siteId() const { return m_siteId; }

private:
    QString m_siteId;
};

// Options of the listing of all sites; accepted, and the listing is the same whatever they say.
struct AllSitesQuery {
    bool ascending = false;
    std::optional<QDateTime> createdAfter;
    std::optional<QDateTime> createdBefore;
    std::optional<qint64> limit;

    bool operator==(const AllSitesQuery&) const = default;
};
inline size_t qHash(const AllSitesQuery& query, size_t seed = 0)
{
    return qHashMulti(seed, query.ascending, query.limit.value_or(-1));
}

// A site by id, through its account when one is given.
struct SiteLookup {
    QString siteId;
    QString accountId;   // empty: look through every account's sites

    bool operator==(const SiteLookup&) const = default;
};
inline size_t qHash(const SiteLookup& lookup, size_t seed = 0)
{
    return qHashMulti(seed, lookup.siteId, lookup.accountId);
}

class SiteRemoteRepository {
public:
    explicit SiteRemoteRepository(DynamoService& table) : m_table(table) {}
    virtual ~SiteRemoteRepository();

    // The site with that key (a consistent read), or none.
    virtual QCoro::Task<std::optional<Site>> fetchSite(QString accountId, QString siteId) const;
    // Every site of the account, by name without regard to case.
    virtual QCoro::Task<QList<Site>> fetchSitesForAccount(QString accountId) const;
    // Every site of every account, newest creation date first, every page of the index read.
    virtual QCoro::Task<QList<Site>> fetchAllSites(AllSitesQuery options = {}) const;
    // Writes the site whole with `ver` raised by one, on the condition that the stored version
    // is still the one it was read with; the saved site. Throws SiteChangedException.
    virtual QCoro::Task<Site> upsertSite(Site site) const;
    // The same versioned write and `alongside` in one transaction: both land or neither does.
    // Throws SiteChangedException when the version no longer holds; a refused `alongside` is
    // the table's own failure.
    virtual QCoro::Task<Site> upsertSiteWith(Site site, TransactPut alongside) const;

    // The item's attributes in the table's typed form, and back. The record's own attributes
    // are written from it alone; other attributes of `storedItem` go back as they were read.
    static QJsonObject toDdb(const Site& site);
    // Throws SiteFormatException for a cash denomination that is not a number.
    static Site fromDdb(const QJsonObject& attributes);

    // The cache document: the item as one JSON object of DynamoDB JSON attribute values.
    static QString encodeSiteDoc(const Site& site);
    // Throws SiteFormatException for text that is not such an object.
    static Site decodeSiteDoc(const QString& text);

    // The N text of a whole number, and of a real (shortest exact form, ".0" on whole values).
    static QString wholeNumberText(qint64 number);
    static QString realNumberText(double number);

private:
    DynamoService& m_table;
};

inline const Provider<SiteRemoteRepository> siteRemoteRepositoryProvider{
    [](Ref& ref) { return std::make_unique<SiteRemoteRepository>(ref.watch(dynamoServiceProvider)); }};

QCoro::Task<Site> siteById(Ref& ref, const SiteLookup& lookup);
QCoro::Task<QList<Site>> allSites(Ref& ref, const AllSitesQuery& options);

// One site; "Site not found: " and the id when no site has it.
inline const FutureProviderFamily<Site, SiteLookup> siteByIdFutureProvider{AutoDispose, &siteById};
inline const FutureProviderFamily<QList<Site>, AllSitesQuery> allSitesFutureProvider{AutoDispose, &allSites};

}  // namespace brelvo
