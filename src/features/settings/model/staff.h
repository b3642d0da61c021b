#pragma once

// A member of a site's staff: who they are, the levels they hold, when they can be rostered,
// and their PIN, kept only as a salted hash.

#include "base/clock.h"
#include "core/permissions/permission_service.h"
#include "core/permissions/permissions.h"
#include "features/settings/model/staff_availability.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

enum class EmploymentType { casual, partTime, fullTime };

QString dbName(EmploymentType type);   // "casual", "partTime", "fullTime"
QString label(EmploymentType type);    // "Casual", "Part time", "Full time"
// Exact, case and all; none for an absent or unknown name.
std::optional<EmploymentType> employmentTypeFromDbName(const std::optional<QString>& name);

// The hash a PIN is kept as: SHA-256 of "id:PIN", 64 lower-case hex digits. Other devices
// compute the same, so the form must not change.
QString staffPinHash(const QString& staffId, const QString& pin);

// What a new record is made of. Left out: a new id, the current time, no PIN.
struct StaffFields {
    QString username;
    std::optional<QString> id{};
    std::optional<QString> timestamp{};
    std::optional<QString> pin{};   // as typed; empty means none
    std::optional<QString> name{};
    std::optional<QString> initials{};
    std::optional<QString> phone{};
    std::optional<QString> email{};
    bool enabled = true;
    QList<Permissions> permissions{};
    bool onRoster = true;
    QStringList roles{};
    std::optional<EmploymentType> employmentType{};
    std::optional<int> maxHoursPerWeek{};
    QList<AvailabilityWindow> availability{};
    QList<AvailabilityException> availabilityExceptions{};
};

// What `copyWith` changes; every field left none keeps the record's value. `pin` empty removes
// the PIN. The clear flags win over a value given beside them.
struct StaffChanges {
    std::optional<QString> username{};
    std::optional<QString> pin{};
    std::optional<QString> name{};
    std::optional<QString> initials{};
    std::optional<QString> email{};
    std::optional<QString> phone{};
    std::optional<bool> enabled{};
    std::optional<bool> onRoster{};
    std::optional<QList<Permissions>> permissions{};
    std::optional<QStringList> roles{};
    std::optional<EmploymentType> employmentType{};
    bool clearEmploymentType = false;
    std::optional<int> maxHoursPerWeek{};
    bool clearMaxHours = false;
    std::optional<QList<AvailabilityWindow>> availability{};
    std::optional<QList<AvailabilityException>> availabilityExceptions{};
};

// A value: change it only through copyWith, which keeps `id` and `timestamp`.
struct Staff {
    QString id;
    QString username;
    QString timestamp;
    std::optional<QString> pinHash{};
    std::optional<QString> name{};
    std::optional<QString> initials{};
    std::optional<QString> phone{};
    std::optional<QString> email{};
    QList<Permissions> permissions{};
    bool enabled = true;
    bool onRoster = true;
    QStringList roles{};
    std::optional<EmploymentType> employmentType{};
    std::optional<int> maxHoursPerWeek{};
    QList<AvailabilityWindow> availability{};
    QList<AvailabilityException> availabilityExceptions{};

    static Staff create(StaffFields fields, const Clock& clock = Clock::system());
    // Throws FormatException for a missing id, username or date, or a key of the wrong kind. A
    // stored clear "pin" without "pinHash" is hashed at once and not kept.
    static Staff fromMap(const QJsonObject& map);
    QJsonObject toMap() const;
    QString toJson() const;   // the map form in its key order, compact
    Staff copyWith(const StaffChanges& changes) const;

    bool hasPin() const { return pinHash.has_value(); }
    // The only way a PIN is checked.
    bool pinMatches(const QString& typed) const;
    Permissions level() const { return effectiveLevel(permissions); }
    QString displayName() const;
    std::optional<QString> initialsOrDefault() const;
    DayAvailability availabilityFor(const QDate& date) const;
    // For logs: never the PIN nor its hash.
    QString toString() const;
    // What the permission rules read of a member.
    StaffEntry entry() const;

    static bool compareByDisplayName(const Staff& a, const Staff& b);
    static QList<Staff> inDisplayOrder(QList<Staff> staff);

    bool operator==(const Staff&) const = default;
};

}  // namespace brelvo
