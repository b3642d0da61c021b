/*
 * Checks the shape, order and randomness of generated identifiers. A fake clock fixes the time
 * part and a scripted random source fixes the draws where an exact value is expected; elsewhere a
 * pattern is matched over repeated draws. The change ids are tested as a sequence, because the
 * generator must remember the last id to stay in order when the clock stands still or goes back.
 */
#include "fake_clock.h"

#include "utils/id_gen.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

using namespace brelvo;

namespace {

QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
}

struct IdShape {
    const char* name;
    std::function<QString(test::FakeClock&)> make;
    const char* pattern;
};

class IdShapes : public ::testing::TestWithParam<IdShape> {};

}  // namespace

TEST_P(IdShapes, HaveTheirShape)
{
    test::FakeClock clock(utc("2025-01-02T03:04:05.678Z"));
    // The anchors make the pattern cover the whole id, so extra characters fail too.
    const QRegularExpression shape(QStringLiteral("^%1$").arg(QLatin1String(GetParam().pattern)));
    for (int i = 0; i < 50; ++i) {
        const QString id = GetParam().make(clock);
        EXPECT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
    }
}

// Time digits run from year to millisecond; three microsecond digits follow only when they are not
// zero. A length of 10 cuts them after the hour.
INSTANTIATE_TEST_SUITE_P(
    Identifiers, IdShapes,
    ::testing::Values(
        IdShape{"long", [](test::FakeClock&) { return idGen14(); }, "[0-9a-zA-Z]{14}"},
        IdShape{"generated", [](test::FakeClock&) { return generateId(); }, "[0-9a-zA-Z]{14}"},
        IdShape{"short", [](test::FakeClock&) { return idGen8(); }, "[0-9a-zA-Z]{8}"},
        IdShape{"random_name", [](test::FakeClock&) { return nanoid(); }, "[-_0-9a-zA-Z]{21}"},
        IdShape{"time_ordered", [](test::FakeClock& clock) { return timeOrderedId(clock); },
                "20250102030405#[0-9a-zA-Z]{8}"},
        IdShape{"all_digits_ms", [](test::FakeClock& clock) { return idFromDate(std::nullopt, clock); },
                "20250102030405678"},
        IdShape{"all_digits_us",
                [](test::FakeClock& clock) {
                    // The same clock serves all fifty rounds, so it is set back first; otherwise
                    // the second round would end in 018.
                    clock.setNow(utc("2025-01-02T03:04:05.678Z"));
                    clock.advance(std::chrono::microseconds(9));
                    return idFromDate(std::nullopt, clock);
                },
                "20250102030405678009"},
        IdShape{"hour_digits", [](test::FakeClock& clock) { return idFromDate(10, clock); }, "2025010203"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Identifiers, DrawEveryCharacterWithoutModuloBias)
{
    // 2^32 is not a multiple of 62: the top four values would favour "0" to "3" and are drawn again.
    test::ScriptedRandomSource random({0xFFFFFFFFu, 0xFFFFFFFCu, 61, 0});
    // The first two draws are thrown away; 61 picks the last character, Z, and 0 the first.
    EXPECT_EQ(idGen(2, random), QStringLiteral("Z0"));
    EXPECT_THROW(nanoid(u"", 5), std::invalid_argument);
}

TEST(Identifiers, ChangeIdsTakenOnAFrozenClockAreAllDifferentAndInOrder)
{
    test::FakeClock clock(utc("2025-01-02T03:04:05.000Z"));
    ChangeIdGenerator ids(clock);
    std::vector<QString> taken;
    for (int i = 0; i < 10000; ++i)
        taken.push_back(ids.next());
    EXPECT_EQ(std::set<QString>(taken.begin(), taken.end()).size(), taken.size());
    // Sorting is by text: the 17-digit first id is a prefix of the 20-digit second one, so it
    // comes first.
    EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end()));
    EXPECT_EQ(taken.front(), QStringLiteral("20250102030405000"));
    EXPECT_EQ(taken[1], QStringLiteral("20250102030405000001"));

    // A clock that moved on is taken as it is; one that went back does not break the order.
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(ids.next(), QStringLiteral("20250102030406000"));
    clock.setNow(utc("2025-01-02T03:04:00.000Z"));
    // The clock is now six seconds behind the last id, so the next one is that id plus a
    // microsecond.
    EXPECT_EQ(ids.next(), QStringLiteral("20250102030406000001"));
}
