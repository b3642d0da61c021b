#pragma once

#include "base/clock.h"
#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "base/di/provider.h"
#include "features/auth/model/app_user.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

// The signed-in user's records in the data table: profile reads and writes, and the
// replacement of the user's e-mail identity.
class UsersRepository {
public:
    // `tableName` is asked at each call; `clock` stamps the identities written.
    UsersRepository(DecimalDocumentClient& documents, std::function<QString()> tableName,
                    const Clock& clock = Clock::system());
    virtual ~UsersRepository();

    // The user with their newest e-mail and phone identities, or none when the user item is
    // missing or the table does not exist. Other failures reach the caller.
    virtual QCoro::Task<std::optional<AppUser>> getUserById(QString userId) const;
    // The password hash, only to tell whether the user has a password; never shown or logged.
    QCoro::Task<std::optional<QString>> getPasswordHash(QString userId) const;
    // Sets the non-empty names, country and sites; the item's other attributes stay.
    QCoro::Task<void> updateUser(AppUser user) const;
    // Makes the address the user's only e-mail identity. Throws UserNotFoundException, or
    // EmailInUseException when another user owns the address, also when that user's identity
    // landed while ours was being written; ours is then taken back and the old ones stay.
    QCoro::Task<void> addEmail(QString userId, QString address) const;

private:
    QCoro::Task<std::optional<QString>> findUserId(QString normalisedAddress) const;

    DecimalDocumentClient& m_documents;
    std::function<QString()> m_tableName;
    const Clock& m_clock;
};

inline const Provider<UsersRepository> usersRepositoryProvider{AutoDispose, [](Ref& ref) {
    return std::make_unique<UsersRepository>(ref.watch(documentClientProvider), dataTableName(ref), ref.read(clockProvider));
}};

}  // namespace brelvo
