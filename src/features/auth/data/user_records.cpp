#include "features/auth/data/user_records.h"

#include <algorithm>

namespace brelvo {

namespace {

std::optional<QJsonObject> picked(QList<QJsonObject> items, IdentityPick pick)
{
    if (items.isEmpty())
        return std::nullopt;
    if (pick == IdentityPick::newest)
        std::stable_sort(items.begin(), items.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value("created").toString() > b.value("created").toString();
        });
    return items.first();
}

}  // namespace

QString userKey(const QString& userId)
{
    return QStringLiteral("USER#") + userId;
}

QString emailKey(const QString& normalisedAddress)
{
    return QStringLiteral("EMAIL#") + normalisedAddress;
}

DocumentQuery userItemQuery(const QString& table, const QString& userId)
{
    const QString key = userKey(userId);
    return DocumentQuery{.expressionAttributeValues = {{":pk", key}, {":sk", key}},
                         .keyConditionExpression = QStringLiteral("pk = :pk AND sk = :sk"),
                         .tableName = table};
}

DocumentQuery identitiesQuery(const QString& table, const QString& kind, const QString& userId)
{
    return DocumentQuery{.expressionAttributeValues = {{":gsi1_pk", kind}, {":gsi1_sk", userKey(userId)}},
                         .keyConditionExpression = QStringLiteral("gsi1_pk = :gsi1_pk AND gsi1_sk = :gsi1_sk"),
                         .tableName = table,
                         .indexName = QStringLiteral("GSI1")};
}

DocumentQuery keyQuery(const QString& table, const QString& key, bool consistent)
{
    DocumentQuery query{.expressionAttributeValues = {{":pk", key}},
                        .keyConditionExpression = QStringLiteral("pk = :pk"),
                        .tableName = table};
    if (consistent)
        query.consistentRead = true;
    return query;
}

QCoro::Task<UserRecords> readUserRecords(DecimalDocumentClient& documents, QString table, QString userId)
{
    // The three reads go out together.
    auto users = documents.query(userItemQuery(table, userId));
    auto emails = documents.query(identitiesQuery(table, QStringLiteral("EMAIL"), userId));
    auto phones = documents.query(identitiesQuery(table, QStringLiteral("PHONE"), userId));
    const DocumentQueryPage userPage = co_await std::move(users);
    const DocumentQueryPage emailPage = co_await std::move(emails);
    const DocumentQueryPage phonePage = co_await std::move(phones);
    UserRecords records{.userItem = std::nullopt, .emailItems = emailPage.items, .phoneItems = phonePage.items};
    if (!userPage.items.isEmpty())
        records.userItem = userPage.items.first();
    co_return records;
}

std::optional<AppUser> userFrom(const UserRecords& records, IdentityPick pick)
{
    if (!records.userItem)
        return std::nullopt;
    return AppUser::fromRecords(picked(records.emailItems, pick), picked(records.phoneItems, pick), *records.userItem);
}

std::optional<QString> identityOwner(const QJsonObject& identityItem)
{
    const QJsonValue sk = identityItem.value("sk");
    if (!sk.isString())
        return std::nullopt;
    QString owner = sk.toString();
    const qsizetype at = owner.indexOf(QLatin1String("USER#"));
    if (at >= 0)
        owner.remove(at, 5);
    return owner;
}

QJsonObject emailIdentityItem(const QString& normalisedAddress, const QString& userId, const QString& created)
{
    return {{"pk", emailKey(normalisedAddress)},
            {"sk", userKey(userId)},
            {"gsi1_pk", "EMAIL"},
            {"gsi1_sk", userKey(userId)},
            {"created", created},
            {"verified", true}};
}

}  // namespace brelvo
