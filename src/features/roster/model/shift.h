#pragma once

// One rostered shift of a site, and the Monday-to-Sunday weeks the roster is planned in. Times
// are the shop's wall clock "HH:MM"; an end not after the start runs past midnight.

#include "features/settings/model/staff_availability.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace brelvo {

enum class ShiftStatus { draft, published };
enum class ShiftSource { manual, ai };

QString dbName(ShiftStatus status);   // "draft", "published"
QString dbName(ShiftSource source);   // "manual", "ai"
QString valueName(ShiftStatus status);
// Exact, case and all; anything else is draft and manual.
ShiftStatus shiftStatusFromDbName(const QString& name);
ShiftSource shiftSourceFromDbName(const QString& name);

// What a new shift is made of; the id is a fresh one when none is given.
struct ShiftFields {
    QString date;
    QString from;
    QString to;
    std::optional<QString> id{};
    std::optional<QString> staffId{};
    std::optional<QString> role{};
    std::optional<int> breakMinutes{};
    std::optional<QString> note{};
    ShiftStatus status = ShiftStatus::draft;
    ShiftSource source = ShiftSource::manual;
    std::optional<QString> timestamp{};
    std::optional<QString> by{};
};

// A value: change it through copyWith, which keeps id, times, role, break, note and source.
struct Shift {
    QString id;
    QString date;   // YYYY-MM-DD, the day it starts
    QString from;
    QString to;
    std::optional<QString> staffId{};   // none: an open shift
    std::optional<QString> role{};
    std::optional<int> breakMinutes{};
    std::optional<QString> note{};
    ShiftStatus status = ShiftStatus::draft;
    ShiftSource source = ShiftSource::manual;
    std::optional<QString> timestamp{};   // the last write's local time with its offset
    std::optional<QString> by{};          // the staff member who wrote it last

    static Shift create(ShiftFields fields);
    // Never fails: missing texts read as empty, a break as an integer, a whole real or integer text.
    static Shift fromMap(const QJsonObject& map);
    // Keys "id", "date", "from", "to", "staffId", "role", "brk", "note", "status", "src", "ts", "by".
    QJsonObject toMap() const;
    QString toJson() const;
    // None keeps the field, so an assigned shift cannot be made open here.
    Shift copyWith(std::optional<QString> date = std::nullopt, std::optional<QString> staffId = std::nullopt,
                   std::optional<ShiftStatus> status = std::nullopt, std::optional<QString> timestamp = std::nullopt,
                   std::optional<QString> by = std::nullopt) const;

    // The same shift as a new one on `day`: a fresh id and no edit stamp.
    Shift repeatedOn(const QString& day) const;

    bool isOpen() const { return !staffId.has_value(); }
    // Wall-clock minutes from midnight of the shift's own day, as the grids and availability read
    // them; equal times span the whole day.
    MinuteSpan span() const;
    // The start and the end as moments in the shop's `zone`: a time the day skips moves on by the
    // clocks' jump, one it repeats is its first pass. None when the date or a time does not read.
    std::optional<std::pair<QDateTime, QDateTime>> instants(const QTimeZone& zone) const;
    // The minutes that pass between them: across the night the clocks go back an hour more than
    // the span, across the night they go forward an hour less. The span's length when unreadable.
    int lengthMinutes(const QTimeZone& zone) const;
    // The length less the break, never below 0: what hours, pay and the weekly cap count.
    int paidMinutes(const QTimeZone& zone) const;
    bool wrapsMidnight() const;
    // The first thing wrong with the shift, in words for the manager; none when it is valid.
    std::optional<QString> problem() const;
    QString toString() const;

    bool operator==(const Shift&) const = default;
};

// Calendar-day arithmetic, so daylight-saving changes never move a day.
QDate startOfRosterWeek(const QDate& date);
QList<QDate> rosterWeekDays(const QDate& date);
QDate shiftRosterWeek(const QDate& date, int weeks);
// "Mon 28 Apr - Sun 4 May".
QString describeRosterWeek(const QDate& date);
// A "YYYY-MM-DD" text as a date; none when it is no date.
std::optional<QDate> rosterDay(const QString& text);

}  // namespace brelvo
