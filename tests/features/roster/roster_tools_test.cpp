// The roster's AI tools and the AI draft: the handlers called with the model's JSON against
// DynamoDB Local and the reporting fake on PostgreSQL, and drafts played by a scripted model.

#include "dynamo_table.h"
#include "fake_clock.h"
#include "fake_lambda_service.h"
#include "local_cloud.h"
#include "postgres_peer.h"
#include "reporting_on_postgres.h"
#include "roster_sales.h"
#include "recording_ai_log_sink.h"
#include "run_task.h"
#include "scripted_llm_provider.h"
#include "signed_in_session.h"
#include "tcp_relay.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "core/clients/cloud_table.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "core/session/current_staff_id.h"
#include "core/session/staff_list.h"
#include "features/ai/services/ai_log_sink.h"
#include "features/ai/services/llm_provider.h"
#include "features/ai/services/tool_registry.h"
#include "features/roster/data/roster_remote_repository.h"
#include "features/roster/services/roster_draft.h"
#include "features/roster/services/roster_tools.h"
#include "features/settings/data/staff_list_providers.h"
#include "features/settings/data/staff_remote_repository.h"
#include "utils/dynamo_attributes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <stdexcept>

namespace brelvo {
namespace {

using namespace std::chrono_literals;
using test::ScriptedLlmProvider;

const QTimeZone toolsZone("Pacific/Auckland");

Staff toolStaff(const QString& id, const QString& name, QStringList roles = {})
{
    Staff staff = Staff::create(StaffFields{.username = id.toLower(), .id = id, .name = name, .roles = std::move(roles)});
    return staff;
}

// Malformed text or a top-level array gives an empty object instead of an error, so a typo in an
// expected value shows up as a failed comparison. An array has to be wrapped in an object and
// taken out by its key.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

ToolCall call(const QString& name, QJsonObject input, const QString& id)
{
    return ToolCall{.id = id, .name = name, .input = std::move(input)};
}

// Builds two-hour shifts that start an hour apart, so neighbours overlap: a count of 3 gives
// 07:00-09:00, 08:00-10:00 and 09:00-11:00. Up to 15 shifts stay within the day; a sixteenth would
// end at 24:00.
QJsonArray openShifts(const QString& date, int count)
{
    QJsonArray shifts;
    for (int i = 0; i < count; ++i)
        shifts.append(QJsonObject{{"date", date}, {"from", QStringLiteral("%1:00").arg(7 + i, 2, 10, QLatin1Char('0'))},
                                  {"to", QStringLiteral("%1:00").arg(9 + i, 2, 10, QLatin1Char('0'))}});
    return shifts;
}

// Site s1 on a fake clock in Auckland on Wednesday 12 March 2025: its shifts and staff in a table
// of DynamoDB Local of the test's own, its sales in PostgreSQL behind the reporting fake, and a
// scripted model.
class RosterTools : public testing::Test {
protected:
    void SetUp() override
    {
        reporting.start(toolsZone, QDateTime(QDate(2025, 3, 12), QTime(10, 0), toolsZone));
        pg.exec(test::kRosterSalesSchema);
        // The demand tests should count three of these orders. On 12 March the four-week window
        // opens on 12 February, which leaves out o4, and x1 belongs to another site.
        pg.exec(R"(
            INSERT INTO sale_item VALUES ('s1', 'o1', '2025-03-03 09:10'), ('s1', 'o2', '2025-03-03 09:20'),
                                         ('s1', 'o3', '2025-03-10 09:30'), ('s1', 'o4', '2025-02-03 09:30'),
                                         ('s2', 'x1', '2025-03-03 09:10');
        )");
        const QString name = table.name();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            awsCredentialProviderProvider.overrideWithValue(std::shared_ptr<AwsCredentialProvider>(&s.provider, [](auto*) {})),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&s.clock, [](Clock*) {})),
            dynamoServiceProvider.overrideWith([this, name](Ref&) {
                // The client connects through the relay instead of straight to the table, so a
                // test can cut the wire and prove that a tool did not need DynamoDB.
                return DynamoService(test::localDynamoClient(wire.urlFor(table.endpoint()), "BRELVOTEST", {}, 3s),
                                     [name] { return name; }, s.clock);
            }),
            staffRemoteRepositoryProvider.overrideWith([this, name](Ref& ref) {
                ProviderContainer& owner = ref.container();
                // The site is read from the container on each call, not captured here, so the
                // repository follows a site set after it was built. That matters because the site
                // is set further down and one test clears it.
                return std::make_unique<StaffRemoteRepository>(
                    DecimalDocumentClient(test::localDynamoClient(wire.urlFor(table.endpoint()), "BRELVOTEST", {}, 3s)),
                    [name] { return name; }, [&owner] { return owner.read(currentSiteIdProvider); }, s.clock);
            }),
            staffListFutureProvider.overrideWith([this](Ref&) -> QCoro::Task<QList<Staff>> {
                // A copy: the task would move a named member out.
                co_return QList<Staff>(staffList);
            }),
            llmProviderProvider.overrideWithValue(std::shared_ptr<LlmProvider>(&model, [](auto*) {})),
            aiLogSinkProvider.overrideWithValue(std::shared_ptr<AiLogSink>(&sink, [](auto*) {})),
        });
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("boss"));
        // The value is dropped: this read is made for its effect, which is to put the roster tools
        // into the registry. Without it the tests would find no tools to call.
        container->read(rosterToolsRegistrarProvider);
    }
    void TearDown() override
    {
        // The container goes first, while the clock, credentials, model and sink it points to
        // without owning are still alive. The signature check then covers the requests of
        // whichever test has just run.
        container.reset();
        EXPECT_TRUE(fake.signatureProblems().isEmpty());
    }

    // Goes through the registry by tool name, as a model's call would. A result that is not a JSON
    // object comes back as an empty one.
    QJsonObject run(const QString& tool, QJsonObject input = {})
    {
        return test::runTask(container->read(toolRegistryProvider).call(tool, std::move(input)), 20s).toObject();
    }
    // Reads the week back from the table through the repository, so a test can compare what was
    // really written with what a tool claims. The tests pass the Monday of the week.
    QList<Shift> stored(const QDate& week)
    {
        return test::runTask(container->read(rosterRemoteRepositoryProvider).fetchWeek(week), 20s);
    }
    // Writes the item straight into the table, past the container's repository, as another device
    // would. The key must match what the repository looks for: the partition is fixed to site s1
    // and the sort key comes from the repository itself.
    void putElsewhere(const Shift& shift)
    {
        QJsonObject item = shift.toMap();
        item.insert("pk", "SITE#s1");
        item.insert("sk", RosterRemoteRepository::sortKey(shift));
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", jsonToDdb(item)}});
    }
    QDateTime at(QDate day, int hour, int minute) const { return QDateTime(day, QTime(hour, minute), toolsZone); }

    // The order of these members matters. The three references below point into this object, the
    // relay needs the table's port, and the container comes last so that it is destroyed before
    // the things its overrides refer to.
    test::ReportingOnPostgres reporting;
    test::SignedInSession& s = reporting.s;
    test::FakeLambdaService& fake = reporting.fake;
    test::PostgresSchema& pg = reporting.pg;
    test::TestTable table;
    test::TcpRelay wire{QStringLiteral("127.0.0.1"), static_cast<quint16>(table.endpoint().port())};
    // The overridden staff provider copies this list when it runs, so the tests that change the
    // list do so before their first tool call.
    QList<Staff> staffList{toolStaff("a", "Ana", {"Barista"}), toolStaff("b", "Ben", {"Barista"})};
    ScriptedLlmProvider model;
    test::RecordingAiLogSink sink;
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(RosterTools, TheFourToolsAreRegisteredInOrderAndRefuseWithoutASite)
{
    QStringList names;
    for (const ToolDefinition& tool : container->read(toolRegistryProvider).all())
        names.append(tool.name);
    EXPECT_EQ(names, (QStringList{"roster.week", "roster.demand", "roster.propose", "roster.autofill"}));
    // Index 2 is roster.propose, by the order checked just above.
    const QJsonObject propose = container->read(toolRegistryProvider).all()[2].inputSchema;
    EXPECT_EQ(propose.value("required").toArray(), QJsonArray{"shifts"});
    EXPECT_EQ(propose["properties"]["shifts"]["items"]["required"].toArray(), (QJsonArray{"date", "from", "to"}));

    container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    wire.cut();   // nothing may be read or written
    for (const QString& tool : names) {
        SCOPED_TRACE(tool.toStdString());
        // All four tools get a valid proposal as input, so roster.propose cannot be refusing
        // because of an empty list. The missing site is the one thing left to complain about.
        EXPECT_EQ(run(tool, json(R"({"shifts": [{"date": "2025-03-11", "from": "09:00", "to": "17:00"}]})")),
                  json(R"({"error": "No active site."})"));
    }
    EXPECT_TRUE(fake.queries().isEmpty());
}

TEST_F(RosterTools, ProposeRefusesATooLongListWholeAndBadEntriesOneByOne)
{
    // Forty-one copies of one valid shift, one over the limit of 40. Nothing is wrong with the
    // entries themselves, so the refusal can come only from the length.
    QJsonArray many = openShifts("2025-03-11", 1);
    while (many.size() < 41)
        many.append(many.first());
    EXPECT_EQ(run("roster.propose", {{"shifts", many}}), json(R"({"error": "At most 40 shifts per call, got 41"})"));
    EXPECT_EQ(run("roster.propose", {{"shifts", QJsonArray{}}}), json(R"({"error": "shifts must be a non-empty array"})"));
    // Covers both refusals above: a list that is too long is not cut to 40 and partly saved.
    EXPECT_TRUE(stored(QDate(2025, 3, 10)).isEmpty());

    // Five entries with two expected to pass: the first, and the fourth, which runs over midnight.
    // The others fail for equal start and end, for not being an object, and for having no date. A
    // bad entry does not stop those after it.
    const QJsonObject result = run("roster.propose", json(R"({"shifts": [
        {"date": "2025-03-11", "from": "09:00", "to": "17:00", "role": "Barista", "breakMinutes": 30},
        {"date": "2025-03-12", "from": "10:00", "to": "10:00"},
        "a shift",
        {"date": "2025-03-14", "from": "22:00", "to": "02:00", "breakMinutes": 30.5},
        {"from": "09:00", "to": "12:00"}
    ]})"));
    EXPECT_EQ(result.value("created").toInt(), 2);
    const QJsonArray rejected = result.value("rejected").toArray();
    ASSERT_EQ(rejected.size(), 3);
    EXPECT_EQ(rejected[0]["why"].toString(), "Start and end cannot be the same");
    EXPECT_EQ(rejected[1].toObject(), json(R"({"shift": "a shift", "why": "not an object"})"));
    // The entry without a date is echoed back with a null in it, so the model can see which field
    // it left out.
    EXPECT_TRUE(rejected[2]["shift"].toString().contains("null"));

    const QList<Shift> week = stored(QDate(2025, 3, 10));
    ASSERT_EQ(week.size(), 2);
    // The id in the answer must be the stored one, since the model may refer to the shift by it
    // later. The comparison is exact, so the role and break sent with this entry are not echoed.
    EXPECT_EQ(result.value("shifts").toArray()[0].toObject(),
              (QJsonObject{{"id", week[0].id}, {"date", "2025-03-11"}, {"from", "09:00"}, {"to", "17:00"}}));
    for (const Shift& shift : week) {
        EXPECT_TRUE(shift.isOpen());
        EXPECT_EQ(shift.status, ShiftStatus::draft);
        EXPECT_EQ(shift.source, ShiftSource::ai);
        EXPECT_EQ(shift.id.size(), 8);
    }
    EXPECT_EQ(week[0].role, "Barista");
    EXPECT_EQ(week[0].breakMinutes, 30);
    EXPECT_TRUE(week[1].wrapsMidnight());
    // The 30.5 minutes are neither rounded nor a reason to reject the shift: the break is left
    // unset and the shift is kept.
    EXPECT_EQ(week[1].breakMinutes, std::nullopt);
}

TEST_F(RosterTools, WeekShowsShiftsPeopleHoursAndAvailability)
{
    // Day 1 is Monday. The two Monday windows are deliberately out of time order, because the tool
    // lists them as they are stored: "22:00-02:00, 06:00-09:30". The weekend has no window and so
    // must read "off".
    staffList[0].availability = {AvailabilityWindow{.days = {1}, .from = "22:00", .to = "02:00"},
                                 AvailabilityWindow{.days = {1}, .from = "06:00", .to = "09:30"},
                                 AvailabilityWindow{.days = {2, 3, 4, 5}, .from = "07:00", .to = "15:00"}};
    staffList[0].maxHoursPerWeek = 30;
    // Cam is disabled but still holds a shift below. The tool must leave Cam out of the people and
    // yet keep the shift in the week.
    Staff gone = toolStaff("c", "Cam");
    gone.enabled = false;
    staffList.append(gone);
    // From 07:00 to 15:15 is 8.25 hours; less the 30-minute break that is 7.75, which the tool
    // reports as 7.8.
    Shift ana = Shift::create({.date = "2025-03-11", .from = "07:00", .to = "15:15", .id = "ana00001", .staffId = "a",
                               .breakMinutes = 30, .status = ShiftStatus::published});
    putElsewhere(ana);
    putElsewhere(Shift::create({.date = "2025-03-12", .from = "09:00", .to = "13:00", .id = "cam00001", .staffId = "c"}));
    // Sunday 16 March is the last day of the week and Monday 17 March the first of the next, so
    // these two shifts test the upper edge: the first is listed and the second is not.
    putElsewhere(Shift::create({.date = "2025-03-16", .from = "09:00", .to = "13:00", .id = "open0001", .role = "Bar"}));
    putElsewhere(Shift::create({.date = "2025-03-17", .from = "09:00", .to = "13:00", .id = "next0001"}));

    // Both inputs must land on Monday 10 March. The first gives the Sunday of that week, which is
    // moved back to its Monday; the second gives nothing, so the clock's 12 March decides.
    for (const QJsonObject& input : {json(R"({"weekStart": "2025-03-16"})"), QJsonObject{}}) {
        const QJsonObject week = run("roster.week", input);
        EXPECT_EQ(week.value("weekStart").toString(), "2025-03-10");
        EXPECT_EQ(week.value("days").toArray().last().toString(), "2025-03-16");
        EXPECT_EQ(week.value("openShifts").toInt(), 1);
        const QJsonArray people = week.value("staff").toArray();
        ASSERT_EQ(people.size(), 2);   // Cam is disabled
        EXPECT_EQ(people[0].toObject(),
                  json(R"({"id": "a", "name": "Ana", "roles": ["Barista"], "maxHoursPerWeek": 30, "hoursRostered": 7.8,
                           "availability": {"2025-03-10": "22:00-02:00, 06:00-09:30", "2025-03-11": "07:00-15:00",
                                            "2025-03-12": "07:00-15:00", "2025-03-13": "07:00-15:00",
                                            "2025-03-14": "07:00-15:00", "2025-03-15": "off", "2025-03-16": "off"}})"));
        // Ben has no availability windows at all, which means "any". That differs from Ana's
        // weekend, which is "off" because she has windows on other days.
        EXPECT_EQ(people[1]["availability"]["2025-03-15"].toString(), "any");
        EXPECT_FALSE(people[1].toObject().contains("maxHoursPerWeek"));
        const QJsonArray shifts = week.value("shifts").toArray();
        ASSERT_EQ(shifts.size(), 3);
        EXPECT_EQ(shifts[0].toObject(), json(R"({"id": "ana00001", "date": "2025-03-11", "from": "07:00", "to": "15:15",
                                                 "staff": "Ana", "status": "published", "source": "manual"})"));
        // Cam's shift has a holder who is not among the people, so its staff is null, while a
        // shift with nobody on it says "OPEN". A missing key would fail here too, because Qt
        // treats undefined and null as different.
        EXPECT_TRUE(shifts[1]["staff"].isNull());
        EXPECT_EQ(shifts[2]["staff"].toString(), "OPEN");
        EXPECT_EQ(shifts[2]["role"].toString(), "Bar");
        EXPECT_FALSE(shifts[1].toObject().contains("role"));
    }
}

TEST_F(RosterTools, DemandReadsOrdersAndWhoWasOnTheClock)
{
    Staff ana = staffList[0];
    // The fixture's staff list lives in memory alone, so Ana is written to the table before her
    // clock records.
    test::runTask(container->read(staffRemoteRepositoryProvider).upsertStaff(ana), 20s);
    // Monday 10 March, 08:45 to 10:15; and one still on the clock.
    test::runTask(container->read(staffRemoteRepositoryProvider)
                      .upsertStaffTime(StaffTime{"a", at(QDate(2025, 3, 10), 8, 45), at(QDate(2025, 3, 10), 10, 15)}), 20s);
    // This record has no end. It adds nothing to the figures below, where Wednesday does not
    // appear at all.
    test::runTask(container->read(staffRemoteRepositoryProvider).upsertStaffTime(StaffTime{"a", at(QDate(2025, 3, 12), 9, 0)}),
                  20s);

    const QJsonObject four = run("roster.demand");
    EXPECT_EQ(four.value("window").toObject(), json(R"({"from": "2025-02-12", "to": "2025-03-12", "weeks": 4})"));
    // Staffing is the time worked in an hour divided by the weeks in the window, to one decimal.
    // Ana's quarter hour from 08:45 gives 0.25 / 4 = 0.0625, shown as 0.1; her full hour from
    // 09:00 gives 0.25, shown as 0.3.
    EXPECT_EQ(four.value("staffedByWeekdayHour").toArray(),
              json(R"({"x": [{"weekday": 1, "hour": 8, "staff": 0.1}, {"weekday": 1, "hour": 9, "staff": 0.3},
                             {"weekday": 1, "hour": 10, "staff": 0.1}]})").value("x").toArray());
    EXPECT_EQ(four.value("clockedHoursByWeekday").toObject(), json(R"({"1": 1.5})"));
    EXPECT_EQ(four.value("totalOrders").toInt(), 3);   // two orders on 3 March, one on 10 March
    EXPECT_EQ(four.value("totalClockedHours").toDouble(), 1.5);
    // Three orders over 1.5 clocked hours.
    EXPECT_EQ(four.value("ordersPerClockedHour").toDouble(), 2);
    EXPECT_EQ(four.value("weekdayKey").toString(), "ISO, Monday = 1");
    // The three orders fall on Mondays between 09:00 and 10:00, so they share one weekday and
    // hour.
    EXPECT_EQ(four.value("ordersByWeekdayHour").toArray().size(), 1);

    // The weeks value sent to the tool, the number of weeks it should really use, and the first
    // day of the window that follows.
    struct WeeksCase {
        QJsonValue weeks;
        int read;
        const char* from;
    };
    // Seven is cut to the maximum of 4, zero is raised to 1, and a string falls back to the
    // default of 4. One week back from 12 March is 5 March.
    for (const WeeksCase& c : {WeeksCase{7, 4, "2025-02-12"}, WeeksCase{0, 1, "2025-03-05"}, WeeksCase{"two", 4, "2025-02-12"}}) {
        const QJsonObject window = run("roster.demand", {{"weeks", c.weeks}}).value("window").toObject();
        EXPECT_EQ(window.value("weeks").toInt(), c.read);
        EXPECT_EQ(window.value("from").toString(), c.from);
    }
    // With a one-week window Ana's full hour from 09:00 is no longer spread over four weeks: 1 / 1
    // = 1. Entry 1 is hour 9, since the list runs by hour and starts at 8.
    const QJsonObject oneWeek = run("roster.demand", {{"weeks", 1}});
    EXPECT_EQ(oneWeek.value("staffedByWeekdayHour").toArray().at(1).toObject().value("staff").toDouble(), 1);

    // A refused query is an answer the model can read, and no clock record is read after it.
    pg.exec("DROP VIEW v_sale_item");
    // With DynamoDB out of reach as well, reading the clock records first would give a connection
    // error. An error that names the view shows that the order query ran first and ended the call.
    wire.cut();
    const QJsonObject refused = run("roster.demand");
    ASSERT_EQ(refused.keys(), QStringList{"error"});
    EXPECT_TRUE(refused.value("error").toString().contains("v_sale_item"));
}

TEST_F(RosterTools, NoWorkedTimeGivesNoRatio)
{
    const QJsonObject demand = run("roster.demand");
    // The default of -1 tells a reported zero from a missing key, which would otherwise read as 0
    // too.
    EXPECT_EQ(demand.value("totalClockedHours").toDouble(-1), 0);
    // Orders exist but no hours do, so there is nothing to divide by. The key must be present and
    // null, because the draft prompt tells the model to stop when it sees a null ratio.
    EXPECT_TRUE(demand.value("ordersPerClockedHour").isNull());
    EXPECT_TRUE(demand.value("staffedByWeekdayHour").toArray().isEmpty());
}

TEST_F(RosterTools, AutofillFillsOpenShiftsAndSaysWhatItLeft)
{
    // Ana alone, and a Barista alone, so that the Kitchen shift below has nobody who could take
    // it.
    staffList = {toolStaff("a", "Ana", {"Barista"})};
    EXPECT_EQ(run("roster.autofill"), json(R"({"weekStart": "2025-03-10", "summary": "No open shifts to fill",
                                               "assigned": [], "stillOpen": [], "why": {}})"));
    // Written after an autofill has already found the week empty, so the next call passes only if
    // it reads the week again.
    putElsewhere(Shift::create({.date = "2025-03-11", .from = "09:00", .to = "17:00", .id = "open0001"}));
    putElsewhere(Shift::create({.date = "2025-03-12", .from = "09:00", .to = "17:00", .id = "open0002", .role = "Kitchen"}));
    // Thursday 13 March stands for its whole week, so the shifts of the 11th and 12th are both
    // considered.
    const QJsonObject result = run("roster.autofill", json(R"({"weekStart": "2025-03-13"})"));
    EXPECT_EQ(result.value("assigned").toArray(),
              (QJsonArray{QJsonObject{{"date", "2025-03-11"}, {"from", "09:00"}, {"to", "17:00"}, {"staff", "Ana"}}}));
    EXPECT_EQ(result.value("stillOpen").toArray(),
              (QJsonArray{QJsonObject{{"date", "2025-03-12"}, {"from", "09:00"}, {"to", "17:00"}}}));
    // Counts the shifts left open by reason: the one Kitchen shift, under "role". The shift
    // without a role went to Ana.
    EXPECT_EQ(result.value("why").toObject(), json(R"({"role": 1})"));
    EXPECT_EQ(stored(QDate(2025, 3, 10))[0].staffId, "a");
}

TEST_F(RosterTools, WhileDraftingTheToolsWorkOnlyOnTheDraftWeek)
{
    // An open shift outside the draft week. It stays open through the refused and the defaulted
    // autofill, and is filled at the end, once the draft week is cleared.
    putElsewhere(Shift::create({.date = "2025-03-18", .from = "09:00", .to = "17:00", .id = "nextweek"}));
    // Sets the draft week directly, with no model running, so the limit on the tools is tested
    // apart from the draft controller.
    container->read(rosterDraftWeekProvider.notifier()).set(QDate(2025, 3, 10));

    // The 16th is the last day of the draft week and must be accepted. The 18th is refused by
    // itself, without losing the entries on either side of it.
    const QJsonObject proposed = run("roster.propose", json(R"({"shifts": [
        {"date": "2025-03-11", "from": "09:00", "to": "17:00"},
        {"date": "2025-03-18", "from": "09:00", "to": "13:00"},
        {"date": "2025-03-16", "from": "09:00", "to": "13:00"}
    ]})"));
    EXPECT_EQ(proposed.value("created").toInt(), 2);
    const QJsonArray rejected = proposed.value("rejected").toArray();
    ASSERT_EQ(rejected.size(), 1);
    EXPECT_EQ(rejected[0]["why"].toString(), "Outside the week being drafted (2025-03-10 to 2025-03-16)");
    EXPECT_TRUE(rejected[0]["shift"].toString().contains("2025-03-18"));
    EXPECT_EQ(stored(QDate(2025, 3, 10)).size(), 2);
    EXPECT_EQ(stored(QDate(2025, 3, 17)).size(), 1);

    // The tools that take a week refuse the whole call, unlike roster.propose, which turns down
    // single shifts.
    const QJsonObject refusal = json(R"({"error": "Only the week being drafted (2025-03-10 to 2025-03-16) can be used."})");
    EXPECT_EQ(run("roster.autofill", json(R"({"weekStart": "2025-03-17"})")), refusal);
    EXPECT_EQ(run("roster.week", json(R"({"weekStart": "2025-03-20"})")), refusal);
    EXPECT_TRUE(stored(QDate(2025, 3, 17))[0].isOpen());

    // A week not given is the draft's, whatever today is.
    s.clock.setNow(QDateTime(QDate(2025, 3, 19), QTime(10, 0), toolsZone));
    // By the clock, which now says 19 March, the week would start on the 17th. The draft week
    // takes precedence over it.
    EXPECT_EQ(run("roster.week").value("weekStart").toString(), "2025-03-10");
    const QJsonObject filled = run("roster.autofill");
    EXPECT_EQ(filled.value("weekStart").toString(), "2025-03-10");
    EXPECT_EQ(filled.value("assigned").toArray().size(), 2);
    EXPECT_TRUE(stored(QDate(2025, 3, 17))[0].isOpen());

    // Without a draft any week may be used.
    container->read(rosterDraftWeekProvider.notifier()).set(std::nullopt);
    EXPECT_EQ(run("roster.autofill", json(R"({"weekStart": "2025-03-17"})")).value("assigned").toArray().size(), 1);
}

// The golden prompt for the week of 10 March 2025 on 12 March.
const char* const kDraftPrompt = R"(You are drafting one week of a shop's staff roster.

Today is 2025-03-12. The week you are drafting starts Monday
2025-03-10 and ends Sunday 2025-03-16. Those seven dates
are: 2025-03-10, 2025-03-11, 2025-03-12, 2025-03-13, 2025-03-14, 2025-03-15, 2025-03-16. Never work out a date yourself
and never use a date outside that week.

Work in this order:

1. `roster.week` for 2025-03-10. Read what is already rostered, who
   can be rostered, the hours each person is available and their weekly cap.
   Anything already on the week stays — you are filling gaps, not replacing
   somebody's work.
2. `roster.demand`. This gives orders by weekday and hour (totals over the
   whole window, not per week), `staffedByWeekdayHour` — how many people were
   on the clock, on average, at each weekday and hour — and
   `ordersPerClockedHour`, the shop's average. The staffing is the shop's own
   shape: start from it. Add or take away people only where the orders per
   person at that hour are clearly higher or lower than the shop's average.
   Do not invent a rule of thumb; if the ratio is null there is nothing to
   reason from, so say so and stop.
3. `roster.propose` with the OPEN shifts the week needs — the shape of the
   work, with nobody on them, in the roles the shop already uses. Never
   propose a shift on a day or at an hour when nobody has been on the clock,
   however many orders there were then: the shop is shut, and those are late
   or stray sales. Do not propose a shift on a day or an hour with no trade
   behind it either.
4. `roster.autofill` for the same week. This puts people into the open shifts
   by availability, role and their weekly cap. You do not choose who works
   what; it does, and it will leave a shift open rather than break one of
   those.

Then write the manager three or four sentences in plain English: what the
demand looked like, how many shifts you added and why, and anything auto-fill
could not fill and what would fix it (somebody's availability, a missing role,
a cap). Name people and times the way the tools gave them to you.

You cannot publish, and you must not claim to have. Everything you add is a
draft the manager reviews and publishes themselves. Say that at the end.
)";

// Plays a whole draft: read the week, propose five shifts, propose three more, autofill, then a
// closing text. The counts in the result must add up over the separate tool calls, so 5 + 3 gives
// 8 created.
TEST_F(RosterTools, ADraftCountsWhatItsToolsDidUnderTheDraftPrompt)
{
    model.then(ScriptedLlmProvider::tools({call("roster.week", {}, "t1")}));
    model.then(ScriptedLlmProvider::tools({call("roster.propose", {{"shifts", openShifts("2025-03-11", 5)}}, "t2")}));
    model.then(ScriptedLlmProvider::tools({call("roster.propose", {{"shifts", openShifts("2025-03-13", 3)}}, "t3")}));
    // No week is given, so the tool must take the one being drafted.
    model.then(ScriptedLlmProvider::tools({call("roster.autofill", {}, "t4")}));
    model.then(ScriptedLlmProvider::text("  Added 8 shifts. All of it is a draft for you to publish.\n"));

    RosterDraftController& drafts = container->read(rosterDraftControllerProvider.notifier());
    const std::optional<RosterDraftResult> result = test::runTask(drafts.draft(QDate(2025, 3, 10)), 30s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->created, 8);
    const QList<Shift> week = stored(QDate(2025, 3, 10));
    ASSERT_EQ(week.size(), 8);
    // How many shifts autofill can fill is not fixed here, so the number is counted from the table
    // and compared with the result. It must be above zero, or the comparison would also pass for a
    // draft that assigned nobody.
    int filled = 0;
    for (const Shift& shift : week)
        filled += shift.isOpen() ? 0 : 1;
    EXPECT_GT(filled, 0);
    EXPECT_EQ(result->assigned, filled);
    EXPECT_EQ(result->stillOpen, 8 - filled);
    // The reply loses its leading spaces and its final newline.
    EXPECT_EQ(result->reply, "Added 8 shifts. All of it is a draft for you to publish.");
    EXPECT_TRUE(container->read(rosterDraftControllerProvider).hasValue());
    // The draft week must be cleared at the end, or the tools would stay limited to it after the
    // draft.
    EXPECT_EQ(container->read(rosterDraftWeekProvider), std::nullopt);

    // One model call for each scripted step. This must hold before the first call is looked at
    // below.
    ASSERT_EQ(model.calls().size(), 5u);
    const ScriptedLlmProvider::Call& first = model.calls().front();
    EXPECT_EQ(first.surface, "rosterDraft");
    // Compares the whole prompt, line breaks and dashes included, so a change of wording has to be
    // made in the golden text too. Its dates come from the fake clock and from the week passed to
    // the draft.
    EXPECT_EQ(first.system, QString::fromUtf8(kDraftPrompt));
    ASSERT_FALSE(first.messages.isEmpty());
    EXPECT_EQ(first.messages.front().text, "Draft the week starting 2025-03-10.");
    QStringList offered;
    for (const ToolSpec& tool : first.tools)
        offered.append(tool.name);
    // The model is offered the four roster tools and no others, in the order they were registered.
    EXPECT_EQ(offered, (QStringList{"roster.week", "roster.demand", "roster.propose", "roster.autofill"}));
    ASSERT_FALSE(sink.records.isEmpty());
    EXPECT_EQ(sink.records.front().surface, "rosterDraft");
}

TEST_F(RosterTools, AModelStillCallingToolsAfterSixRoundsEndsTheDraftWithWhatItHad)
{
    // Past its script the model repeats the last step: it never stops proposing.
    model.then(ScriptedLlmProvider::tools({call("roster.propose", {{"shifts", openShifts("2025-03-11", 1)}}, "t1")},
                                          "Still going"));
    const std::optional<RosterDraftResult> result =
        test::runTask(container->read(rosterDraftControllerProvider.notifier()).draft(QDate(2025, 3, 10)), 30s);
    ASSERT_TRUE(result);
    // The sixth call is the last, and its proposal is still carried out: six rounds of one shift
    // give 6 created. The shifts are identical, yet all six are stored, so duplicates are not
    // merged.
    EXPECT_EQ(model.calls().size(), 6u);
    EXPECT_EQ(result->created, 6);
    // The model never gives a closing answer, so the text that came along with its tool calls
    // serves as the reply.
    EXPECT_EQ(result->reply, "Still going");
    EXPECT_EQ(stored(QDate(2025, 3, 10)).size(), 6);
}

TEST_F(RosterTools, AFailedDraftShowsItsDraftsAtOnceAndTheNextDraftTakesItsOwnWeek)
{
    // As the roster screen watches the week.
    const ProviderSubscription shown = container->listen(rosterWeekProvider("2025-03-10"), [](const AsyncValue<QList<Shift>>&) {});
    // Lets the week load as empty first. Two shifts showing up later then prove a refresh, not a
    // late first load.
    ASSERT_TRUE(test::runTask(settledValue(*container, rosterWeekProvider("2025-03-10")), 20s).isEmpty());
    model.then(ScriptedLlmProvider::tools({call("roster.propose", {{"shifts", openShifts("2025-03-11", 2)}}, "t1")}));
    // The failure comes after the two shifts have been saved. They stay in the table, and the
    // draft ends with an error and no result.
    model.then(ScriptedLlmProvider::failure(std::runtime_error("The model is not answering")));

    RosterDraftController& drafts = container->read(rosterDraftControllerProvider.notifier());
    EXPECT_EQ(test::runTask(drafts.draft(QDate(2025, 3, 10)), 30s), std::nullopt);
    ASSERT_TRUE(container->read(rosterDraftControllerProvider).hasError());
    EXPECT_EQ(container->read(rosterDraftWeekProvider), std::nullopt);
    // The refresh runs asynchronously after the draft has returned, so the test polls for it and
    // does not check just once.
    ASSERT_TRUE(test::waitUntil([&] {
        const AsyncValue<QList<Shift>> week = container->read(rosterWeekProvider("2025-03-10"));
        return week.hasValue() && week.value().size() == 2;
    }, 20s));

    // The 18th lies outside the failed draft's week, so the tool would reject it if that week were
    // still set. The created count must be 1, not 3: the failed draft's two shifts do not carry
    // over.
    model.then(ScriptedLlmProvider::tools({call("roster.propose", {{"shifts", openShifts("2025-03-18", 1)}}, "t1")}));
    model.then(ScriptedLlmProvider::text("Done."));
    const std::optional<RosterDraftResult> result = test::runTask(drafts.draft(QDate(2025, 3, 17)), 30s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->created, 1);
    EXPECT_TRUE(container->read(rosterDraftControllerProvider).hasValue());
    EXPECT_EQ(stored(QDate(2025, 3, 17)).size(), 1);
}

TEST_F(RosterTools, ASecondDraftWhileOneRunsStartsNothing)
{
    model.then(ScriptedLlmProvider::tools({call("roster.week", {}, "t1")}));
    model.then(ScriptedLlmProvider::text("Nothing to add."));
    RosterDraftController& drafts = container->read(rosterDraftControllerProvider.notifier());
    QCoro::Task<std::optional<RosterDraftResult>> first = drafts.draft(QDate(2025, 3, 10));
    // The draft has already started by the time the call returns and is waiting for its first
    // answer, so the state is loading before anything awaits the task.
    EXPECT_TRUE(container->read(rosterDraftControllerProvider).isLoading());
    // Asks for another week on purpose. If this draft did start, its opening message would name 17
    // March and the loop at the end would catch it.
    EXPECT_EQ(test::runTask(drafts.draft(QDate(2025, 3, 17)), 5s), std::nullopt);
    const std::optional<RosterDraftResult> result = test::runTask(std::move(first), 30s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->created, 0);
    EXPECT_EQ(result->reply, "Nothing to add.");
    // Two calls are exactly what the first draft's script holds, so the second draft took none of
    // its steps.
    EXPECT_EQ(model.calls().size(), 2u);
    for (const auto& call : model.calls())
        EXPECT_EQ(call.messages.front().text, "Draft the week starting 2025-03-10.");
}

}  // namespace
}  // namespace brelvo
