#pragma once

// What the console frame shows for where the router stands and who is signed in: the entry
// chosen (the longest path that the location is or lies under; Overview otherwise), the bar's
// title, and the signed-in line under the rail.

#include "features/auth/model/app_user.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

struct AdminNavEntry {
    QString label;
    QString routeName;
    QString path;
};

inline const QList<AdminNavEntry>& adminNavEntries()
{
    static const QList<AdminNavEntry> entries{
        {QStringLiteral("Overview"), QStringLiteral("adminDashboard"), QStringLiteral("/admin")},
        {QStringLiteral("Sites"), QStringLiteral("adminSites"), QStringLiteral("/admin/sites")},
        {QStringLiteral("Users"), QStringLiteral("adminUsers"), QStringLiteral("/admin/users")},
    };
    return entries;
}

struct AdminShellView {
    int selected = 0;
    QString title;
    QString signedIn;  // empty: not shown

    // `location` may carry a query ("?q=…"), which chooses nothing.
    static int selectedFor(const QString& location)
    {
        const QString path = location.section(QLatin1Char('?'), 0, 0);
        int best = 0;
        qsizetype bestLength = -1;
        const QList<AdminNavEntry>& entries = adminNavEntries();
        for (int i = 0; i < entries.size(); ++i) {
            const QString& entry = entries[i].path;
            const bool applies = path == entry || path.startsWith(entry + QLatin1Char('/'));
            if (applies && entry.size() > bestLength) {
                best = i;
                bestLength = entry.size();
            }
        }
        return best;
    }

    static AdminShellView of(const QString& location, const std::optional<AppUser>& user)
    {
        AdminShellView view{.selected = selectedFor(location)};
        view.title = QStringLiteral("Brelvo admin  ") + adminNavEntries().at(view.selected).label;
        const QString email = user ? user->email : QString();
        if (!email.isEmpty())
            view.signedIn = QStringLiteral("Signed in as") + QLatin1Char('\n') + email;
        return view;
    }
};

}  // namespace brelvo
