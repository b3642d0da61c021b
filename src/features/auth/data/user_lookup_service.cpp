#include "features/auth/data/user_lookup_service.h"

#include "exceptions/account_exceptions.h"
#include "features/auth/data/user_records.h"
#include "utils/date_extensions.h"
#include "utils/decimal_document_client.h"
#include "utils/dynamo_client.h"
#include "utils/id_gen.h"
#include "utils/log_categories.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

namespace brelvo {

namespace {

QString withoutFirstPlus(QString number)
{
    const qsizetype at = number.indexOf(QLatin1Char('+'));
    if (at >= 0)
        number.remove(at, 1);
    return number;
}

}  // namespace

UserLookupService::UserLookupService(DecimalDocumentClient& documents, std::function<QString()> tableName,
                                     const Clock& clock, RandomSource& random)
    : m_documents(documents), m_tableName(std::move(tableName)), m_clock(clock), m_random(random)
{
}

std::pair<bool, QString> UserLookupService::normalizeIdentifier(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.contains(QLatin1Char('@')))
        return {true, trimmed.toLower()};
    return {false, withoutFirstPlus(trimmed)};
}

QCoro::Task<std::optional<QString>> UserLookupService::findUserIdByEmailOrPhone(QString identifier) const
{
    // GCC 12 cannot keep a structured binding across a suspension.
    const std::pair<bool, QString> normalised = normalizeIdentifier(identifier);
    const bool isEmail = normalised.first;
    const QString& value = normalised.second;
    const QString key = (isEmail ? QStringLiteral("EMAIL#") : QStringLiteral("PHONE#")) + value;
    const QString table = m_tableName();
    const QList<QJsonObject> items = (co_await m_documents.query(keyQuery(table, key))).items;
    if (items.isEmpty()) {
        // Identities written before addresses were lower-cased keep the case they were typed in.
        const QString typed = identifier.trimmed();
        if (!isEmail || typed == value)
            co_return std::nullopt;
        const QList<QJsonObject> asTyped = (co_await m_documents.query(keyQuery(table, emailKey(typed)))).items;
        co_return asTyped.isEmpty() ? std::nullopt : identityOwner(asTyped.first());
    }
    if (items.size() > 1) {
        qCWarning(lcAuth).noquote()
            << QStringLiteral("WARNING: Found %1 duplicate records for %2").arg(items.size()).arg(key);
        qCWarning(lcAuth).noquote() << QStringLiteral("WARNING: This should not happen - using first record");
        for (qsizetype i = 0; i < items.size(); ++i)
            qCWarning(lcAuth).noquote() << QStringLiteral("WARNING: Duplicate %1: %2")
                                               .arg(i)
                                               .arg(QString::fromUtf8(
                                                   QJsonDocument(items[i]).toJson(QJsonDocument::Compact)));
    }
    co_return identityOwner(items.first());
}

QCoro::Task<std::optional<AppUser>> UserLookupService::findUserByEmailOrPhone(QString identifier) const
{
    const std::optional<QString> userId = co_await findUserIdByEmailOrPhone(identifier);
    if (!userId)
        co_return std::nullopt;
    co_return co_await fetchUserById(*userId);
}

QCoro::Task<std::optional<AppUser>> UserLookupService::fetchUserById(QString userId) const
{
    try {
        co_return userFrom(co_await readUserRecords(m_documents, m_tableName(), userId), IdentityPick::first);
    } catch (const std::exception& failure) {
        qCDebug(lcAuth).noquote() << QStringLiteral("ERROR in fetchUserById for userId=%1: %2")
                                         .arg(userId, QString::fromUtf8(failure.what()));
        qCDebug(lcAuth).noquote() << "Stack trace: null";
        throw;
    }
}

QCoro::Task<AppUser> UserLookupService::createVerifiedUser(QString email, QString firstName, QString lastName,
                                                           std::optional<QString> phone) const
{
    AppUser user;
    user.id = idGen14(m_random);
    const std::pair<bool, QString> normalised = normalizeIdentifier(email);
    const QString& address = normalised.second;
    if (!normalised.first)
        throw std::invalid_argument("Admin create site requires email address");
    user.email = address;
    user.firstName = firstName;
    user.lastName = lastName;
    user.phone = phone ? withoutFirstPlus(phone->trimmed()) : QString();
    user.createdOn = toIso8601Local(m_clock.now());

    const QString table = m_tableName();
    const auto put = [&](const QJsonObject& item) {
        return QJsonObject{{"Put", QJsonObject{{"TableName", table},
                                               {"Item", item},
                                               {"ConditionExpression", "attribute_not_exists(pk)"}}}};
    };
    // Built before the suspension: GCC 12 cannot carry a braced list of literals across one.
    const QJsonObject transaction{
        {"TransactItems",
         QJsonArray{put(user.toUserIdRecord()), put(emailIdentityItem(address, user.id, toIso8601Local(m_clock.now())))}}};
    co_await m_documents.transactWrite(transaction);
    co_return user;
}

QCoro::Task<std::optional<QJsonObject>> UserLookupService::siteLinkUpdate(QString userId, QString siteId,
                                                                          QString siteName, QString accountId) const
{
    const QString table = m_tableName();
    const UserRecords records = co_await readUserRecords(m_documents, table, userId);
    const std::optional<AppUser> found = userFrom(records, IdentityPick::first);
    if (!found)
        throw UserNotFoundException(userId);
    const AppUser& user = *found;
    for (const UserSite& site : user.sites) {
        if (site.id == siteId) {
            qCDebug(lcAuth).noquote() << QStringLiteral("INFO: Site %1 already exists for user %2").arg(siteId, userId);
            co_return std::nullopt;
        }
    }
    QList<UserSite> sites = user.sites;
    sites.append({siteId, siteName, accountId});
    QJsonObject record = user.copyWith(std::nullopt, std::nullopt, sites).toUserIdRecord();
    const QJsonObject key{{"pk", record.take("pk")}, {"sk", record.take("sk")}};

    QStringList sets;
    QJsonObject names;
    QJsonObject values;
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        const QString slot = QString::number(names.size());
        sets.append(QStringLiteral("#a%1 = :a%1").arg(slot));
        names.insert(QStringLiteral("#a") + slot, it.key());
        values.insert(QStringLiteral(":a") + slot, it.value());
    }
    // The write holds only while "sites" is what this read found, so a site that another writer
    // added meanwhile is read again and kept, never overwritten.
    names.insert("#sites", "sites");
    QString condition = QStringLiteral("attribute_not_exists(#sites)");
    if (records.userItem->contains("sites")) {
        condition = QStringLiteral("#sites = :readSites");
        values.insert(":readSites", records.userItem->value("sites"));
    }
    co_return QJsonObject{{"TableName", table},
                          {"Key", key},
                          {"UpdateExpression", QStringLiteral("SET ") + sets.join(QStringLiteral(", "))},
                          {"ConditionExpression", condition},
                          {"ExpressionAttributeNames", names},
                          {"ExpressionAttributeValues", values}};
}

QCoro::Task<void> UserLookupService::addSiteToUser(QString userId, QString siteId, QString siteName, QString accountId) const
{
    for (int attempt = 1;; ++attempt) {
        const std::optional<QJsonObject> update = co_await siteLinkUpdate(userId, siteId, siteName, accountId);
        if (!update)
            co_return;
        try {
            co_await m_documents.update(*update);
        } catch (const DynamoException& failure) {
            if (!failure.isConditionalCheckFailed() || attempt >= siteWriteAttempts)
                throw;
            continue;
        }
        qCDebug(lcAuth).noquote() << QStringLiteral("✅ Added site %1 to user %2").arg(siteId, userId);
        co_return;
    }
}

}  // namespace brelvo
