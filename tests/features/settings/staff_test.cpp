/*
 * Pins down the record of a staff member: which stored keys are required, which values are refused
 * or dropped, how a PIN becomes a hash, and how records are copied, named and sorted. Everything
 * runs on values in memory, without a database. Records arise by create from fields, by fromMap
 * from stored JSON or by copyWith from another record, and toMap and toJson lead back to the
 * stored form. The id is also the salt of the PIN hash, so a hash belongs to one member only.
 */
#include "exceptions/format_exception.h"
#include "features/settings/model/staff.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Starts from a map that fromMap accepts and lays the extra keys over it. Inserting an existing
// key replaces its value, so {"uname", 3} turns "mia" into a number and spoils just that key.
QJsonObject storedMember(QJsonObject extra = {})
{
    QJsonObject map{{"id", "st1"}, {"uname", "mia"}, {"date", "2026-03-01T09:30:00.000+13:00"}, {"enabled", true}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

TEST(StaffRecord, PinIsKeptAsTheSaltedHashOtherDevicesCompute)
{
    // printf '%s' 'st1:4321' | sha256sum
    const QString expected = QStringLiteral("5fb61cf642bb6f811bd8d8aeed2e3ead7c163a02a094e1d082d4ccee853934b4");
    // The id is set by hand because it goes into the hash; with a generated one the expected value
    // could not be written down.
    const Staff staff = Staff::create({.username = "mia", .id = "st1", .pin = "4321"});
    EXPECT_EQ(staff.pinHash, expected);
    EXPECT_TRUE(staff.pinMatches("4321"));
    EXPECT_FALSE(staff.pinMatches("4322"));
    EXPECT_FALSE(staff.pinMatches(""));
    // An empty PIN means no PIN, so it is not hashed, and a member without one matches nothing.
    EXPECT_FALSE(Staff::create({.username = "x", .pin = ""}).hasPin());
    EXPECT_FALSE(Staff::create({.username = "x"}).pinMatches("4321"));
    // The same PIN gives another hash for another member.
    EXPECT_NE(staffPinHash("st2", "4321"), *staff.pinHash);
}

TEST(StaffRecord, LegacyClearPinMatchesAtOnceAndIsNeverWrittenBack)
{
    const Staff staff = Staff::fromMap(storedMember({{"pin", "2468"}}));
    EXPECT_TRUE(staff.pinMatches("2468"));
    // Asked a second time to show that a successful match does not alter what the next one
    // compares against.
    EXPECT_TRUE(staff.pinMatches("2468"));
    const QJsonObject map = staff.toMap();
    EXPECT_FALSE(map.contains("pin"));
    EXPECT_EQ(map.value("pinHash").toString(), staffPinHash("st1", "2468"));
    EXPECT_FALSE(staff.toJson().contains("2468"));
    EXPECT_FALSE(staff.toString().contains(*staff.pinHash));
    EXPECT_FALSE(staff.toString().contains("2468"));
    // A stored hash is taken as it stands, whatever a clear "pin" beside it says.
    EXPECT_EQ(Staff::fromMap(storedMember({{"pinHash", "abc"}, {"pin", "1"}})).pinHash, "abc");
}

TEST(StaffRecord, ReadsTheStoredFormsKeys)
{
    // A stored member without the "enabled" key counts as disabled, while a newly created one
    // starts enabled. The two defaults differ on purpose of the test, so keep them apart.
    EXPECT_FALSE(Staff::fromMap(QJsonObject{{"id", "a"}, {"uname", "b"}, {"date", "c"}}).enabled);
    EXPECT_TRUE(Staff::create({.username = "b"}).enabled);

    // Two stored entries end up as one level, so the list that is read back holds manager once.
    const Staff levels = Staff::fromMap(storedMember({{"perm", QJsonArray{"MGR", "manager"}}}));
    EXPECT_EQ(levels.permissions, QList<Permissions>{Permissions::manager});
    EXPECT_FALSE(Staff::fromMap(storedMember()).toMap().contains("perm"));

    // The employment type must match in case. An unknown spelling reads as no type and does not
    // throw.
    EXPECT_EQ(Staff::fromMap(storedMember({{"empType", "Casual"}})).employmentType, std::nullopt);
    EXPECT_EQ(Staff::fromMap(storedMember({{"empType", "casual"}})).employmentType, EmploymentType::casual);

    // Only whole numbers count, whether stored as a number or as text: 40.0 gives 40, but 37.5 is
    // dropped, not rounded.
    const struct {
        QJsonValue stored;
        std::optional<int> read;
    } hours[] = {{40, 40}, {40.0, 40}, {"40", 40}, {37.5, std::nullopt}, {"forty", std::nullopt}};
    for (const auto& row : hours)
        EXPECT_EQ(Staff::fromMap(storedMember({{"maxHrs", row.stored}})).maxHoursPerWeek, row.read)
            << QJsonDocument(QJsonArray{row.stored}).toJson().toStdString();

    // The stored key has the opposite sense of the field: offRoster true becomes onRoster false. A
    // member on the roster writes no key at all.
    EXPECT_TRUE(Staff::fromMap(storedMember({{"offRoster", false}})).onRoster);
    EXPECT_FALSE(Staff::fromMap(storedMember({{"offRoster", true}})).onRoster);
    EXPECT_FALSE(Staff::fromMap(storedMember()).toMap().contains("offRoster"));
    // Empty and null roles are dropped and the number 3 becomes the text "3", so a mixed list
    // still loads.
    EXPECT_EQ(Staff::fromMap(storedMember({{"roles", QJsonArray{"barista", "", QJsonValue(), 3}}})).roles,
              (QStringList{"barista", "3"}));

    const Staff roster = Staff::fromMap(storedMember(
        {{"avail", QJsonArray{QJsonObject{{"days", QJsonArray{1, 2}}, {"from", "09:00"}, {"to", "17:00"}}, "junk"}}}));
    // The "junk" entry is skipped and the valid window kept. The size is asserted first because
    // the next line indexes into the list.
    ASSERT_EQ(roster.availability.size(), 1);
    EXPECT_EQ(roster.availability[0].from, "09:00");
}

TEST(StaffRecord, RefusesMissingOrMistypedKeys)
{
    // Each map has one thing wrong. A missing id, a number for a name or phone, a text for a flag
    // or list, and a number among the levels all make the whole record fail, unlike the lenient
    // keys above.
    const QJsonObject broken[] = {
        QJsonObject{{"uname", "b"}, {"date", "c"}},
        storedMember({{"uname", 3}}),
        storedMember({{"enabled", "yes"}}),
        storedMember({{"perm", QJsonArray{"mgr", 1}}}),
        storedMember({{"perm", "mgr"}}),
        storedMember({{"phone", 21}}),
    };
    for (const QJsonObject& map : broken)
        EXPECT_THROW(Staff::fromMap(map), FormatException) << QJsonDocument(map).toJson().toStdString();
}

TEST(StaffRecord, MapFormRoundTripsInItsKeyOrder)
{
    const Staff staff = Staff::create({.username = "mia",
                                       .id = "st1",
                                       .timestamp = "2026-03-01T09:30:00.000+13:00",
                                       .pin = "1",
                                       .name = "Mia Tane",
                                       .permissions = {Permissions::admin, Permissions::staff},
                                       .onRoster = false,
                                       .roles = {"barista"},
                                       .employmentType = EmploymentType::partTime,
                                       .maxHoursPerWeek = 30});
    EXPECT_EQ(Staff::fromMap(staff.toMap()), staff);
    const QString json = staff.toJson();
    // QJsonObject sorts its keys by name, which would put "date" before "id", so this order shows
    // that toJson arranges the keys itself.
    EXPECT_TRUE(json.startsWith(R"({"id":"st1","uname":"mia","date":)")) << json.toStdString();
    EXPECT_LT(json.indexOf("\"enabled\""), json.indexOf("\"perm\""));
    EXPECT_TRUE(json.contains(R"("perm":["adm","stf"])"));
    EXPECT_TRUE(json.contains(R"("empType":"partTime","maxHrs":30)"));
}

TEST(StaffRecord, CopyWithKeepsIdentityAndPinUnlessAsked)
{
    // No id or time is given here, so create supplies them, and the copy must carry the same ones
    // on.
    const Staff staff = Staff::create({.username = "mia", .pin = "1234", .maxHoursPerWeek = 20});
    const Staff renamed = staff.copyWith({.name = "Mia"});
    EXPECT_EQ(renamed.id, staff.id);
    EXPECT_EQ(renamed.timestamp, staff.timestamp);
    EXPECT_EQ(renamed.pinHash, staff.pinHash);
    // Leaving the PIN out of the changes keeps the hash; giving an empty one removes it.
    EXPECT_FALSE(staff.copyWith({.pin = ""}).hasPin());
    EXPECT_TRUE(staff.copyWith({.pin = "9"}).pinMatches("9"));
    // When a new value and its clear flag come together, the flag wins: 30 is ignored and no limit
    // remains.
    EXPECT_EQ(staff.copyWith({.maxHoursPerWeek = 30, .clearMaxHours = true}).maxHoursPerWeek, std::nullopt);
    EXPECT_EQ(staff.copyWith({.employmentType = EmploymentType::casual, .clearEmploymentType = true}).employmentType,
              std::nullopt);
}

TEST(StaffRecord, NamesAndDisplayOrder)
{
    EXPECT_EQ(Staff::create({.username = "jb", .name = "", .initials = "JB"}).displayName(), "JB");
    EXPECT_EQ(Staff::create({.username = "jb"}).displayName(), "jb");
    // Takes the first letters of the first two words in capitals. Extra spaces make no empty
    // words, and the third word "zc" is not used.
    EXPECT_EQ(Staff::create({.username = "u", .name = "  xa  yb zc"}).initialsOrDefault(), "XY");
    EXPECT_EQ(Staff::create({.username = "u", .name = "zc"}).initialsOrDefault(), "Z");
    EXPECT_EQ(Staff::create({.username = "u", .name = ""}).initialsOrDefault(), std::nullopt);

    const Staff b = Staff::create({.username = "b", .id = "1", .name = "Ana"});
    const Staff a2 = Staff::create({.username = "a", .id = "3", .name = "ana"});
    const Staff a1 = Staff::create({.username = "A", .id = "2", .name = "ANA"});
    const Staff zed = Staff::create({.username = "z", .id = "0", .name = "Zed"});
    // The three spellings of Ana tie on the name. Username then puts both a's ahead of b despite
    // its lower id, and a1 (id 2) comes before a2 (id 3) although it was given later. Zed is last
    // in spite of id 0.
    const QList<Staff> given{zed, b, a2, a1};
    const QList<Staff> sorted = Staff::inDisplayOrder(given);
    QStringList ids;
    for (const Staff& s : sorted)
        ids.append(s.id);
    EXPECT_EQ(ids, (QStringList{"2", "3", "1", "0"}));
    // Sorting returns a new list and leaves the one passed in as it was.
    EXPECT_EQ(given.first().id, "0");
}

}  // namespace
