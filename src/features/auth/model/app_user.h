#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// A site the user may open.
struct UserSite {
    QString id;
    QString name;
    QString accountId;

    // {"id", "name", "act"}: the JSON form and the user item's site map alike.
    QJsonObject toJson() const;
    QJsonObject toMap() const { return toJson(); }

    bool operator==(const UserSite&) const = default;
};

// A person who signs in. Missing texts are empty, never absent.
struct AppUser {
    QString email;
    QString name;   // empty unless read from the data table, where it is the first name
    QString id;
    QString firstName;
    QString lastName;
    QString phone;
    QString country;
    QString createdOn;
    QList<UserSite> sites;

    // The sign-in service's user object. Throws FormatException when "sites" holds something
    // that is not an object.
    static AppUser fromAuthApiJson(const QJsonObject& user);
    // The device's form. Throws FormatException without a text "email", or for a site entry
    // without a text "id", "name" or "act".
    static AppUser fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // From the table's plain items: the chosen e-mail and phone identities (or none) and the
    // user item. Throws FormatException for a site entry missing a text.
    static AppUser fromRecords(const std::optional<QJsonObject>& emailItem, const std::optional<QJsonObject>& phoneItem,
                               const QJsonObject& userItem);
    // The user item in plain values. It never carries the address or the number: those live
    // in the identity items.
    QJsonObject toUserIdRecord() const;

    AppUser copyWith(std::optional<QString> firstName, std::optional<QString> lastName = std::nullopt,
                     std::optional<QList<UserSite>> sites = std::nullopt) const;

    // How records name the user who acted: the display name, else first and last name, else the
    // e-mail address.
    QString actingName() const;

    // For logs: "AppUser(id: …, email: …, firstName: …, lastName: …, phone: …, country: …, createdOn: …)".
    QString toString() const;

    // Users are the same user when their id and e-mail agree.
    bool operator==(const AppUser& other) const { return id == other.id && email == other.email; }
};

inline size_t qHash(const AppUser& user, size_t seed = 0)
{
    return qHash(user.id, seed) ^ qHash(user.email, seed);
}

}  // namespace brelvo
