#pragma once

// One clock record of a staff member: checked in at `timeIn`, out at `timeOut` once they leave.
// A record is known by its staff member and the text of its `timeIn` as it was stored.

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace brelvo {

struct StaffTime {
    QString staffId;
    QDateTime timeIn;                      // local wall-clock time
    std::optional<QDateTime> timeOut{};    // none while checked in
    std::optional<QString> note{};
    // The check-in's text as read from a store: the key, kept as written rather than rebuilt
    // from `timeIn`. None for a record not stored yet.
    std::optional<QString> storedIn{};

    // The same member and check-in; `note` none keeps the current one.
    StaffTime copyWith(std::optional<QString> note, std::optional<QDateTime> timeOut) const;

    // Cut to the minute, never rounded up.
    QDateTime timeInRnd() const;
    std::optional<QDateTime> timeOutRnd() const;
    // "HH:MM" between the cut times, empty while checked in.
    QString timeDifferenceString() const;

    // Local time with its offset: what a record is keyed by, on the device and in the table.
    static QString textOf(const QDateTime& time);
    QString timeInText() const { return storedIn ? *storedIn : textOf(timeIn); }
    // The queued change's record id.
    QString recordId() const { return staffId + QLatin1Char('#') + timeInText(); }

    // "staffId", "in", "out" and "note", the last two only when set.
    QJsonObject toMap() const;
    // Throws FormatException without "staffId" or a readable "in"; an unreadable "out" is none.
    static StaffTime fromMap(const QJsonObject& map, const QTimeZone& zone);

    QString toString() const;

    bool operator==(const StaffTime& other) const;
};

}  // namespace brelvo
