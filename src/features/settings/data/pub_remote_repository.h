#pragma once

// The storefront profile item: pk "SITE#" + site, sk "PUB", in the shared data table.

#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "features/settings/model/pub_profile.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

// The profile is written only for a chosen site.
class NoCurrentSiteForPubException : public AppException {
public:
    NoCurrentSiteForPubException() : AppException(QStringLiteral("No current site")) {}
};

class PubRemoteRepository {
public:
    // `siteId` is the current site's when built; `tableName` is asked at each call. Copied by the
    // operations that span several calls.
    PubRemoteRepository(DecimalDocumentClient documents, std::function<QString()> tableName,
                        std::optional<QString> siteId)
        : m_documents(documents), m_tableName(std::move(tableName)), m_siteId(std::move(siteId))
    {
    }

    const std::optional<QString>& siteId() const { return m_siteId; }

    // Read consistently, so a write conditioned on what was read sees the latest change. None
    // without a current site or when there is no item.
    QCoro::Task<std::optional<PubProfile>> fetchPub() const;
    // Puts the whole profile only while the stored item is the one `read` was taken from: the
    // same "updAt", no item when none was read. A later change by another writer fails with
    // the table's conditional-check failure.
    QCoro::Task<void> putPubIfUnchanged(PubProfile profile, std::optional<PubProfile> read) const;

private:
    QJsonObject key() const;

    mutable DecimalDocumentClient m_documents;  // a copy, so an operation outlives a rebuilt provider
    std::function<QString()> m_tableName;
    std::optional<QString> m_siteId;
};

inline const Provider<PubRemoteRepository> pubRemoteRepositoryProvider{[](Ref& ref) {
    return std::make_unique<PubRemoteRepository>(ref.watch(documentClientProvider), dataTableName(ref),
                                                 ref.watch(currentSiteIdProvider));
}};

}  // namespace brelvo
