#pragma once

#include "core/cloud_table.h"
#include "core/di/provider.h"
#include "features/auth/model/app_user.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

// Reads of the signed-in user's records in the data table.
class UsersRepository {
public:
    // `tableName` is asked at each lookup.
    UsersRepository(DecimalDocumentClient& documents, std::function<QString()> tableName);
    virtual ~UsersRepository();

    // The user with their newest e-mail and phone identities, or none when the user item is
    // missing or the table does not exist. Other failures reach the caller.
    virtual QCoro::Task<std::optional<AppUser>> getUserById(QString userId) const;

private:
    DecimalDocumentClient& m_documents;
    std::function<QString()> m_tableName;
};

inline const Provider<UsersRepository> usersRepositoryProvider{AutoDispose, [](Ref& ref) {
    return std::make_unique<UsersRepository>(ref.watch(documentClientProvider), dataTableName(ref));
}};

}  // namespace brelvo
