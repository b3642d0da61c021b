#include "features/auth/data/users_repository.h"

#include "exceptions/account_exceptions.h"
#include "features/auth/data/user_records.h"
#include "utils/date_extensions.h"
#include "utils/decimal_document_client.h"
#include "utils/dynamo_client.h"

#include <QJsonArray>

#include <algorithm>

namespace brelvo {

namespace {

QJsonObject itemKey(const QString& pk, const QString& sk)
{
    return {{"pk", pk}, {"sk", sk}};
}

QJsonObject removal(const QString& table, const QString& pk, const QString& sk)
{
    return {{"TableName", table}, {"Key", itemKey(pk, sk)}};
}

}  // namespace

UsersRepository::UsersRepository(DecimalDocumentClient& documents, std::function<QString()> tableName, const Clock& clock)
    : m_documents(documents), m_tableName(std::move(tableName)), m_clock(clock)
{
}

UsersRepository::~UsersRepository() = default;

QCoro::Task<std::optional<AppUser>> UsersRepository::getUserById(QString userId) const
{
    try {
        co_return userFrom(co_await readUserRecords(m_documents, m_tableName(), userId), IdentityPick::newest);
    } catch (const DynamoException& failure) {
        if (failure.type() == QLatin1String("ResourceNotFoundException"))
            co_return std::nullopt;
        throw;
    }
}

QCoro::Task<std::optional<QString>> UsersRepository::getPasswordHash(QString userId) const
{
    const DocumentQueryPage page = co_await m_documents.query(userItemQuery(m_tableName(), userId));
    if (page.items.isEmpty())
        co_return std::nullopt;
    const QJsonValue hash = page.items.first().value("hash");
    co_return hash.isString() ? std::optional<QString>(hash.toString()) : std::nullopt;
}

QCoro::Task<void> UsersRepository::updateUser(AppUser user) const
{
    QStringList parts;
    QJsonObject values;
    const auto collect = [&](const QString& name, const QJsonValue& value) {
        parts.append(name + QStringLiteral(" = :") + name);
        values.insert(QLatin1Char(':') + name, value);
    };
    if (!user.firstName.isEmpty())
        collect(QStringLiteral("fName"), user.firstName);
    if (!user.lastName.isEmpty())
        collect(QStringLiteral("lName"), user.lastName);
    if (!user.country.isEmpty())
        collect(QStringLiteral("country"), user.country);
    if (!user.sites.isEmpty())
        collect(QStringLiteral("sites"), user.toUserIdRecord().value("sites"));
    if (parts.isEmpty())
        co_return;
    const QString key = userKey(user.id);
    const QJsonObject update{{"TableName", m_tableName()},
                             {"Key", itemKey(key, key)},
                             {"UpdateExpression", QStringLiteral("SET ") + parts.join(QStringLiteral(", "))},
                             {"ExpressionAttributeValues", values}};
    co_await m_documents.update(update);
}

QCoro::Task<void> UsersRepository::addEmail(QString userId, QString address) const
{
    const QString normalised = address.trimmed().toLower();
    const QString newKey = emailKey(normalised);
    const QString ownKey = userKey(userId);
    if (!co_await getUserById(userId))
        throw UserNotFoundException(userId);
    const std::optional<QString> owner = co_await findUserId(normalised);
    if (owner && *owner != userId)
        throw EmailInUseException();

    const QString table = m_tableName();
    const QList<QJsonObject> present =
        (co_await m_documents.query(identitiesQuery(table, QStringLiteral("EMAIL"), userId))).items;
    const bool alreadyOurs = std::any_of(present.begin(), present.end(), [&](const QJsonObject& item) {
        return item.value("pk").toString() == newKey && item.value("sk").toString() == ownKey;
    });
    const QJsonObject put{{"TableName", table},
                          {"Item", emailIdentityItem(normalised, userId, toIso8601Local(m_clock.now()))}};
    co_await m_documents.put(put);

    // The put has no condition, so another user's identity written since the check above
    // would leave the address with two owners; the later writer gives way.
    const QList<QJsonObject> owners = (co_await m_documents.query(keyQuery(table, newKey, true))).items;
    const bool taken = std::any_of(owners.begin(), owners.end(), [&](const QJsonObject& item) {
        return identityOwner(item).value_or(QString()) != userId;
    });
    if (taken && !alreadyOurs) {
        co_await m_documents.remove(removal(table, newKey, ownKey));
        throw EmailInUseException();
    }

    // The old identities go together: a change that fails here leaves them all, and the same
    // change tried again ends with the new identity alone.
    QJsonArray deletes;
    for (const QJsonObject& item : present) {
        const QString pk = item.value("pk").toString();
        const QString sk = item.value("sk").toString();
        if (!pk.isEmpty() && !sk.isEmpty() && pk != newKey)
            deletes.append(QJsonObject{{"Delete", removal(table, pk, sk)}});
    }
    if (!deletes.isEmpty())
        co_await m_documents.transactWrite(QJsonObject{{"TransactItems", deletes}});
}

QCoro::Task<std::optional<QString>> UsersRepository::findUserId(QString normalisedAddress) const
{
    const DocumentQueryPage page = co_await m_documents.query(keyQuery(m_tableName(), emailKey(normalisedAddress)));
    if (page.items.isEmpty())
        co_return std::nullopt;
    co_return identityOwner(page.items.first());
}

}  // namespace brelvo
