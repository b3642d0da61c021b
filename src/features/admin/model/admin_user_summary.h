#pragma once

// One user of the whole system as the operator console lists it, the console's search over users
// and sites, and its dates.

#include "features/auth/model/app_user.h"
#include "features/settings/model/site.h"
#include "utils/fuzzy_search.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <optional>

namespace brelvo {

struct AdminUserSummary {
    QString userId;
    QString email;
    QString phone;
    QString firstName;
    QString lastName;
    QString country;
    QString created;   // as stored
    QList<UserSite> sites;   // by lower-cased name

    QString fullName() const;
    QString displayName() const;
    int siteCount() const { return int(sites.size()); }
    // `created` read in `zone` (see parseAdminDate).
    std::optional<QDateTime> createdDate(const QTimeZone& zone) const;

    bool operator==(const AdminUserSummary&) const = default;
};

// The directory as read: the users, and whether an index held more than the pages read.
struct AdminUserDirectory {
    QList<AdminUserSummary> users;
    bool truncated = false;

    bool operator==(const AdminUserDirectory&) const = default;
};

// An ISO-8601 text: one with a zone designator is that instant, one without is a wall-clock time
// in `zone`. None for empty or unreadable text.
std::optional<QDateTime> parseAdminDate(const QString& text, const QTimeZone& zone);
// "d MMM yyyy" of the instant's date in `zone` (English months); "-" for none.
QString formatAdminDate(const std::optional<QDateTime>& instant, const QTimeZone& zone);
QString formatAdminDateString(const QString& text, const QTimeZone& zone);

std::optional<SearchMatch> matchUser(const AdminUserSummary& user, const QString& query);
std::optional<SearchMatch> matchSite(const Site& site, const QString& query);
// Orderings (a before b) by lower-cased display name and by lower-cased site name.
bool compareUserNames(const AdminUserSummary& a, const AdminUserSummary& b);
bool compareSiteNames(const Site& a, const Site& b);

// The items that match, `contains` before `typo`, each kind in `before` order.
template <typename T>
QList<T> rankMatches(const QList<T>& items, const QString& query,
                     const std::function<std::optional<SearchMatch>(const T&, const QString&)>& match,
                     const std::function<bool(const T&, const T&)>& before)
{
    QList<std::pair<SearchMatch, const T*>> found;
    for (const T& item : items) {
        if (const std::optional<SearchMatch> kind = match(item, query))
            found.append({*kind, &item});
    }
    std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return before(*a.second, *b.second);
    });
    QList<T> ranked;
    ranked.reserve(found.size());
    for (const auto& entry : found)
        ranked.append(*entry.second);
    return ranked;
}

}  // namespace brelvo
