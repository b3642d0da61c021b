#pragma once

// The table's items of one user, as both readers of users fetch them, and the identity item
// this program writes.

#include "features/auth/model/app_user.h"
#include "utils/decimal_document_client.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

struct UserRecords {
    std::optional<QJsonObject> userItem;
    QList<QJsonObject> emailItems;   // as the index returned them
    QList<QJsonObject> phoneItems;
};

QString userKey(const QString& userId);
QString emailKey(const QString& normalisedAddress);

// "pk = :pk AND sk = :sk" on the user item.
DocumentQuery userItemQuery(const QString& table, const QString& userId);
// The user's identities of one kind ("EMAIL", "PHONE") through "GSI1".
DocumentQuery identitiesQuery(const QString& table, const QString& kind, const QString& userId);
// "pk = :pk" on the table itself.
DocumentQuery keyQuery(const QString& table, const QString& key, bool consistent = false);

// The user item and both kinds of identity, the three queries sent together.
QCoro::Task<UserRecords> readUserRecords(DecimalDocumentClient& documents, QString table, QString userId);

// Which identity of a kind a user is read with: the newest by "created", or the first the
// index returned.
enum class IdentityPick { newest, first };
// The user of the records, none without a user item.
std::optional<AppUser> userFrom(const UserRecords& records, IdentityPick pick);

// The user an identity item points to: its "sk" with the first "USER#" taken out, or none
// without one.
std::optional<QString> identityOwner(const QJsonObject& identityItem);

// A verified e-mail identity item, written `created` (local time, no offset).
QJsonObject emailIdentityItem(const QString& normalisedAddress, const QString& userId, const QString& created);

}  // namespace brelvo
