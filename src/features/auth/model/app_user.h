#pragma once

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
    // From the table's plain items: the newest e-mail and phone identities (or none) and the
    // user item. Throws FormatException for a site entry missing a text.
    static AppUser fromRecords(const std::optional<QJsonObject>& emailItem, const std::optional<QJsonObject>& phoneItem,
                               const QJsonObject& userItem);

    // Users are the same user when their id and e-mail agree.
    bool operator==(const AppUser& other) const { return id == other.id && email == other.email; }
};

}  // namespace brelvo
