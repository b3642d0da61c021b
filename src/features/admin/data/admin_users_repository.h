#pragma once

// The operator's directory of every user: read straight from the cloud table, joined with each
// user's sign-in identities, and the operator's changes to one user. Nothing is kept on the
// device and nothing goes through the change queue.

#include "base/clock.h"
#include "base/clock_provider.h"
#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/auth_api_client.h"
#include "core/session/auth_providers.h"
#include "features/admin/model/admin_user_summary.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace brelvo {

class AwsCredentialProvider;

class AdminUsersRepository {
public:
    static constexpr int kDefaultPageCap = 40;

    // `credentials` holds the operator's session; none: every password change is "Not signed in".
    AdminUsersRepository(DecimalDocumentClient documents, std::function<QString()> tableName, AuthApiClient& api,
                         AwsCredentialProvider* credentials, const Clock& clock = Clock::system(),
                         int pageCap = kDefaultPageCap);

    // Every listed user, newest first; `truncated` when an index held more than the page cap.
    QCoro::Task<AdminUserDirectory> fetchAllUsers() const;
    static QList<AdminUserSummary> joinUserRecords(const QList<QJsonObject>& users, const QList<QJsonObject>& emails,
                                                   const QList<QJsonObject>& phones);

    // The address as stored (trimmed, lower case). Throws std::invalid_argument for an empty
    // user id, AppException "Enter a valid email address", and addEmail's failures.
    QCoro::Task<QString> changeUserEmail(QString userId, QString newEmail) const;
    static bool isValidEmail(const QString& text);
    // The user item and its identities in one transaction; the number of items deleted.
    QCoro::Task<int> deleteUser(QString userId) const;
    QCoro::Task<void> setUserPassword(QString userId, QString newPassword) const;
    static QList<UserSite> sitesOrphanedByDeleting(const QList<AdminUserSummary>& users, const QString& userId);

private:
    struct IndexRead {
        QList<QJsonObject> items;
        bool truncated = false;
    };
    QCoro::Task<IndexRead> queryAllPages(QString value, bool ascending) const;
    QCoro::Task<QList<QJsonObject>> lookupRecordsFor(QString kind, QString userId) const;

    mutable DecimalDocumentClient m_documents;
    std::function<QString()> m_tableName;
    AuthApiClient& m_api;
    AwsCredentialProvider* m_credentials;
    const Clock& m_clock;
    int m_pageCap;
};

inline const Provider<AdminUsersRepository> adminUsersRepositoryProvider{[](Ref& ref) {
    return std::make_unique<AdminUsersRepository>(ref.read(documentClientProvider), dataTableName(ref),
                                                  ref.read(authApiClientProvider), boundCredentialProvider(ref),
                                                  ref.read(clockProvider));
}};

QCoro::Task<AdminUserDirectory> adminAllUsers(Ref& ref);
// Dropped when no page watches it, so each visit reads the directory afresh.
inline const FutureProvider<AdminUserDirectory> adminAllUsersProvider{AutoDispose, &adminAllUsers};

}  // namespace brelvo
