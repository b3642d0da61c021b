/*
 * Pins down how a stock count is stored, merged and judged, on plain values with no database.
 * Sessions are built by the two small helpers, changed through calls that return a new copy, and
 * flattened to short text so that a whole list of lines can be compared at once. The later tests
 * feed pairs of local and cloud copies through the repository's two merge functions, first for the
 * lines and then for status and finishing times. The last one checks the arithmetic that decides
 * which differences deserve attention.
 */
#include "fake_clock.h"

#include "features/inventory/data/count_sessions_repository.h"
#include "features/inventory/services/counts/count_variance_service.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The last two fields stay unset, so tests that need a user fill it in themselves.
CountLine line(const QString& itemId, double qty, const QString& at)
{
    return CountLine{itemId, qty, at, std::nullopt, std::nullopt};
}

CountSession session(QList<CountLine> lines)
{
    // No clock is passed, so the id and start time differ from run to run; tests built on this
    // helper must not compare them with fixed text.
    CountSession counted = CountSession::start("s1", {}, std::nullopt);
    counted.lines = std::move(lines);
    return counted;
}

// Keeps the order of the lines, so a comparison also catches a line that moved. Item a counted as
// 5 at t2 reads "a@t2=5".
QStringList describe(const CountSession& merged)
{
    QStringList lines;
    for (const CountLine& each : merged.lines)
        lines.append(each.itemId + "@" + each.at + "=" + QString::number(each.qty));
    return lines;
}

TEST(CountSessionRecords, IdsAreTimeOrderedAndMissingIdsAndStartsAreMadeOnRead)
{
    // Auckland is thirteen hours ahead of UTC on this day, so 09:30:05 local is 20:30:05 the day
    // before. A zone ahead of UTC shows that both id and start time are written in UTC; local time
    // would give another date.
    test::FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 30, 5), QTimeZone("Pacific/Auckland")));
    const QRegularExpression shape(QStringLiteral("^20260301203005#[0-9A-Za-z]{8}$"));
    const CountSession started = CountSession::start("s1", {CountScopeKind::adhoc, std::nullopt}, "Fridge", clock);
    EXPECT_TRUE(shape.match(started.id).hasMatch()) << started.id.toStdString();
    EXPECT_EQ(started.startedAt, QStringLiteral("2026-03-01T20:30:05.000Z"));
    EXPECT_EQ(started.status, CountStatus::open);
    EXPECT_TRUE(started.lines.isEmpty());

    // With no id and no start in the stored object, both come from the clock passed in, in the
    // same form that start() gives them.
    const CountSession read = CountSession::fromJson({{"siteId", "s1"}}, clock);
    EXPECT_TRUE(shape.match(read.id).hasMatch()) << read.id.toStdString();
    EXPECT_EQ(read.startedAt, started.startedAt);
    EXPECT_EQ(read.scope, CountScope{});
    // Even an empty object reads without failing; the site is then an empty string.
    EXPECT_EQ(CountSession::fromJson({}, clock).siteId, QString());
    EXPECT_EQ(started.sk(), "COUNT#" + started.id);
}

TEST(CountSessionRecords, StoredFormsReadTolerantlyAndWriteOnlyWhatIsSet)
{
    struct StatusCase {
        QJsonValue stored;
        CountStatus read;
    };
    // Letter case is ignored, and an unknown word, a null or a number falls back to open, so one
    // odd stored value does not make a session unreadable.
    for (const StatusCase& c : {StatusCase{"POSTED", CountStatus::posted}, StatusCase{"Review", CountStatus::review},
                                StatusCase{"finished", CountStatus::open}, StatusCase{QJsonValue(), CountStatus::open},
                                StatusCase{7, CountStatus::open}})
        EXPECT_EQ(CountSession::fromJson({{"id", "c1"}, {"status", c.stored}}).status, c.read) << c.stored.toString().toStdString();
    // The lookup reports a missing name as no value; the fallback to open appears only when a
    // whole session is read.
    EXPECT_EQ(CountStatuses::fromDbName(std::nullopt), std::nullopt);
    EXPECT_EQ(CountScopeKinds::fromDbName(QStringLiteral("STALE")), CountScopeKind::stale);

    EXPECT_EQ(CountScope::fromJson({{"kind", "Location"}, {"value", "Cool room"}}),
              (CountScope{CountScopeKind::location, QStringLiteral("Cool room")}));
    // A missing or unknown kind reads as the whole site, even when a value is present.
    EXPECT_EQ(CountScope::fromJson({{"value", "x"}}).kind, CountScopeKind::site);
    EXPECT_EQ(CountScope::fromJson({{"kind", "shelf"}}).kind, CountScopeKind::site);

    // Three entries give two lines: the bare 5 is not an object and is skipped, while salt is kept
    // with quantity 0 and an empty time.
    const CountSession read = CountSession::fromJson(
        {{"id", "c1"},
         {"lines", QJsonArray{QJsonObject{{"itemId", "flour"}, {"qty", 3}, {"at", "2026-03-01T20:00:00Z"}},
                              QJsonObject{{"itemId", "salt"}}, QJsonValue(5)}}});
    // Must stop the test on a mismatch, because the checks below index into the list.
    ASSERT_EQ(read.lines.size(), 2);
    EXPECT_EQ(read.lines[0].qty, 3.0);
    EXPECT_EQ(read.lines[1].qty, 0.0);
    EXPECT_EQ(read.lines[1].at, QString());
    EXPECT_TRUE(CountSession::fromJson({{"id", "c1"}, {"lines", QJsonValue()}}).lines.isEmpty());

    const QJsonObject bare = session({line("flour", 2, "t")}).toJson();
    for (const char* key : {"postedAt", "name", "voidedAt"})
        EXPECT_FALSE(bare.contains(key)) << key;
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and not in writing
    // order. Exact key lists also catch an optional field written as null.
    EXPECT_EQ(bare.value("lines").toArray().at(0).toObject().keys(), (QStringList{"at", "itemId", "qty"}));
    EXPECT_EQ(bare.value("scope").toObject().keys(), QStringList{"kind"});
    EXPECT_EQ(bare.value("status").toString(), QStringLiteral("open"));

    CountSession full = CountSession::start("s1", {CountScopeKind::category, "Dairy"}, "Monday");
    // Clearable fields are passed as functions: leaving one out keeps the old value, while a
    // function returning nullopt clears it. A plain optional could not tell these two apart.
    full = full.copyWith({.status = CountStatus::voided,
                          .postedAt = [] { return std::optional<QString>("2026-03-01T21:00:00.000Z"); },
                          .voidedAt = [] { return std::optional<QString>("2026-03-01T22:00:00.000Z"); }});
    full = full.withLine(CountLine{"milk", 1.5, "2026-03-01T20:00:00Z", "u1", "till 2"});
    // Every optional set above has to survive the round trip, so a field added to only one of
    // toJson and fromJson shows up here if it is filled in.
    EXPECT_EQ(CountSession::fromJson(full.toJson()), full);
    EXPECT_EQ(full.toString(), "CountSession(id: " + full.id + ", siteId: s1, status: voided, lines: 1)");
    EXPECT_EQ(full.scope.toString(), QStringLiteral("CountScope(kind: category, value: Dairy)"));
    // The printed labels differ from the JSON keys, for example stockItemId against itemId.
    EXPECT_EQ(full.lines[0].toString(),
              QStringLiteral("CountLine(stockItemId: milk, countedBase: 1.5, countedAt: 2026-03-01T20:00:00Z)"));
}

TEST(CountSessionRecords, WithLineReplacesInPlaceAndCopyWithClearsOnlyWhatItIsGiven)
{
    const CountSession counted = session({line("a", 1, "t1"), line("b", 2, "t1")});
    // Counting a again replaces its line where it stands, leaving one line per item; an item not
    // yet counted, such as c below, goes to the end.
    const CountSession again = counted.withLine(line("a", 5, "t2"));
    EXPECT_EQ(describe(again), (QStringList{"a@t2=5", "b@t1=2"}));
    EXPECT_EQ(describe(again.withLine(line("c", 1, "t3"))), (QStringList{"a@t2=5", "b@t1=2", "c@t3=1"}));
    EXPECT_EQ(again.lineFor("b")->qty, 2);
    EXPECT_FALSE(again.lineFor("z"));

    const CountSession posted = counted.copyWith({.postedAt = [] { return std::optional<QString>("p"); }});
    // Changing only the status must leave the posting time alone.
    EXPECT_EQ(posted.copyWith({.status = CountStatus::posted}).postedAt, QStringLiteral("p"));
    EXPECT_EQ(posted.copyWith({.postedAt = [] { return std::optional<QString>(); }}).postedAt, std::nullopt);
    EXPECT_EQ(line("a", 1, "t").copyWith([] { return std::optional<QString>("u9"); }).user, QStringLiteral("u9"));
}

TEST(CountSessionRecords, MergingKeepsTheLaterCountOfEachItemAndDropsWhatTheSenderRemoved)
{
    struct Case {
        const char* name;
        QList<CountLine> local;
        // No value means that the cloud has no copy yet, which is different from a copy without
        // lines.
        std::optional<QList<CountLine>> remote;
        QSet<QString> removed;
        QStringList merged;
    };
    // Times are short text, with "09" before "10". Removal applies to the cloud's lines only: in
    // the last case the cloud's b at 10 would beat the local b at 09, but it is dropped first and
    // the recount stays. With no cloud copy, the removed set has no effect.
    const QList<Case> cases{
        {"no cloud copy", {line("a", 1, "09"), line("b", 2, "09")}, std::nullopt, {"b"}, {"a@09=1", "b@09=2"}},
        {"the cloud's later count stays", {line("a", 1, "09")}, {{line("a", 4, "10"), line("b", 2, "08")}}, {},
         {"a@10=4", "b@08=2"}},
        {"the sender wins a tie", {line("a", 1, "10")}, {{line("a", 4, "10")}}, {}, {"a@10=1"}},
        {"removed on the sender", {line("a", 1, "11"), line("c", 3, "09")}, {{line("a", 4, "10"), line("b", 2, "10")}},
         {"b"}, {"a@11=1", "c@09=3"}},
        {"removed and counted again", {line("b", 7, "09")}, {{line("b", 2, "10")}}, {"b"}, {"b@09=7"}},
    };
    for (const Case& c : cases) {
        const CountSession local = session(c.local).copyWith({.status = CountStatus::review});
        std::optional<CountSession> remote;
        // The remote copy is given another status so that the check below can tell whose status
        // the line merge carries over: the local one.
        if (c.remote)
            remote = local.copyWith({.lines = *c.remote, .status = CountStatus::open});
        const CountSession merged = CountSessionsRepository::mergeLines(local, remote, c.removed);
        EXPECT_EQ(describe(merged), c.merged) << c.name;
        EXPECT_EQ(merged.status, CountStatus::review) << c.name;
    }
}

TEST(CountSessionRecords, ASendKeepsTheFurtherStatusAndTheFinishingTimesOfTheSideThatHasThem)
{
    // Builds the function that copyWith expects, so at("A") reads as setting the time to A.
    const auto at = [](const char* text) { return [text] { return std::optional<QString>(text); }; };
    const CountSession open = session({line("a", 1, "09")});
    const CountSession postedA = open.copyWith({.status = CountStatus::posted, .postedAt = at("A")});
    const CountSession postedB = open.copyWith({.status = CountStatus::posted, .postedAt = at("B")});
    const CountSession voided = postedA.copyWith({.status = CountStatus::voided, .voidedAt = at("V")});
    struct Case {
        const char* name;
        CountSession local;
        std::optional<CountSession> cloud;
        CountStatus status;
        std::optional<QString> postedAt;
        std::optional<QString> voidedAt;
    };
    // The further status wins from either side, with voided beyond posted beyond open. For times
    // the cloud's value comes first and the local one fills a gap: in "voided here" the result is
    // voided at V from the local copy, yet posted at B from the cloud.
    for (const Case& c : {Case{"stale open copy", open, postedA, CountStatus::posted, "A", std::nullopt},
                          Case{"posted here", postedA, open, CountStatus::posted, "A", std::nullopt},
                          Case{"posted on both", postedB, postedA, CountStatus::posted, "A", std::nullopt},
                          Case{"voided here", voided, postedB, CountStatus::voided, "B", "V"},
                          Case{"voided there", postedB, voided, CountStatus::voided, "A", "V"},
                          Case{"first send", postedB, std::nullopt, CountStatus::posted, "B", std::nullopt}}) {
        const CountSession merged = CountSessionsRepository::mergeForSend(c.local, c.cloud, {});
        EXPECT_EQ(merged.status, c.status) << c.name;
        EXPECT_EQ(merged.postedAt, c.postedAt) << c.name;
        EXPECT_EQ(merged.voidedAt, c.voidedAt) << c.name;
    }
}

TEST(CountVarianceFigures, DifferencesAreFlaggedByValueByShareOrWhenNothingWasExpected)
{
    struct Case {
        const char* name;
        double expected;
        double counted;
        double unitCost;
        bool flagged;
        std::optional<double> pct;
    };
    // The limits used below are 20 percent and a value of 50. Short 2 of 100 is only 2 percent but
    // worth 60, so it is flagged; 3 of 10 is worth 3 but is 30 percent. With nothing expected
    // there is no share to compute, and 5 units worth 10 are flagged anyway.
    for (const Case& c : {Case{"short 2 at 30", 100, 98, 30, true, 2},
                          Case{"15 % worth 15", 100, 85, 1, false, 15},
                          Case{"30 %", 10, 7, 1, true, 30},
                          Case{"nothing expected", 0, 5, 2, true, std::nullopt},
                          Case{"rounding", 10, 10 + 5e-10, 100, false, 5e-9}}) {
        // The fourth field is subtracted from the third to get the expected amount, so 103 and 3
        // give 100. Were it ignored, the percentages below would not match.
        const CountVariance variance{line("a", c.counted, "t"), std::nullopt, c.expected + 3, 3, c.unitCost};
        EXPECT_EQ(variance.flagged(20, 50), c.flagged) << c.name;
        // Guards the dereference that follows. The percentage carries no sign: a shortage of 2 in
        // 100 gives 2.
        ASSERT_EQ(variance.variancePct().has_value(), c.pct.has_value()) << c.name;
        if (c.pct)
            EXPECT_NEAR(*variance.variancePct(), *c.pct, 1e-6) << c.name;
    }
    const CountVariance surplus{line("a", 5, "t"), std::nullopt, 0, 0, 2};
    // Unlike the percentage, the value is signed: 5 extra at 2 give 10, and 2 missing at 30 give
    // -60.
    EXPECT_EQ(surplus.value(), 10);
    const CountVariance shortage{line("a", 8, "t"), std::nullopt, 10, 0, 30};
    EXPECT_EQ(shortage.value(), -60);
    // A gap of 5e-10 counts as rounding noise and not as a difference.
    EXPECT_FALSE((CountVariance{line("a", 7 + 5e-10, "t"), std::nullopt, 7, 0, 1}).hasDifference());
}

}  // namespace
}  // namespace brelvo
