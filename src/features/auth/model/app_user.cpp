#include "features/auth/model/app_user.h"

#include <QJsonArray>

#include <stdexcept>

namespace brelvo {

namespace {

QString textOr(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

QString requiredText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        throw std::invalid_argument(QStringLiteral("user site entry without a text \"%1\"").arg(key).toStdString());
    return value.toString();
}

QJsonObject siteEntry(const QJsonValue& value)
{
    if (!value.isObject())
        throw std::invalid_argument("user site entry is not a map");
    return value.toObject();
}

QString afterPrefixOrEmpty(const QString& text, QLatin1String prefix)
{
    return text.startsWith(prefix) ? text.mid(prefix.size()) : QString();
}

}  // namespace

AppUser AppUser::fromAuthApiJson(const QJsonObject& user)
{
    AppUser result;
    result.id = textOr(user, "id");
    result.email = textOr(user, "email");
    result.phone = textOr(user, "phone");
    result.firstName = textOr(user, "firstName");
    result.lastName = textOr(user, "lastName");
    result.country = textOr(user, "country");
    result.createdOn = textOr(user, "createdOn");
    for (const QJsonValue& value : user.value("sites").toArray()) {
        const QJsonObject site = siteEntry(value);
        result.sites.append({textOr(site, "id"), textOr(site, "name"), textOr(site, "accountId")});
    }
    return result;
}

AppUser AppUser::fromRecords(const std::optional<QJsonObject>& emailItem, const std::optional<QJsonObject>& phoneItem,
                             const QJsonObject& userItem)
{
    AppUser result;
    result.id = afterPrefixOrEmpty(textOr(userItem, "pk"), QLatin1String("USER#"));
    result.email = emailItem ? afterPrefixOrEmpty(textOr(*emailItem, "pk"), QLatin1String("EMAIL#")) : QString();
    result.phone = phoneItem ? afterPrefixOrEmpty(textOr(*phoneItem, "pk"), QLatin1String("PHONE#")) : QString();
    result.firstName = textOr(userItem, "fName");
    result.name = result.firstName;
    result.lastName = textOr(userItem, "lName");
    result.country = textOr(userItem, "country");
    result.createdOn = textOr(userItem, "created");
    for (const QJsonValue& value : userItem.value("sites").toArray()) {
        const QJsonObject site = siteEntry(value);
        result.sites.append({requiredText(site, "id"), requiredText(site, "name"), requiredText(site, "act")});
    }
    return result;
}

}  // namespace brelvo
