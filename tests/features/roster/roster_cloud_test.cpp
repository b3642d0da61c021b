#include "dynamo_table.h"
#include "fake_clock.h"
#include "fake_lambda_service.h"
#include "local_cloud.h"
#include "postgres_peer.h"
#include "reporting_on_postgres.h"
#include "roster_sales.h"
#include "run_task.h"
#include "signed_in_session.h"
#include "tcp_listener.h"
#include "tcp_relay.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "core/clients/cloud_table.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "core/session/current_staff_id.h"
#include "core/session/staff_list.h"
#include "exceptions/app_exception.h"
#include "features/roster/data/roster_remote_repository.h"
#include "features/roster/services/roster_controller.h"
#include "features/roster/services/roster_demand.h"
#include "features/roster/ui/staff_next_shift_panel.h"
#include "utils/dynamo_attributes.h"
#include "utils/logging_providers.h"

#include <QJsonArray>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// Auckland is on daylight time in March, which is why the expected stamps end in +13:00.
const QTimeZone rosterZone("Pacific/Auckland");

// Shifts belong to "s1" unless told otherwise; passing nullopt makes an open shift.
Shift rosterShift(const QString& date, const QString& from, const QString& to, const QString& id,
                  std::optional<QString> staffId = QStringLiteral("s1"))
{
    return Shift::create(ShiftFields{.date = date, .from = from, .to = to, .id = id, .staffId = std::move(staffId)});
}

// Site s1's shifts in a table of DynamoDB Local of the test's own, reached through a relay the
// test can cut, on a fake clock in Auckland with "boss" the current staff member.
class RosterInTheCloud : public testing::Test {
protected:
    void SetUp() override
    {
        clock.setTimeZone(rosterZone);
        clock.setNow(QDateTime(QDate(2025, 3, 12), QTime(10, 0), rosterZone));
        // The container gets the clock through a shared_ptr with an empty deleter, because the
        // fixture owns the clock and a normal deleter would free a member.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            dynamoServiceProvider.overrideWith([this](Ref&) {
                // The name is copied into the lambda, so the service's name lookup does not depend
                // on the fixture pointer.
                const QString name = table.name();
                return DynamoService(test::localDynamoClient(wire.urlFor(table.endpoint()), "BRELVOTEST", {}, 3s),
                                     [name] { return name; }, clock);
            }),
            staffListFutureProvider.overrideWith([this](Ref&) -> QCoro::Task<QList<Staff>> {
                // A copy: the task would move a named member out.
                co_return QList<Staff>(staffList);
            }),
        });
        // Site and staff member are set before the controller is first watched, so it starts with
        // both in place.
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("boss"));
        // As the roster screen watches it.
        screen = container->listen(rosterControllerProvider, [](const AsyncValue<std::monostate>&) {});
    }

    RosterRemoteRepository& repository() { return container->read(rosterRemoteRepositoryProvider); }
    RosterController& controller() { return container->read(rosterControllerProvider.notifier()); }
    std::optional<QJsonObject> stored(const Shift& shift) const
    {
        // The key depends on date and id but not on the times, so tests may look an item up with a
        // shift whose times are empty. After a move, the old and the new date are two different
        // items.
        const std::optional<QJsonObject> item = table.item("SITE#s1", RosterRemoteRepository::sortKey(shift));
        return item ? std::optional(ddbToJson(*item)) : std::nullopt;
    }
    // Straight into the table, as another device would.
    void putElsewhere(const Shift& shift, const QString& padding = {})
    {
        // This path adds no time or staff stamp of its own, unlike a save through the repository.
        // PutItem replaces an item that has the same key.
        QJsonObject item = shift.toMap();
        item.insert("pk", "SITE#s1");
        item.insert("sk", RosterRemoteRepository::sortKey(shift));
        if (!padding.isEmpty())
            item.insert("pad", padding);
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", jsonToDdb(item)}});
    }

    // Member order matters: the relay's initialiser reads the table's endpoint, so the table comes
    // first. Destruction runs in reverse, so the subscription ends before the container, and the
    // container goes before the clock and relay it uses.
    test::TestTable table;
    test::TcpRelay wire{QStringLiteral("127.0.0.1"), static_cast<quint16>(table.endpoint().port())};
    test::FakeClock clock;
    QList<Staff> staffList;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription screen;
};

TEST_F(RosterInTheCloud, AWeekReadsEveryShiftOfItsDaysAcrossResultPages)
{
    // DynamoDB Local pages at 1 MB: five items of 300 kB need more than one page.
    const QString padding(300 * 1024, QLatin1Char('x'));
    for (int i = 0; i < 5; ++i)
        putElsewhere(rosterShift("2025-03-1" + QString::number(i), "09:00", "17:00", QStringLiteral("p%1").arg(i)), padding);
    // These two ids test the upper end of the range on the week's last day; a bound that sorted
    // below either letter case would lose one of them.
    putElsewhere(rosterShift("2025-03-16", "09:00", "17:00", "zzzzzzzz"));
    putElsewhere(rosterShift("2025-03-16", "10:00", "17:00", "ZZZZZZZZ"));
    // Sunday 9 March and Monday 17 March lie just outside the week of Monday 10 to Sunday 16
    // March.
    putElsewhere(rosterShift("2025-03-09", "09:00", "17:00", "before"));
    putElsewhere(rosterShift("2025-03-17", "09:00", "17:00", "nextweek"));

    // The argument is a Thursday: the day given may be anywhere in the week.
    const QList<Shift> week = test::runTask(repository().fetchWeek(QDate(2025, 3, 13)));
    QStringList ids;
    for (const Shift& shift : week)
        ids.append(shift.id);
    // The order is not by start time: "ZZZZZZZZ" begins at 10:00 yet precedes "zzzzzzzz" at 09:00,
    // as capitals sort before small letters.
    EXPECT_EQ(ids, (QStringList{"p0", "p1", "p2", "p3", "p4", "ZZZZZZZZ", "zzzzzzzz"}));
    // Today and the seven days after it.
    EXPECT_EQ(RosterRemoteRepository::forwardRange(QDate(2025, 3, 12), 7),
              (QPair<QString, QString>{"SHIFT#2025-03-12", "SHIFT#2025-03-19~"}));
    // A key that is no date reads nothing.
    EXPECT_TRUE(test::runTask(settledValue(*container, rosterWeekProvider("next week"))).isEmpty());

    container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    // Without a site, reading gives an empty week but writing throws, so a save cannot vanish
    // unnoticed.
    EXPECT_TRUE(test::runTask(container->read(rosterRemoteRepositoryProvider).fetchWeek(QDate(2025, 3, 13))).isEmpty());
    EXPECT_THROW(test::runTask(container->read(rosterRemoteRepositoryProvider).upsertShift(week.front())),
                 AppException);
}

TEST_F(RosterInTheCloud, WritesAreStampedAndKeepTheLastWriterWithoutAStaffMember)
{
    Shift shift = rosterShift("2025-03-12", "09:00", "17:00", "a1B2c3D4");
    // Zero is a real value here and has to be stored. The check below reads with a default of -1,
    // so a missing attribute would not pass for 0.
    shift.breakMinutes = 0;
    test::runTask(repository().upsertShift(shift));
    std::optional<QJsonObject> item = stored(shift);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->value("ts").toString(), "2025-03-12T10:00:00.000+13:00");
    EXPECT_EQ(item->value("by").toString(), "boss");
    EXPECT_EQ(item->value("brk").toInt(-1), 0);

    container->read(currentStaffIdProvider.notifier()).set(std::nullopt, true);
    clock.advance(1min);
    const QList<Shift> read = test::runTask(repository().fetchWeek(QDate(2025, 3, 12)));
    ASSERT_EQ(read.size(), 1);
    test::runTask(repository().upsertShift(read.front()));
    item = stored(shift);
    EXPECT_EQ(item->value("ts").toString(), "2025-03-12T10:01:00.000+13:00");
    // With nobody signed in as staff, saving renews the time but leaves the earlier name in place.
    EXPECT_EQ(item->value("by").toString(), "boss");

    test::runTask(repository().deleteShift(read.front()));
    EXPECT_FALSE(stored(shift));
    test::runTask(repository().deleteShift(read.front()));   // already gone: still done
}

TEST_F(RosterInTheCloud, MovingChangesTheKeyOnlyOfTheShiftAsReadAndAShiftChangedMeanwhileMovesNowhere)
{
    test::runTask(repository().upsertShift(rosterShift("2025-03-12", "09:00", "17:00", "m1")));
    Shift shift = test::runTask(repository().fetchWeek(QDate(2025, 3, 12))).value(0);
    // The clock has to move on so that the next write gets a stamp other than the one in the copy
    // held here; that difference is what makes the second move with the same copy fail.
    clock.advance(1min);
    // A move to the same date keeps the key but still writes the item with a new stamp.
    test::runTask(repository().moveShift(shift, "2025-03-12"));
    EXPECT_TRUE(stored(shift));
    EXPECT_THROW(test::runTask(repository().moveShift(shift, "2025-03-12")), ShiftChangedElsewhereException)
        << "its own earlier write is newer than the copy";
    // Reading again gives a copy with the current stamp, which the next move needs to be accepted.
    shift = test::runTask(repository().fetchWeek(QDate(2025, 3, 12))).value(0);

    // The date is part of the key, so the item must disappear from the old key and appear under
    // the new one.
    ASSERT_TRUE(test::runTask(controller().move(shift, "2025-03-14")));
    EXPECT_FALSE(stored(shift));
    const std::optional<QJsonObject> moved = stored(shift.copyWith("2025-03-14"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->value("id").toString(), "m1");
    EXPECT_EQ(moved->value("date").toString(), "2025-03-14");

    // Another device changed the time before this one, from its older copy, moved it.
    Shift readHere = test::runTask(repository().fetchWeek(QDate(2025, 3, 12))).value(0);
    // The read for 12 March returns the shift now on the 14th, because it covers the whole week.
    ASSERT_EQ(readHere.date, "2025-03-14");
    Shift changedThere = readHere;
    changedThere.to = "15:00";
    // Gives the other device's write a later stamp than the one in readHere, which makes readHere
    // the outdated copy.
    clock.advance(1min);
    test::runTask(repository().upsertShift(changedThere));
    EXPECT_FALSE(test::runTask(controller().move(readHere, "2025-03-13")));
    try {
        // The controller's move reports failure as false and keeps the exception in its state.
        // Rethrowing it is how the test tells a refusal from, say, a connection error.
        std::rethrow_exception(container->read(rosterControllerProvider).error());
    } catch (const ShiftChangedElsewhereException& refused) {
        EXPECT_EQ(refused.userMessage(),
                  "That shift was changed on another device, so it was not moved. Look at it again.");
    } catch (...) {
        ADD_FAILURE() << "another failure than the refusal";
    }
    // Both keys are checked: the other device's 15:00 is still there, and no second copy exists
    // under the new date.
    EXPECT_EQ(stored(readHere)->value("to").toString(), "15:00");
    EXPECT_FALSE(stored(readHere.copyWith("2025-03-13")));

    // Another device deleted it before this one moved it.
    const Shift gone = test::runTask(repository().fetchWeek(QDate(2025, 3, 12))).value(0);
    test::runTask(repository().deleteShift(gone));
    EXPECT_FALSE(test::runTask(controller().move(gone, "2025-03-15")));
    EXPECT_TRUE(container->read(rosterControllerProvider).hasError());
    EXPECT_FALSE(stored(gone));
    // Moving a deleted shift must not bring it back under either date.
    EXPECT_FALSE(stored(gone.copyWith("2025-03-15")));
}

TEST_F(RosterInTheCloud, CopyingLastWeekMakesNewManualDraftsOnTheSameWeekdays)
{
    // The shift runs past midnight but belongs to the date it starts on, so its copy lands on
    // Sunday 16 March with the same times.
    Shift sunday = rosterShift("2025-03-09", "23:00", "07:00", "sun1");
    sunday.status = ShiftStatus::published;
    sunday.source = ShiftSource::ai;
    sunday.role = "Baker";
    putElsewhere(sunday);
    putElsewhere(rosterShift("2025-03-03", "09:00", "17:00", "mon1", std::nullopt));
    // Already in the target week: copying must leave it alone and not count it, hence 2 copied and
    // 3 in the week.
    putElsewhere(rosterShift("2025-03-12", "09:00", "12:00", "kept"));

    const std::optional<int> copied = test::runTask(controller().copyLastWeek(QDate(2025, 3, 10)));
    ASSERT_EQ(copied, 2);
    EXPECT_FALSE(container->read(rosterControllerProvider).isLoading());
    const QList<Shift> week = test::runTask(repository().fetchWeek(QDate(2025, 3, 10)));
    // A map by date suffices because the three shifts fall on different days; emplace would drop a
    // second shift on the same date.
    std::map<QString, Shift> byDate;
    for (const Shift& shift : week)
        byDate.emplace(shift.date, shift);
    ASSERT_EQ(week.size(), 3);
    const Shift& copy = byDate.at("2025-03-16");
    EXPECT_NE(copy.id, "sun1");
    EXPECT_EQ(copy.id.size(), 8);
    EXPECT_EQ(copy.from, "23:00");
    EXPECT_EQ(copy.to, "07:00");
    EXPECT_EQ(copy.staffId, "s1");
    EXPECT_EQ(copy.role, "Baker");
    // Staff, role and times are carried over, but status and source are reset: a published shift
    // made by ai becomes a manual draft.
    EXPECT_EQ(copy.status, ShiftStatus::draft);
    EXPECT_EQ(copy.source, ShiftSource::manual);
    // The Monday shift had no staff member, and its copy stays open too.
    EXPECT_TRUE(byDate.at("2025-03-10").isOpen());
    EXPECT_EQ(byDate.at("2025-03-12").id, "kept");
}

TEST_F(RosterInTheCloud, PublishingReleasesOnlyTheDraftsOnScreen)
{
    const QList<Shift> shown{rosterShift("2025-03-10", "09:00", "17:00", "d1"),
                             rosterShift("2025-03-11", "09:00", "17:00", "d2", std::nullopt)};
    for (const Shift& shift : shown)
        putElsewhere(shift);
    // Loads the week as the screen would see it, before the third draft is written.
    const QList<Shift> onScreen = test::runTask(settledValue(*container, rosterWeekProvider("2025-03-10")));
    ASSERT_EQ(onScreen.size(), 2);
    // Written by another device after the screen read the week.
    putElsewhere(rosterShift("2025-03-12", "09:00", "17:00", "d3"));
    clock.advance(5min);

    // 12 March merely names the week; the ids decide what is released. "d3" is a draft in the same
    // week but not among them, so it stays a draft.
    EXPECT_EQ(test::runTask(controller().publish(QDate(2025, 3, 12), {"d1", "d2"})), 2);
    for (const Shift& shift : shown) {
        const std::optional<QJsonObject> item = stored(shift);
        EXPECT_EQ(item->value("status").toString(), "published");
        EXPECT_EQ(item->value("ts").toString(), "2025-03-12T10:05:00.000+13:00");
        EXPECT_EQ(item->value("by").toString(), "boss");
    }
    EXPECT_EQ(stored(rosterShift("2025-03-12", "", "", "d3"))->value("status").toString(), "draft");
    // Nothing left to publish among them: nothing written, and the controller idle.
    EXPECT_EQ(test::runTask(controller().publish(QDate(2025, 3, 12), {"d1", "d2"})), 0);
    EXPECT_EQ(stored(shown[0])->value("ts").toString(), "2025-03-12T10:05:00.000+13:00");
    EXPECT_TRUE(container->read(rosterControllerProvider).hasValue());
}

TEST_F(RosterInTheCloud, AFailedSaveLeavesTheControllerFailedAndTheWeekReloads)
{
    putElsewhere(rosterShift("2025-03-12", "09:00", "17:00", "w1"));
    std::vector<AsyncValue<QList<Shift>>> seen;
    const ProviderSubscription watching = container->listen(
        rosterWeekProvider("2025-03-10"), [&seen](const AsyncValue<QList<Shift>>& next) { seen.push_back(next); });
    ASSERT_EQ(test::runTask(settledValue(*container, rosterWeekProvider("2025-03-10"))).size(), 1);
    // Drops the states of the first load, so that the first entry afterwards comes from the save.
    seen.clear();

    wire.cut();
    // The lost connection comes back as false and an error state, not as an exception out of the
    // task.
    EXPECT_FALSE(test::runTask(controller().save(rosterShift("2025-03-13", "09:00", "17:00", "new"))));
    EXPECT_TRUE(container->read(rosterControllerProvider).hasError());
    ASSERT_FALSE(seen.empty());
    // The week goes back to loading even though the save failed, so the screen reads the table
    // again instead of trusting what it shows.
    EXPECT_TRUE(seen.front().isLoading());

    wire.restore();
    EXPECT_FALSE(stored(rosterShift("2025-03-13", "", "", "new")));
    EXPECT_TRUE(test::runTask(controller().save(rosterShift("2025-03-13", "09:00", "17:00", "new"))));
    // A later success replaces the earlier error in the controller's state.
    EXPECT_TRUE(container->read(rosterControllerProvider).hasValue());
}

TEST_F(RosterInTheCloud, AutofillWritesTheFilledShiftsOfTheWeekAsRead)
{
    // The subscription belongs to the old container, so it is closed before that container is
    // replaced.
    screen.close();
    container = std::make_unique<ProviderContainer>(
        std::vector<Override>{
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            dynamoServiceProvider.overrideWith([this](Ref&) {
                const QString name = table.name();
                // Connects straight to the table without the relay, as nothing is cut in this
                // test.
                return DynamoService(test::localDynamoClient(table.endpoint()), [name] { return name; }, clock);
            }),
            staffListFutureProvider.overrideWithValue(QList<Staff>{Staff{.id = "s1", .username = "ana"}}),
        });
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    putElsewhere(rosterShift("2025-03-12", "09:00", "17:00", "open1", std::nullopt));
    // Start and end are both 09:00, so this shift cannot be filled and is the one the summary
    // leaves open.
    putElsewhere(rosterShift("2025-03-13", "09:00", "09:00", "bad", std::nullopt));

    const std::optional<AutofillResult> result = test::runTask(controller().autofill(QDate(2025, 3, 10)));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->summary(), "Filled 1 shift, 1 left open: check the shift times");
    EXPECT_EQ(stored(rosterShift("2025-03-12", "", "", "open1"))->value("staffId").toString(), "s1");
    // The attribute must be absent, not merely empty, for the shift that was left open.
    EXPECT_FALSE(stored(rosterShift("2025-03-13", "", "", "bad"))->contains("staffId"));
}

// The table's address answers nothing: the next-shift panel gives up after 4 s on the clock.
TEST(RosterUpcoming, AnUnansweredTableGivesNoShiftsOnce4SecondsPass)
{
    // Declared before the container, as is the clock, so both outlive the service that uses them.
    test::RecordingTcpListener silent;
    test::FakeClock clock;
    ProviderContainer container(std::vector<Override>{
        clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
        dynamoServiceProvider.overrideWith([&](Ref&) {
            return DynamoService(test::localDynamoClient(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.port())),
                                                         "BRELVOTEST", {}, 60s),
                                 [] { return QStringLiteral("roster"); }, clock);
        }),
    });
    container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    const ProviderSubscription watching =
        container.listen(rosterUpcomingProvider(7), [](const AsyncValue<QList<Shift>>&) {});
    // Waits until the request has arrived, so that the clock is advanced while the read is under
    // way.
    ASSERT_TRUE(silent.waitForBytes(1));
    // The limit is checked from both sides: still loading after 3.9 s, and over after a further
    // 100 ms, which makes 4 s.
    clock.advance(3900ms);
    QCoreApplication::processEvents();
    EXPECT_TRUE(container.read(rosterUpcomingProvider(7)).isLoading());
    clock.advance(100ms);
    QTRY_VERIFY(container.read(rosterUpcomingProvider(7)).hasValue());
    // Giving up yields an empty list, not an error.
    EXPECT_TRUE(container.read(rosterUpcomingProvider(7)).value().isEmpty());
}

TEST_F(RosterInTheCloud, UpcomingShiftsAreThePublishedOnesFromToday)
{
    Shift today = rosterShift("2025-03-12", "09:00", "17:00", "t1");
    today.status = ShiftStatus::published;
    // 19 March is exactly seven days after today and still counts; 11 March is one day too early,
    // and the draft on the 13th is left out for its status.
    Shift lastDay = rosterShift("2025-03-19", "09:00", "17:00", "t2");
    lastDay.status = ShiftStatus::published;
    Shift yesterday = rosterShift("2025-03-11", "09:00", "17:00", "t0");
    yesterday.status = ShiftStatus::published;
    putElsewhere(today);
    putElsewhere(lastDay);
    putElsewhere(yesterday);
    putElsewhere(rosterShift("2025-03-13", "09:00", "17:00", "draft"));
    const QList<Shift> upcoming = test::runTask(settledValue(*container, rosterUpcomingProvider(7)));
    ASSERT_EQ(upcoming.size(), 2);
    EXPECT_EQ(upcoming[0].id, "t1");
    EXPECT_EQ(upcoming[1].id, "t2");
}

TEST_F(RosterInTheCloud, TheNextShiftPanelTellsAMemberTheirPublishedShifts)
{
    Staff me;
    me.id = QStringLiteral("s1");
    me.username = QStringLiteral("sam");
    Staff ana;
    ana.id = QStringLiteral("s2");
    ana.username = QStringLiteral("ana");
    ana.name = QStringLiteral("Ana");
    // Set before a panel first asks for staff, because the overridden provider copies this member
    // when it runs. "me" has no name, so the lines show the username "sam".
    staffList = {me, ana};
    Shift mine = rosterShift("2025-03-12", "16:00", "21:00", "p1");
    Shift later = rosterShift("2025-03-14", "09:00", "13:00", "p2");
    Shift hers = rosterShift("2025-03-12", "08:00", "12:00", "p3", QStringLiteral("s2"));
    // The loop takes addresses because the status has to change in the shifts themselves, not in
    // copies.
    for (Shift* shift : {&mine, &later, &hers}) {
        shift->status = ShiftStatus::published;
        putElsewhere(*shift);
    }
    // It starts before the member's other shift today, so a panel that ignored the status would
    // show it first.
    putElsewhere(rosterShift("2025-03-12", "06:00", "08:00", "unpublished"));

    StaffNextShiftPanel panel(*container, QStringLiteral("s1"));
    EXPECT_TRUE(panel.isHidden());   // no room while the shifts load
    QTRY_VERIFY(!panel.lines().isEmpty());
    EXPECT_FALSE(panel.isHidden());
    EXPECT_EQ(panel.lines(), (QStringList{"Your shift today", "16:00-21:00", "Then Fri 14 Mar, 09:00-13:00", "Also on today",
                                          "Ana  08:00-12:00"}));

    // "s9" is on no shift and not in the staff list, so the panel has no part about own shifts and
    // lists everybody working today.
    StaffNextShiftPanel nobody(*container, QStringLiteral("s9"));
    QTRY_VERIFY(container->read(rosterUpcomingProvider(7)).hasValue());
    // The upcoming shifts may already be loaded by the first panel, so the wait lets the event
    // loop run for the second one to fill its lines.
    QTest::qWait(50);
    EXPECT_EQ(nobody.lines(), (QStringList{"Also on today", "Ana  08:00-12:00", "sam  16:00-21:00"}));

    // A name changed meanwhile changes its line alone: the lines that stay keep their labels.
    const auto label = [&](const QString& text) -> QLabel* {
        for (QLabel* shown : panel.findChildren<QLabel*>())
            if (shown->text() == text)
                return shown;
        return nullptr;
    };
    QLabel* heading = label("Your shift today");
    ASSERT_NE(heading, nullptr);
    staffList[1].name = QStringLiteral("Aroha");
    // Changing the list alone has no effect; invalidating makes the provider run again and copy
    // the new name.
    container->invalidate(staffListFutureProvider);
    QTRY_VERIFY(panel.lines().contains("Aroha  08:00-12:00"));
    EXPECT_EQ(panel.lines(), (QStringList{"Your shift today", "16:00-21:00", "Then Fri 14 Mar, 09:00-13:00",
                                          "Also on today", "Aroha  08:00-12:00"}));
    // This compares pointers, not texts: a panel that rebuilt its labels would show the same
    // heading in a different object.
    EXPECT_EQ(label("Your shift today"), heading);
}

// The reporting fake runs the demand query on PostgreSQL over a seeded v_sale_item that keeps
// to the sites the request may read.
class RosterDemandOnPostgres : public testing::Test {
protected:
    struct Sale {
        const char* site;
        const char* order;
        QDateTime at;
    };

    void SetUp() override
    {
        // With today at 10 March, the 28 full days before it run from 10 February (19 days in
        // February) to 9 March (9 more).
        reporting.start(rosterZone, QDateTime(QDate(2025, 3, 10), QTime(8, 15), rosterZone));
        pg.exec(test::kRosterSalesSchema);
        QStringList values;
        // Times are written as plain wall-clock text without an offset, so the zone of the machine
        // does not enter the table.
        for (const Sale& sale : sales)
            values.append(QStringLiteral("('%1', '%2', '%3')")
                              .arg(sale.site, sale.order, sale.at.toString("yyyy-MM-dd HH:mm:ss")));
        pg.exec("INSERT INTO sale_item VALUES " + values.join(", ") + ";");
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            awsCredentialProviderProvider.overrideWithValue(
                std::shared_ptr<AwsCredentialProvider>(&s.provider, [](auto*) {})),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&s.clock, [](Clock*) {})),
        });
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    }
    // Runs after each demand test, so a badly signed request fails the test even if its result was
    // right.
    void TearDown() override { EXPECT_TRUE(fake.signatureProblems().isEmpty()); }

    static QDateTime local(QDate day, int hour, int minute) { return QDateTime(day, QTime(hour, minute)); }

    // Lines of one order share its id; the window is 10 Feb to 9 Mar.
    const QList<Sale> sales{
        {"s1", "o1", local(QDate(2025, 2, 10), 9, 5)},   {"s1", "o1", local(QDate(2025, 2, 10), 9, 5)},
        {"s1", "o2", local(QDate(2025, 2, 10), 9, 40)},  {"s1", "o3", local(QDate(2025, 2, 17), 9, 59)},
        {"s1", "o4", local(QDate(2025, 2, 17), 10, 0)},  {"s1", "o5", local(QDate(2025, 3, 9), 23, 30)},
        {"s1", "o6", local(QDate(2025, 3, 2), 23, 10)},  {"s1", "o7", local(QDate(2025, 2, 26), 12, 0)},
        {"s1", "o8", local(QDate(2025, 2, 9), 9, 0)},    {"s1", "o9", local(QDate(2025, 3, 10), 7, 0)},
        {"s2", "x1", local(QDate(2025, 2, 11), 9, 0)},
    };
    // Must stay the first of these members, since the three references below are bound to its
    // parts. The container is declared last and so is destroyed before the clock and credentials
    // it borrows.
    test::ReportingOnPostgres reporting;
    test::SignedInSession& s = reporting.s;
    test::FakeLambdaService& fake = reporting.fake;
    test::PostgresSchema& pg = reporting.pg;
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(RosterDemandOnPostgres, CountsDistinctOrdersPerWeekdayAndHourOfTheLast28Days)
{
    // The expected curve is counted here without SQL. The set folds the two lines of "o1" into one
    // order, just as the query has to.
    std::map<std::pair<int, int>, std::set<QString>> orders;
    for (const Sale& sale : sales) {
        const QDate day = sale.at.date();
        // The end is exclusive: "o9" on 10 March is out, as are "o8" on 9 February and the other
        // site's "x1".
        if (QLatin1String(sale.site) == QLatin1String("s1") && day >= QDate(2025, 2, 10) && day < QDate(2025, 3, 10))
            orders[{day.dayOfWeek(), sale.at.time().hour()}].insert(QString::fromLatin1(sale.order));
    }
    DemandCurve expected;
    for (const auto& [slot, ids] : orders)
        expected.byWeekdayHour[slot.first][slot.second] = static_cast<int>(ids.size());

    const std::optional<DemandCurve> curve = test::runTask(rosterDemandCurve(*container));
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->byWeekdayHour, expected.byWeekdayHour);
    // A fixed number beside the computed curve: Monday from 9 to 10 has "o1" and "o2" on 10
    // February and "o3" at 9:59 on the 17th, while "o4" at 10:00 falls into the next hour.
    EXPECT_EQ(curve->ordersOn(1, 9), 3);
    ASSERT_EQ(fake.queries().size(), 1);
    EXPECT_EQ(fake.queries().front(), rosterDemandSql(QDate(2025, 2, 10), QDate(2025, 3, 10)));
}

TEST_F(RosterDemandOnPostgres, ARefusedQueryGivesNoCurveAndALogEntry)
{
    // Without the view the database itself rejects the query, which is why the logged error names
    // it.
    pg.exec("DROP VIEW v_sale_item");
    // The failure ends as a missing curve plus a log entry; callers get no exception.
    EXPECT_EQ(test::runTask(rosterDemandCurve(*container)), std::nullopt);
    const QList<DebugLogEntry> logs = container->read(debugLoggerProvider).logs();
    ASSERT_FALSE(logs.isEmpty());
    EXPECT_EQ(logs.front().tag, "Roster");
    EXPECT_EQ(logs.front().message, "demand curve unavailable");
    EXPECT_TRUE(logs.front().data->value("error").toString().contains("v_sale_item"));

    container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    EXPECT_EQ(test::runTask(settledValue(*container, rosterDemandCurveProvider)), std::nullopt);
    // The one query counted is the refused one: without a site the provider answers nullopt and
    // sends nothing.
    EXPECT_EQ(fake.queries().size(), 1);
}

}  // namespace
}  // namespace brelvo
