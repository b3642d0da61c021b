#pragma once

#include "base/clock.h"
#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "base/di/provider.h"
#include "base/random_source.h"
#include "features/auth/model/app_user.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace brelvo {

// Users found by their e-mail address or phone number, and the operator's writes of users: a
// new verified user and a site added to a user.
class UserLookupService {
public:
    UserLookupService(DecimalDocumentClient& documents, std::function<QString()> tableName,
                      const Clock& clock = Clock::system(), RandomSource& random = RandomSource::secure());

    // (is an e-mail address, the normalised value): an address trimmed and lower-cased, a
    // number trimmed with its first "+" taken out.
    static std::pair<bool, QString> normalizeIdentifier(const QString& text);

    QCoro::Task<std::optional<QString>> findUserIdByEmailOrPhone(QString identifier) const;
    QCoro::Task<std::optional<AppUser>> findUserByEmailOrPhone(QString identifier) const;
    // The first e-mail and phone identities as the index gives them.
    QCoro::Task<std::optional<AppUser>> fetchUserById(QString userId) const;
    // The user item and the verified e-mail identity in one transaction, neither when either
    // exists. Throws std::invalid_argument for an identifier that is not an address.
    QCoro::Task<AppUser> createVerifiedUser(QString email, QString firstName, QString lastName,
                                            std::optional<QString> phone = std::nullopt) const;
    // Adds the site entry once; the item's other attributes (the password hash) stay. Throws
    // UserNotFoundException.
    QCoro::Task<void> addSiteToUser(QString userId, QString siteId, QString siteName, QString accountId) const;
    // The update addSiteToUser writes (document form, conditional on the "sites" read), for a
    // caller that writes it inside a transaction; none when the user lists the site already.
    // Throws UserNotFoundException.
    QCoro::Task<std::optional<QJsonObject>> siteLinkUpdate(QString userId, QString siteId, QString siteName,
                                                           QString accountId) const;

    static constexpr int siteWriteAttempts = 3;

private:
    DecimalDocumentClient& m_documents;
    std::function<QString()> m_tableName;
    const Clock& m_clock;
    RandomSource& m_random;
};

inline const Provider<UserLookupService> userLookupServiceProvider{[](Ref& ref) {
    return std::make_unique<UserLookupService>(ref.watch(documentClientProvider), dataTableName(ref),
                                               ref.read(clockProvider));
}};

}  // namespace brelvo
