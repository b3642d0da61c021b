#include "features/auth/model/app_user.h"

#include "exceptions/format_exception.h"
#include "utils/json_fields.h"

#include <QJsonArray>

namespace brelvo {

namespace {

[[noreturn]] void failUserSiteField(const QString& key, const QString&)
{
    throw FormatException(QStringLiteral("user site entry without a text \"%1\"").arg(key));
}

// Users are read tolerantly: a text of another kind is an empty one.
JsonFields userFields(const QJsonObject& object)
{
    return JsonFields(object, {.fail = failUserSiteField, .mistyped = Mistyped::readsAsAbsent});
}

QJsonObject siteEntry(const QJsonValue& value)
{
    if (!value.isObject())
        throw FormatException(QStringLiteral("user site entry is not a map"));
    return value.toObject();
}

QString afterPrefixOrEmpty(const QString& text, QLatin1String prefix)
{
    return text.startsWith(prefix) ? text.mid(prefix.size()) : QString();
}

// The entries of "sites"; the two forms name the account apart, and only the table's requires texts.
QList<UserSite> sitesOf(const JsonFields& user, const QString& accountKey, bool textsRequired)
{
    QList<UserSite> sites;
    for (const QJsonValue& value : user.valueOr<QJsonArray>("sites", {})) {
        const JsonFields site = userFields(siteEntry(value));
        const auto text = [&](const QString& key) {
            return textsRequired ? site.required<QString>(key) : site.valueOr<QString>(key, {});
        };
        sites.append({text("id"), text("name"), text(accountKey)});
    }
    return sites;
}

}  // namespace

AppUser AppUser::fromAuthApiJson(const QJsonObject& user)
{
    const JsonFields fields = userFields(user);
    AppUser result;
    result.id = fields.valueOr<QString>("id", {});
    result.email = fields.valueOr<QString>("email", {});
    result.phone = fields.valueOr<QString>("phone", {});
    result.firstName = fields.valueOr<QString>("firstName", {});
    result.lastName = fields.valueOr<QString>("lastName", {});
    result.country = fields.valueOr<QString>("country", {});
    result.createdOn = fields.valueOr<QString>("createdOn", {});
    result.sites = sitesOf(fields, "accountId", false);
    return result;
}

AppUser AppUser::fromRecords(const std::optional<QJsonObject>& emailItem, const std::optional<QJsonObject>& phoneItem,
                             const QJsonObject& userItem)
{
    const auto key = [](const std::optional<QJsonObject>& item, QLatin1String prefix) {
        return item ? afterPrefixOrEmpty(userFields(*item).valueOr<QString>("pk", {}), prefix) : QString();
    };
    const JsonFields fields = userFields(userItem);
    AppUser result;
    result.id = key(userItem, QLatin1String("USER#"));
    result.email = key(emailItem, QLatin1String("EMAIL#"));
    result.phone = key(phoneItem, QLatin1String("PHONE#"));
    result.firstName = fields.valueOr<QString>("fName", {});
    result.name = result.firstName;
    result.lastName = fields.valueOr<QString>("lName", {});
    result.country = fields.valueOr<QString>("country", {});
    result.createdOn = fields.valueOr<QString>("created", {});
    result.sites = sitesOf(fields, "act", true);
    return result;
}

}  // namespace brelvo
