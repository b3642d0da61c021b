#pragma once

// The one reader of site items in the cloud table, and the cache document form of a site.

#include "core/cloud_table.h"
#include "core/di/provider.h"
#include "exceptions/format_exception.h"
#include "features/settings/model/site.h"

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

class SiteRemoteRepository {
public:
    explicit SiteRemoteRepository(DynamoService& table) : m_table(table) {}
    virtual ~SiteRemoteRepository();

    // The site with that key (a consistent read), or none.
    virtual QCoro::Task<std::optional<Site>> fetchSite(QString accountId, QString siteId) const;
    // Every site of the account, by name without regard to case.
    virtual QCoro::Task<QList<Site>> fetchSitesForAccount(QString accountId) const;

    // The item's attributes in the table's typed form, and back.
    static QJsonObject toDdb(const Site& site);
    static Site fromDdb(const QJsonObject& attributes);

    // The cache document: the item as one JSON object of DynamoDB JSON attribute values.
    static QString encodeSiteDoc(const Site& site);
    // Throws SiteFormatException for text that is not such an object.
    static Site decodeSiteDoc(const QString& text);

private:
    DynamoService& m_table;
};

inline const Provider<SiteRemoteRepository> siteRemoteRepositoryProvider{
    [](Ref& ref) { return std::make_unique<SiteRemoteRepository>(ref.watch(dynamoServiceProvider)); }};

}  // namespace brelvo
