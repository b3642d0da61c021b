#include "features/auth/model/app_user.h"

#include "exceptions/format_exception.h"
#include "utils/json_fields.h"

#include <QJsonArray>

namespace brelvo {

namespace {

[[noreturn]] void failUserField(const QString& key, const QString&)
{
    throw FormatException(QStringLiteral("user record without a text \"%1\"").arg(key));
}

// Users are read tolerantly: a text of another kind is an empty one.
JsonFields userFields(const QJsonObject& object)
{
    return JsonFields(object, {.fail = failUserField, .mistyped = Mistyped::readsAsAbsent});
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

QJsonArray siteMaps(const QList<UserSite>& sites)
{
    QJsonArray maps;
    for (const UserSite& site : sites)
        maps.append(site.toJson());
    return maps;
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

AppUser AppUser::fromJson(const QJsonObject& json)
{
    const JsonFields fields = userFields(json);
    AppUser result;
    result.email = fields.required<QString>("email");
    result.name = fields.valueOr<QString>("name", {});
    result.id = fields.valueOr<QString>("id", {});
    result.firstName = fields.valueOr<QString>("fName", {});
    result.lastName = fields.valueOr<QString>("lName", {});
    result.phone = fields.valueOr<QString>("phone", {});
    result.country = fields.valueOr<QString>("country", {});
    result.createdOn = fields.valueOr<QString>("created", {});
    result.sites = sitesOf(fields, "act", true);
    return result;
}

QJsonObject AppUser::toJson() const
{
    return {{"email", email},   {"name", name},       {"id", id},
            {"fName", firstName}, {"lName", lastName}, {"phone", phone},
            {"country", country}, {"created", createdOn}, {"sites", siteMaps(sites)}};
}

AppUser AppUser::fromRecords(const std::optional<QJsonObject>& emailItem, const std::optional<QJsonObject>& phoneItem,
                             const QJsonObject& userItem)
{
    const auto key = [](const std::optional<QJsonObject>& item, QLatin1String prefix) {
        return item ? afterPrefixOrEmpty(userFields(*item).valueOr<QString>("pk", {}), prefix) : QString();
    };
    const JsonFields fields = userFields(userItem);
    const QString firstName = fields.valueOr<QString>("fName", {});
    return fromJson({{"id", key(userItem, QLatin1String("USER#"))},
                     {"email", key(emailItem, QLatin1String("EMAIL#"))},
                     {"phone", key(phoneItem, QLatin1String("PHONE#"))},
                     {"fName", firstName},
                     {"lName", fields.valueOr<QString>("lName", {})},
                     {"country", fields.valueOr<QString>("country", {})},
                     {"created", fields.valueOr<QString>("created", {})},
                     {"sites", fields.valueOr<QJsonArray>("sites", {})},
                     {"name", firstName}});
}

QJsonObject AppUser::toUserIdRecord() const
{
    const QString key = QStringLiteral("USER#") + id;
    QJsonObject record{{"pk", key}, {"sk", key}};
    const auto addWhenSet = [&](const char* name, const QString& value) {
        if (!value.isEmpty())
            record.insert(QLatin1String(name), value);
    };
    addWhenSet("fName", firstName);
    addWhenSet("lName", lastName);
    addWhenSet("country", country);
    addWhenSet("created", createdOn);
    if (!sites.isEmpty())
        record.insert("sites", siteMaps(sites));
    if (!createdOn.isEmpty()) {
        record.insert("gsi1_pk", "USER");
        record.insert("gsi1_sk", createdOn.left(10));   // the day
    }
    return record;
}

AppUser AppUser::copyWith(std::optional<QString> newFirstName, std::optional<QString> newLastName,
                          std::optional<QList<UserSite>> newSites) const
{
    AppUser copy = *this;
    if (newFirstName)
        copy.firstName = std::move(*newFirstName);
    if (newLastName)
        copy.lastName = std::move(*newLastName);
    if (newSites)
        copy.sites = std::move(*newSites);
    return copy;
}

QString AppUser::actingName() const
{
    if (!name.isEmpty())
        return name;
    const QString fullName = (firstName + QLatin1Char(' ') + lastName).trimmed();
    return fullName.isEmpty() ? email : fullName;
}

QString AppUser::toString() const
{
    return QStringLiteral("AppUser(id: %1, email: %2, firstName: %3, lastName: %4, phone: %5, country: %6, createdOn: %7)")
        .arg(id, email, firstName, lastName, phone, country, createdOn);
}

QJsonObject UserSite::toJson() const
{
    return {{"id", id}, {"name", name}, {"act", accountId}};
}

}  // namespace brelvo
