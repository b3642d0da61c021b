/*
 * Builds staff records, reads and writes their stored JSON form, and answers questions about PINs,
 * names and availability. A single field table drives fromMap, toMap and the key order of toJson,
 * so reading and writing a key sit side by side. A PIN comes in through create, copyWith or an old
 * stored record and passes through hashOf, which keeps only a hash salted with the member's id;
 * the id must therefore be set first. Display names are worked out by StaffEntry and availability
 * by availabilityOn, with the record only supplying the data.
 */
#include "features/settings/model/staff.h"

#include "utils/date_extensions.h"
#include "utils/id_gen.h"
#include "utils/field_table.h"
#include "utils/json_fields.h"
#include "utils/ordered_json.h"
#include "utils/record_copy.h"

#include <QCryptographicHash>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// The stored text is what saved records hold: changing one would make existing records read as
// having no employment type. The label is for display and is not read back here.
struct EmploymentName {
    EmploymentType type;
    const char* stored;
    const char* label;
};

constexpr EmploymentName kEmploymentNames[] = {
    {EmploymentType::casual, "casual", "Casual"},
    {EmploymentType::partTime, "partTime", "Part time"},
    {EmploymentType::fullTime, "fullTime", "Full time"},
};

// Each EmploymentType needs a row in the table, because the search result is dereferenced without
// a test for the end. The reference points into a constant table, so it stays valid after the
// call.
const EmploymentName& employmentName(EmploymentType type)
{
    return *std::find_if(std::begin(kEmploymentNames), std::end(kEmploymentNames),
                         [type](const EmploymentName& entry) { return entry.type == type; });
}

// An absent PIN and an empty one both give no hash, so hasPin is false for either. create,
// copyWith and the reading of old records all rely on this.
std::optional<QString> hashOf(const QString& id, const std::optional<QString>& pin)
{
    if (!pin || pin->isEmpty())
        return std::nullopt;
    return staffPinHash(id, *pin);
}

// Floating numbers from the table count when they have no fraction; so does a text of digits.
std::optional<int> wholeNumber(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The limit is tested before the cast, since converting a double outside the range of int
        // is undefined. So 38.0 gives 38, while 38.5 and 2e9 give none.
        if (std::isfinite(number) && number == std::floor(number) && std::abs(number) <= 1e9)
            return int(number);
        return std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        // Surrounding spaces are accepted, so " 38 " gives 38; "38.5", an empty text or a number
        // too large for int fails and ends as none.
        const int number = value.toString().trimmed().toInt(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

// Lenient: a value that is missing or no array gives an empty list, and elements that are no
// objects are skipped instead of failing the whole record.
template <typename T>
QList<T> mapsOf(const QJsonValue& value)
{
    QList<T> out;
    for (const QJsonValue& element : value.toArray())
        if (element.isObject())
            out.append(T::fromMap(element.toObject()));
    return out;
}

template <typename T>
QJsonArray mapList(const QList<T>& values)
{
    QJsonArray out;
    for (const T& value : values)
        out.append(value.toMap());
    return out;
}

}  // namespace

QString dbName(EmploymentType type) { return QString::fromLatin1(employmentName(type).stored); }
QString label(EmploymentType type) { return QString::fromLatin1(employmentName(type).label); }

std::optional<EmploymentType> employmentTypeFromDbName(const std::optional<QString>& name)
{
    if (!name)
        return std::nullopt;
    for (const EmploymentName& entry : kEmploymentNames)
        if (*name == QLatin1String(entry.stored))
            return entry.type;
    return std::nullopt;
}

QString staffPinHash(const QString& staffId, const QString& pin)
{
    // With the id in front, two members with the same PIN get different hashes. It also ties the
    // hash to the id: under another id the same PIN would no longer match.
    const QByteArray text = (staffId + QLatin1Char(':') + pin).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

Staff Staff::create(StaffFields fields, const Clock& clock)
{
    Staff staff;
    // Settled before the PIN is hashed below, which needs the final id whether it was given or
    // generated.
    staff.id = fields.id.value_or(generateId());
    staff.username = std::move(fields.username);
    staff.timestamp = fields.timestamp.value_or(toIso8601WithTz(clock.now()));
    // Uses staff.id and not fields.id, which is none when the id was generated above.
    staff.pinHash = hashOf(staff.id, fields.pin);
    staff.name = std::move(fields.name);
    staff.initials = std::move(fields.initials);
    staff.phone = std::move(fields.phone);
    staff.email = std::move(fields.email);
    staff.permissions = std::move(fields.permissions);
    staff.enabled = fields.enabled;
    staff.onRoster = fields.onRoster;
    staff.roles = std::move(fields.roles);
    staff.employmentType = fields.employmentType;
    staff.maxHoursPerWeek = fields.maxHoursPerWeek;
    staff.availability = std::move(fields.availability);
    staff.availabilityExceptions = std::move(fields.availabilityExceptions);
    return staff;
}

namespace {

using StaffField = fields::Field<Staff>;

// In the order the device's copy keeps them; the id is read before the PIN it salts.
const fields::Table<Staff, 16> kStaffFields{
    fields::needed<&Staff::id>("id"),
    fields::needed<&Staff::username>("uname"),
    fields::needed<&Staff::timestamp>("date"),
    StaffField{"pinHash", [](const Staff& staff, QJsonObject& map, const QString& key) { insertSet(map, key, staff.pinHash); },
               [](Staff& staff, const JsonFields& fields, const QJsonObject&, const QString& key) {
                   // A record from before PINs were hashed holds the PIN itself.
                   staff.pinHash = fields.optional<QString>(key);
                   // A stored hash wins, and the clear PIN is looked at only without one. The
                   // table has no "pin" entry of its own, so a record written back no longer
                   // carries the clear text.
                   if (!staff.pinHash)
                       staff.pinHash = hashOf(staff.id, fields.optional<QString>(QStringLiteral("pin")));
               }},
    fields::maybe<&Staff::name>("name"),
    fields::maybe<&Staff::initials>("initials"),
    fields::maybe<&Staff::phone>("phone"),
    fields::maybe<&Staff::email>("email"),
    // Unlike a new record, a stored one without the flag is disabled.
    fields::plain<&Staff::enabled>("enabled"),
    StaffField{"perm",
               [](const Staff& staff, QJsonObject& map, const QString& key) {
                   // An empty list is left out of the map; reading a map without the key leaves
                   // the list empty again, so the round trip agrees.
                   if (!staff.permissions.isEmpty())
                       map.insert(key, QJsonArray::fromStringList(permissionsToDbNames(staff.permissions)));
               },
               [](Staff& staff, const JsonFields& fields, const QJsonObject&, const QString& key) {
                   if (fields.optional<QJsonArray>(key))
                       staff.permissions = permissionsFromDbNames(fields.texts(key));
               }},
    StaffField{"offRoster",
               [](const Staff& staff, QJsonObject& map, const QString& key) {
                   // Stored the other way round from the field: the key appears only for a member
                   // who is off the roster, so a record without it means on the roster.
                   if (!staff.onRoster)
                       map.insert(key, true);
               },
               [](Staff& staff, const JsonFields&, const QJsonObject& map, const QString& key) {
                   // Only a JSON true takes the member off the roster. A missing key, false or the
                   // text "true" all leave them on it.
                   staff.onRoster = map.value(key) != QJsonValue(true);
               }},
    StaffField{"roles",
               [](const Staff& staff, QJsonObject& map, const QString& key) {
                   if (!staff.roles.isEmpty())
                       map.insert(key, QJsonArray::fromStringList(staff.roles));
               },
               [](Staff& staff, const JsonFields&, const QJsonObject& map, const QString& key) {
                   for (const QJsonValue& role : map.value(key).toArray()) {
                       // Roles that are not texts are converted, so a stored number 7 becomes "7";
                       // nulls and entries with no text are dropped below.
                       const QString text = role.isString() ? role.toString() : role.toVariant().toString();
                       if (!role.isNull() && !role.isUndefined() && !text.isEmpty())
                           staff.roles.append(text);
                   }
               }},
    StaffField{"empType",
               [](const Staff& staff, QJsonObject& map, const QString& key) {
                   if (staff.employmentType)
                       map.insert(key, dbName(*staff.employmentType));
               },
               [](Staff& staff, const JsonFields& fields, const QJsonObject&, const QString& key) {
                   // An unknown name reads as none, and the key is then left out when the record
                   // is written.
                   staff.employmentType = employmentTypeFromDbName(fields.optional<QString>(key));
               }},
    StaffField{"maxHrs", [](const Staff& staff, QJsonObject& map, const QString& key) { insertSet(map, key, staff.maxHoursPerWeek); },
               [](Staff& staff, const JsonFields&, const QJsonObject& map, const QString& key) {
                   // A value that is no whole number, such as 38.5, reads as no limit instead of
                   // failing the record.
                   staff.maxHoursPerWeek = wholeNumber(map.value(key));
               }},
    StaffField{"avail",
               [](const Staff& staff, QJsonObject& map, const QString& key) {
                   if (!staff.availability.isEmpty())
                       map.insert(key, mapList(staff.availability));
               },
               [](Staff& staff, const JsonFields&, const QJsonObject& map, const QString& key) {
                   staff.availability = mapsOf<AvailabilityWindow>(map.value(key));
               }},
    StaffField{"availEx",
               [](const Staff& staff, QJsonObject& map, const QString& key) {
                   if (!staff.availabilityExceptions.isEmpty())
                       map.insert(key, mapList(staff.availabilityExceptions));
               },
               [](Staff& staff, const JsonFields&, const QJsonObject& map, const QString& key) {
                   staff.availabilityExceptions = mapsOf<AvailabilityException>(map.value(key));
               }},
};

}  // namespace

Staff Staff::fromMap(const QJsonObject& map)
{
    return fields::read(map, kStaffFields);
}

QJsonObject Staff::toMap() const
{
    return fields::write(*this, kStaffFields);
}

// QJsonObject sorts its keys, so "date" would come before "id". Walking the table's keys and
// copying each value into an ordered object restores the table's order: "id", "uname", "date" and
// so on. Keys that toMap left out are skipped.
QString Staff::toJson() const
{
    const QJsonObject map = toMap();
    OrderedJsonObject ordered;
    for (const char* key : fields::keysOf(kStaffFields))
        if (const auto value = map.constFind(QLatin1String(key)); value != map.constEnd())
            ordered.insert(QLatin1String(key), *value);
    return QString::fromUtf8(ordered.toJson());
}

// Starts from a full copy and overwrites just what the changes hold, so a field added to Staff is
// carried over even before StaffChanges knows it.
Staff Staff::copyWith(const StaffChanges& changes) const
{
    Staff next = *this;
    if (changes.username)
        next.username = *changes.username;
    // An empty PIN makes hashOf return none, which removes the stored hash. The id cannot change
    // here, so an untouched hash stays valid.
    if (changes.pin)
        next.pinHash = hashOf(id, changes.pin);
    // The optional texts can be replaced but not set back to none: none in the changes means
    // "keep", and an empty text is stored as an empty text.
    if (changes.name)
        next.name = changes.name;
    if (changes.initials)
        next.initials = changes.initials;
    if (changes.email)
        next.email = changes.email;
    if (changes.phone)
        next.phone = changes.phone;
    if (changes.enabled)
        next.enabled = *changes.enabled;
    if (changes.onRoster)
        next.onRoster = *changes.onRoster;
    if (changes.permissions)
        next.permissions = *changes.permissions;
    if (changes.roles)
        next.roles = *changes.roles;
    // Since none already means "keep", removing the value needs a flag of its own. The weekly
    // hours below work the same way.
    if (changes.clearEmploymentType)
        next.employmentType.reset();
    else if (changes.employmentType)
        next.employmentType = changes.employmentType;
    if (changes.clearMaxHours)
        next.maxHoursPerWeek.reset();
    else if (changes.maxHoursPerWeek)
        next.maxHoursPerWeek = changes.maxHoursPerWeek;
    if (changes.availability)
        next.availability = *changes.availability;
    if (changes.availabilityExceptions)
        next.availabilityExceptions = *changes.availabilityExceptions;
    return next;
}

// Hashes the typed PIN with this member's id and compares the hex texts. The tests run in order:
// an empty entry is refused before hashing, and a member without a PIN matches nothing, which also
// guards the dereference.
bool Staff::pinMatches(const QString& typed) const
{
    return !typed.isEmpty() && pinHash && staffPinHash(id, typed) == *pinHash;
}

// Missing names and initials become empty texts here. displayName and initialsOrDefault go through
// this entry, so a change to it also changes what they show and the sort order.
StaffEntry Staff::entry() const
{
    return StaffEntry{.id = id,
                      .name = name.value_or(QString()),
                      .hasPin = hasPin(),
                      .enabled = enabled,
                      .levels = permissions,
                      .initials = initials.value_or(QString()),
                      .username = username};
}

QString Staff::displayName() const { return entry().displayName(); }
std::optional<QString> Staff::initialsOrDefault() const { return entry().initialsOrDefault(); }

DayAvailability Staff::availabilityFor(const QDate& date) const
{
    return availabilityOn(date, availabilityExceptions, availability);
}

QString Staff::toString() const
{
    // The single arg call with all eight texts replaces the markers in one pass, so a name that
    // itself contains "%2" is printed as it is. Chained calls would substitute into it.
    return QStringLiteral("Staff(id: %1, username: %2, name: %3, phone: %4, email: %5, permissions: [%6], "
                          "isActive: %7, timestamp: %8)")
        .arg(id, username, textOrNull(name), textOrNull(phone),
             textOrNull(email), permissionsToDbNames(permissions).join(QStringLiteral(", ")),
             enabled ? QStringLiteral("true") : QStringLiteral("false"), timestamp);
}

// Orders by display name, then username, both ignoring case, so "anna" and "Anna" tie on the name
// and the username decides.
bool Staff::compareByDisplayName(const Staff& a, const Staff& b)
{
    const auto key = [](const Staff& s) { return std::tuple(s.displayName().toLower(), s.username.toLower()); };
    const auto ka = key(a);
    const auto kb = key(b);
    if (ka != kb)
        return ka < kb;
    // The id breaks a full tie, which gives records with different ids a fixed order however the
    // list arrived.
    return a.id < b.id;
}

// Sorts its own copy, so the caller's list keeps its order.
QList<Staff> Staff::inDisplayOrder(QList<Staff> staff)
{
    std::stable_sort(staff.begin(), staff.end(), &Staff::compareByDisplayName);
    return staff;
}

}  // namespace brelvo
