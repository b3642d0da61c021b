#pragma once

// When made-to-order items can be ordered online: named schedules of weekly rows, each row
// from an opening time to last orders. Times are the shop's wall-clock "HH:MM".

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// Two-digit hours 00 to 23, a colon, two-digit minutes.
const QRegularExpression& kWallClockRe();
// A lower-case letter or digit, then up to 31 lower-case letters, digits, "_" or "-".
const QRegularExpression& kServiceScheduleIdRe();

// Minutes after midnight of a valid "HH:MM", else -1.
int wallClockMinutes(const QString& text);
// An end not after its start runs past midnight (service rows and availability rows alike).
bool runsPastMidnight(const QString& start, const QString& end);
// "Mon-Fri", "Mon, Wed, Fri", "Sat, Sun", "Every day", "No days".
QString describeDays(const QList<int>& days);
// A stored list of weekdays: whole numbers in any numeric form or as text, 1 to 7, distinct,
// ascending; anything else is dropped. Not a list: no days.
QList<int> readWeekdays(const QJsonValue& value);
// The stored form of a weekday list: distinct, ascending.
QJsonArray weekdaysJson(QList<int> days);
// The problem of a weekday list shared by every kind of weekly row, or none.
std::optional<QString> weekdaysProblem(const QList<int>& days);

struct ServiceWindow {
    QList<int> days;   // 1 = Monday to 7 = Sunday
    QString open;
    QString last;      // last orders

    static ServiceWindow fromMap(const QJsonObject& map);
    QJsonObject toMap() const;
    std::optional<QString> problem() const;
    bool wrapsMidnight() const { return runsPastMidnight(open, last); }
    QString toString() const;

    bool operator==(const ServiceWindow&) const = default;
};

struct ServiceSchedule {
    QString id;
    QString name;
    bool paused = false;   // no orders at all; the hours are kept for later
    QList<ServiceWindow> windows;

    static ServiceSchedule fromMap(const QJsonObject& map);
    QJsonObject toMap() const;
    std::optional<QString> problem() const;
    ServiceSchedule copyWith(bool newPaused) const;
    QString toString() const;

    bool operator==(const ServiceSchedule&) const = default;
};

struct ServiceHours {
    static constexpr int maxSchedules = 10;

    QString tz = QStringLiteral("Pacific/Auckland");
    QList<ServiceSchedule> schedules;

    static ServiceHours fromMap(const QJsonObject& map);
    QJsonObject toMap() const;
    std::optional<QString> problem() const;
    // The schedule of the same id replaced in place, else appended.
    ServiceHours withSchedule(const ServiceSchedule& schedule) const;
    ServiceHours without(const QString& id) const;
    // An id for a new schedule of that name, not among `ids`.
    static QString mintId(const QString& name, const QStringList& ids);
    QString toString() const;

    bool operator==(const ServiceHours&) const = default;
};

}  // namespace brelvo
