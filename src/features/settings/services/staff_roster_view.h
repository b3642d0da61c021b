#pragma once

// What the user dialog's rostering part shows of its draft: the role chips, each held or not,
// and a look per weekly row and per dated exception, each at its place in the draft (its
// buttons act on that place).

#include "features/settings/model/staff_roster_draft.h"

#include <QList>
#include <QString>
#include <QTime>

namespace brelvo {

// Minutes past midnight of "HH:MM", or -1 when it is not a valid time.
inline int rosterClockMinutes(const QString& text)
{
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm"));
    return time.isValid() && text.size() == 5 ? time.hour() * 60 + time.minute() : -1;
}

struct RosterRoleLook {
    QString name;
    bool held = false;
    bool operator==(const RosterRoleLook&) const = default;
};

struct RosterWindowLook {
    int index = 0;
    QList<int> days;       // 1 = Monday to 7 = Sunday
    QString from;          // the time, else "From"
    QString until;         // the time, else "Until"
    bool nextDay = false;  // the start is not before the end
    bool operator==(const RosterWindowLook&) const = default;
};

struct RosterExceptionLook {
    int index = 0;
    QString date;  // "05 Jan 2027", else "Pick a date"
    bool off = false;
    QString from;  // while available: the time, else "From"
    QString until;
    bool timed = false;  // a time is set, so "All day" is offered
    bool operator==(const RosterExceptionLook&) const = default;
};

struct StaffRosterView {
    QList<RosterRoleLook> roles;
    QList<RosterWindowLook> windows;
    QList<RosterExceptionLook> exceptions;

    static StaffRosterView of(const StaffRosterDraft& draft, const QStringList& siteRoles)
    {
        const auto orWord = [](const QString& time, const char* word) {
            return time.isEmpty() ? QString::fromLatin1(word) : time;
        };
        StaffRosterView view;
        for (const QString& name : allRoleNames(siteRoles, draft.roles))
            view.roles.append({name, draft.holdsRole(name)});
        for (int i = 0; i < draft.availability.size(); ++i) {
            const AvailabilityWindow& window = draft.availability.at(i);
            view.windows.append({i, window.days, orWord(window.from, "From"), orWord(window.to, "Until"),
                                 rosterClockMinutes(window.from) >= rosterClockMinutes(window.to)});
        }
        for (int i = 0; i < draft.availabilityExceptions.size(); ++i) {
            const AvailabilityException& exception = draft.availabilityExceptions.at(i);
            const std::optional<QDate> day = exception.day();
            view.exceptions.append(
                {i, day ? day->toString(QStringLiteral("dd MMM yyyy")) : QStringLiteral("Pick a date"), exception.off,
                 orWord(exception.from.value_or(QString()), "From"), orWord(exception.to.value_or(QString()), "Until"),
                 exception.from.has_value() || exception.to.has_value()});
        }
        return view;
    }
};

}  // namespace brelvo
