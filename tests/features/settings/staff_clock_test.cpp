/*
 * Checks staff check-ins and check-outs from the time record itself up to the dialog, the messages
 * and the cloud table. A change made through the clock service lands in the device's copy and in
 * the change queue, and the coordinator then sends it to a local DynamoDB through a relay that can
 * be cut. Tests compare the three places: copyOf for the device, the log for what is waiting, and
 * cloudItem for the table. The fixture's clock stands still unless a test sets it, while waits for
 * background work run in real time.
 */
#include "local_cloud.h"
#include "queue_over_cut_cloud.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "common_widgets/app_messenger.h"
#include "common_widgets/snack_bar.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/sync/record_sync.h"
#include "core/sync/sync_coordinator.h"
#include "features/settings/data/staff_list_providers.h"
#include "features/settings/data/staff_time_sync_repository.h"
#include "features/settings/services/staff_clock_service.h"
#include "features/settings/settings_module.h"
#include "features/settings/ui/staff_checkin_dialog.h"
#include "utils/logging_providers.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// Stands above the other constants because at() uses it while checkedIn is being initialised, and
// constants in one source file are built from the top down.
const QTimeZone auckland("Pacific/Auckland");

// Reads ten characters of date, skips the "T" and takes the rest as the time, so
// "2026-03-02T09:03:59" becomes 09:03:59 Auckland wall time, which is +13:00 in early March.
QDateTime at(const QString& text)
{
    return QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime::fromString(text.mid(11), Qt::ISODate),
                     auckland);
}

TEST(StaffTimeRecord, WorkedTimeIsTakenBetweenTheMinutesCutDown)
{
    struct Case {
        QString in;
        std::optional<QString> out;
        QString inRnd;
        std::optional<QString> outRnd;
        QString worked;
    };
    // Seconds are dropped from both ends before subtracting: 09:03:59 to 17:00:01 counts as 09:03
    // to 17:00, or 07:57, where the exact difference of 7:56:02 would give 07:56. Hours do not
    // wrap at a day: 2 March 08:00 to 6 March 12:30 is 96 + 4:30 = 100:30. A record still open
    // gives an empty text.
    const QList<Case> cases{
        {"2026-03-02T09:03:59", "2026-03-02T17:00:01", "09:03", "17:00", "07:57"},
        {"2026-03-02T09:00:00", "2026-03-02T16:05:59", "09:00", "16:05", "07:05"},
        {"2026-03-02T08:00:00", "2026-03-06T12:30:00", "08:00", "12:30", "100:30"},
        {"2026-03-02T09:03:59", std::nullopt, "09:03", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        const StaffTime time{"s1", at(c.in), c.out ? std::optional(at(*c.out)) : std::nullopt};
        EXPECT_EQ(time.timeInRnd().toString("HH:mm"), c.inRnd);
        EXPECT_EQ(time.timeOutRnd() ? std::optional(time.timeOutRnd()->toString("HH:mm")) : std::nullopt, c.outRnd);
        EXPECT_EQ(time.timeDifferenceString(), c.worked);
    }
}

TEST(StaffTimeRecord, TheMapKeepsTheWallClockTimeAndItsOffsetAndCheckingOutKeepsTheNote)
{
    const StaffTime open{"s1", at("2026-03-02T09:03:59"), std::nullopt, QStringLiteral("early")};
    // copyWith takes the note first and the check-out second; nullopt leaves a field as it was,
    // which is how "early" survives the check-out.
    const StaffTime closed = open.copyWith(std::nullopt, at("2026-03-02T17:00:01"));
    const QJsonObject map = closed.toMap();
    EXPECT_EQ(map.value("in").toString(), QStringLiteral("2026-03-02T09:03:59.000+13:00"));
    EXPECT_EQ(map.value("out").toString(), QStringLiteral("2026-03-02T17:00:01.000+13:00"));
    EXPECT_EQ(map.value("note").toString(), QStringLiteral("early"));
    EXPECT_EQ(StaffTime::fromMap(map, auckland), closed);
    EXPECT_FALSE(open.toMap().contains("out"));

    QJsonObject unreadableOut = map;
    unreadableOut.insert("out", "later");
    // A check-out that cannot be read is taken as none, so the record reads as still open. The map
    // below holds the check-in alone and is refused with an exception.
    EXPECT_EQ(StaffTime::fromMap(unreadableOut, auckland).timeOut, std::nullopt);
    EXPECT_ANY_THROW(StaffTime::fromMap(QJsonObject{{"in", map.value("in")}}, auckland));
}

// Site A's clock records on the fake clock, the change queue wired as start-up wires it, sending
// to DynamoDB Local through a relay the test cuts to take the network away.
class StaffClock : public testing::Test, protected test::QueueOverCutCloud {
protected:
    std::unique_ptr<ProviderContainer> container;
    // Holds what registering the repository returned, which belongs to the container and so must
    // be let go before it.
    KeptAlive kept;
    QWidget root;

    // Builds the container on the fixture's clock, log, database and relay, then makes site A,
    // user u1 and account acc current, registers the time repository with the coordinator and
    // installs the messenger on root.
    void SetUp() override
    {
        clock.setTimeZone(auckland);
        clock.setNow(at("2026-03-02T17:00:01"));
        std::vector<Override> overrides{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            localEventLogProvider.overrideWithValue(log),
            currentSiteProvider.overrideWith(
                [](Ref&) -> QCoro::Task<std::optional<Site>> { co_return std::optional<Site>(); }),
            staffTimeSyncRepositoryProvider.overrideWith([this](Ref& ref) {
                return std::make_unique<StaffTimeSyncRepository>(ref.container(), database.get());
            }),
            staffRemoteRepositoryProvider.overrideWith([this](Ref& ref) { return remoteOver(ref); }),
            staffTimeRefreshRemoteProvider.overrideWith([this](Ref& ref) { return remoteOver(ref); })};
        settingsModule.addOverrides(overrides);
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        setSite(QStringLiteral("A"));
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
        kept.push_back(registerListenedRepository(*container, coordinator(), StaffTimeSyncRepository::entityType,
                                                  staffTimeSyncRepositoryProvider));
        root.resize(800, 600);
        // Messages are shown on this widget, which is why shownBar looks for them among its
        // children.
        appMessengerKey.install(&root);
    }
    // The order matters: the messenger lets go of root first, then the kept registrations go, and
    // the container they were made from goes last.
    void TearDown() override
    {
        appMessengerKey.install(nullptr);
        kept.clear();
        container.reset();
    }

    // The current site is read through the container at call time, so setSite also affects a
    // repository that already exists. The lambda keeps the container rather than the Ref, which is
    // just a parameter of this call.
    std::unique_ptr<StaffRemoteRepository> remoteOver(Ref& ref)
    {
        const QString name = table.name();
        ProviderContainer& owner = ref.container();
        return std::make_unique<StaffRemoteRepository>(
            DecimalDocumentClient(test::localDynamoClient(relay.urlFor(table.endpoint()), "BRELVOTEST", {}, 3s)),
            [name] { return name; }, [&owner] { return owner.read(currentSiteIdProvider); }, clock);
    }
    void setSite(std::optional<QString> site)
    {
        container->read(currentSiteIdProvider.notifier()).set(std::move(site));
    }
    SyncCoordinator& coordinator() { return container->read(syncCoordinatorProvider); }
    StaffTimeSyncRepository& local() { return container->read(staffTimeSyncRepositoryProvider); }
    StaffClockService& service() { return container->read(staffClockServiceProvider); }
    // A missing copy is turned into an empty list, so the tests can poll the size or value(0)
    // before anything has been stored. Where the difference matters, they call read directly and
    // compare with nullopt.
    QList<StaffTime> copyOf(const QString& site = "A") { return local().read(site, "s1").value_or(QList<StaffTime>{}); }

    // The consistent read makes a write that has just finished visible at once. An item that does
    // not exist comes back as an empty object, which the tests use as the sign of absence.
    QJsonObject cloudItem(const QString& pk, const QString& sk) const
    {
        return test::dynamoCall("GetItem",
                                {{"TableName", table.name()},
                                 {"ConsistentRead", true},
                                 {"Key", QJsonObject{{"pk", QJsonObject{{"S", pk}}}, {"sk", QJsonObject{{"S", sk}}}}}})
            .value("Item")
            .toObject();
    }
    // The assertion ends just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
    // their own test when the queue does not empty.
    void sendAll()
    {
        coordinator().wake();
        ASSERT_TRUE(test::waitUntil([&] { return log->getPendingCount() == 0; }, 15s));
    }
    // Bars that are hidden but not yet destroyed are skipped, so an old message is not taken for
    // the current one; nullptr means none is shown.
    SnackBar* shownBar() const
    {
        for (SnackBar* bar : root.findChildren<SnackBar*>(QString(), Qt::FindDirectChildrenOnly))
            if (!bar->isHidden())
                return bar;
        return nullptr;
    }
};

const StaffTime checkedIn{"s1", at("2026-03-02T09:03:59")};
// The sort key is the check-in time with milliseconds and offset. A check-out changes the record
// under this same key, so the tests can look up one item before and after it.
const QString inKey = QStringLiteral("TIME#2026-03-02T09:03:59.000+13:00");

TEST_F(StaffClock, ACheckOutOfflineShowsAtOnceAndReachesTheSiteItWasMadeAtOnceTheNetworkReturns)
{
    service().record(checkedIn, "Check in");
    ASSERT_TRUE(test::waitUntil([&] { return copyOf().size() == 1; }));
    ASSERT_NO_FATAL_FAILURE(sendAll());
    EXPECT_FALSE(cloudItem("SITE#A#STAFF#s1", inKey).isEmpty());
    EXPECT_FALSE(cloudItem("SITE#A#STAFF#s1", inKey).contains("out"));

    relay.cut();
    service().record(checkedIn.copyWith(QStringLiteral("left early"), at("2026-03-02T17:00:01")), "Check out");
    ASSERT_TRUE(test::waitUntil([&] { return copyOf().value(0).timeOut.has_value(); }));
    const QList<StaffTime> copy = copyOf();
    ASSERT_EQ(copy.size(), 1);  // the same record, still under its check-in
    EXPECT_EQ(copy[0].timeIn, checkedIn.timeIn);
    EXPECT_EQ(copy[0].timeDifferenceString(), QStringLiteral("07:57"));
    EXPECT_EQ(log->getPendingCount(), 1);
    // The queue is woken with the line down and given 300 ms to try, so the missing "out" shows a
    // send that could not arrive, not one that was not attempted.
    coordinator().wake();
    QTest::qWait(300);
    EXPECT_FALSE(cloudItem("SITE#A#STAFF#s1", inKey).contains("out"));

    relay.restore();
    // The send names the site the change was made at, whichever is current.
    setSite(QStringLiteral("B"));
    const QList<SyncEvent> pending = coordinator().getPending();
    ASSERT_EQ(pending.size(), 1);
    // Calling the repository directly sends the event without taking it off the queue. The
    // coordinator sends it again in sendAll below, and the second arrival leaves the same
    // check-out in place.
    test::runTask(local().syncToRemote(pending[0], CancellationToken()));
    EXPECT_TRUE(cloudItem("SITE#B#STAFF#s1", inKey).isEmpty());
    EXPECT_TRUE(cloudItem("SITE#A#STAFF#s1", inKey).contains("out"));
    setSite(QStringLiteral("A"));
    ASSERT_NO_FATAL_FAILURE(sendAll());
    const QJsonObject item = cloudItem("SITE#A#STAFF#s1", inKey);
    EXPECT_EQ(item.value("out").toObject().value("S").toString(), QStringLiteral("2026-03-02T17:00:01.000+13:00"));
    EXPECT_EQ(item.value("note").toObject().value("S").toString(), QStringLiteral("left early"));
    EXPECT_TRUE(cloudItem("SITE#B#STAFF#s1", inKey).isEmpty());
}

// At the counter with the network gone: the dialog's check-in and check-out are kept on the device,
// and reach the table once it returns, the check-out's note added under the check-in's.
TEST_F(StaffClock, ACheckInAndOutInTheDialogOfflineReachTheTableWithTheNotesJoined)
{
    // Stores an empty list so that the device already has a copy for s1 when the line goes down.
    test::runTask(local().cache("A", "s1", {}));
    relay.cut();
    root.show();
    const Staff sam = Staff::create(StaffFields{.username = "sam", .id = QStringLiteral("s1")}, clock);
    // Goes through one visit to the dialog: open, check the button's word, type the note, click,
    // and wait for it to close. The assertions leave just the lambda, hence the
    // ASSERT_NO_FATAL_FAILURE around each call.
    const auto press = [&](const QString& word, const QString& note) {
        auto opening = showStaffCheckinDialog(*container, &root, sam);
        QDialog* dialog = nullptr;
        QPushButton* action = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            // Both pointers are looked up afresh on each poll, and a hidden dialog is passed over,
            // because the one from the check-in may still be a child of root when the check-out
            // opens.
            dialog = nullptr;
            for (QDialog* shown : root.findChildren<QDialog*>("staff-checkin-dialog"))
                if (shown->isVisible())
                    dialog = shown;
            action = dialog ? dialog->findChild<QPushButton*>("checkin-action") : nullptr;
            return action && action->isVisible();
        }));
        ASSERT_EQ(action->text(), word);
        dialog->findChild<QPlainTextEdit*>("checkin-note")->setPlainText(note);
        action->click();
        ASSERT_TRUE(test::waitUntil([&] { return !dialog->isVisible(); }));
    };
    // The dialog takes its time from this clock, so the check-in falls under inKey; the clock is
    // then moved on for the check-out.
    clock.setNow(at("2026-03-02T09:03:59"));
    ASSERT_NO_FATAL_FAILURE(press("Check in ", " y "));
    ASSERT_TRUE(test::waitUntil([&] { return copyOf().size() == 1; }));
    clock.setNow(at("2026-03-02T17:00:01"));
    // The button now reads "Check out " because the dialog finds the open record in the device's
    // copy, the cloud being out of reach.
    ASSERT_NO_FATAL_FAILURE(press("Check out ", "x"));
    ASSERT_TRUE(test::waitUntil([&] { return copyOf().value(0).timeOut.has_value(); }));
    EXPECT_TRUE(cloudItem("SITE#A#STAFF#s1", inKey).isEmpty());

    relay.restore();
    // The queued changes sent in their order, not waiting out the retry delay the cut has built up.
    const QList<SyncEvent> pending = coordinator().getPending();
    ASSERT_FALSE(pending.isEmpty());
    for (const SyncEvent& event : pending)
        test::runTask(local().syncToRemote(event, CancellationToken()));
    const QJsonObject item = cloudItem("SITE#A#STAFF#s1", inKey);
    EXPECT_EQ(item.value("out").toObject().value("S").toString(), QStringLiteral("2026-03-02T17:00:01.000+13:00"));
    // The first note was typed as " y " and is trimmed; the second follows after a line of dashes.
    EXPECT_EQ(item.value("note").toObject().value("S").toString(), QStringLiteral("y\n---\nx"));
}

// The dialog first shows "Loading…" while the member's times load: once they arrive it is as tall
// as the form, with the button in view, never the loading line's height with the rest scrolled away.
TEST_F(StaffClock, TheCheckInDialogOpensAtTheHeightOfItsFormOnceTheTimesArrive)
{
    test::runTask(local().cache("A", "s1", {StaffTime{"s1", at("2026-03-01T09:00:00"), at("2026-03-01T17:00:00")}}));
    root.resize(1024, 768);
    root.show();
    const Staff sam = Staff::create(StaffFields{.username = "sam", .id = QStringLiteral("s1")}, clock);
    auto opening = showStaffCheckinDialog(*container, &root, sam);
    QDialog* dialog = nullptr;
    QPushButton* action = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = root.findChild<QDialog*>("staff-checkin-dialog");
        action = dialog ? dialog->findChild<QPushButton*>("checkin-action") : nullptr;
        return action && action->isVisible();
    }));
    // Lets layout events still waiting run before anything is measured.
    QCoreApplication::processEvents();
    auto* scroll = dialog->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // A maximum of 0 means that the content fits and there is nothing to scroll to.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    // The button's corner is mapped into the viewport's coordinates, so the two rectangles can be
    // compared directly.
    const QRect button(action->mapTo(scroll->viewport(), QPoint(0, 0)), action->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(button)) << "the button lies in view";
    EXPECT_GT(scroll->viewport()->height(), 200);
    dialog->findChild<QPushButton*>("checkin-close")->click();
    // Waits for the dialog's task to end after the close, so it does not run on into TearDown,
    // where the container it uses goes away.
    test::runTask(std::move(opening));
}

// Payroll writes go straight to the table through the remote repository, while the till's changes
// pass through the queue and can arrive later. The test has a late check-out meet first a
// corrected record and then a deleted one.
TEST_F(StaffClock, AQueuedClockChangeNeverUndoesAPayrollCorrectionNorBringsBackADeletedTime)
{
    StaffRemoteRepository& payroll = container->read(staffRemoteRepositoryProvider);
    test::runTask(local().cache("A", "s1", {}));
    service().record(checkedIn, "Check in");
    ASSERT_TRUE(test::waitUntil([&] { return copyOf().size() == 1; }));
    ASSERT_NO_FATAL_FAILURE(sendAll());

    // The payroll corrects the time while the till's check-out waits: the correction stands.
    relay.cut();
    service().record(checkedIn.copyWith(std::nullopt, at("2026-03-02T17:00:01")), "Check out");
    ASSERT_TRUE(test::waitUntil([&] { return copyOf().value(0).timeOut.has_value(); }));
    relay.restore();
    // Sent after the line is back, as the payroll's repository uses the same relay, and before
    // sendAll, so the correction is in the table when the till's 17:00:01 arrives.
    test::runTask(payroll.upsertStaffTime(checkedIn.copyWith(QStringLiteral("fixed"), at("2026-03-02T16:00:00"))));
    // The queue must still empty: a check-out that gives way to the table's record counts as dealt
    // with and does not stay behind to be retried.
    ASSERT_NO_FATAL_FAILURE(sendAll());
    QJsonObject item = cloudItem("SITE#A#STAFF#s1", inKey);
    EXPECT_EQ(item.value("out").toObject().value("S").toString(), QStringLiteral("2026-03-02T16:00:00.000+13:00"));
    EXPECT_EQ(item.value("note").toObject().value("S").toString(), QStringLiteral("fixed"));

    // A check-in sent twice (its answer lost) lands both times; deleted on the payroll, a
    // check-out of it does not bring it back.
    const StaffTime evening{"s1", at("2026-03-02T18:00:00")};
    relay.cut();
    service().record(evening, "Check in");
    ASSERT_TRUE(test::waitUntil([&] { return copyOf().size() == 2; }));
    relay.restore();
    const QList<SyncEvent> pending = coordinator().getPending();
    ASSERT_EQ(pending.size(), 1);
    // The first of the two sends: the event goes out by hand and stays queued, so sendAll delivers
    // the same check-in again.
    test::runTask(local().syncToRemote(pending[0], CancellationToken()));
    ASSERT_NO_FATAL_FAILURE(sendAll());
    const QString eveningKey = QStringLiteral("TIME#2026-03-02T18:00:00.000+13:00");
    EXPECT_FALSE(cloudItem("SITE#A#STAFF#s1", eveningKey).isEmpty());
    test::runTask(payroll.deleteStaffTime(evening));
    service().record(evening.copyWith(std::nullopt, at("2026-03-02T22:00:00")), "Check out");
    ASSERT_TRUE(test::waitUntil([&] { return copyOf().value(0).timeOut.has_value(); }));
    // The check-out again leaves the queue without creating an item, since its check-in is gone
    // from the table.
    ASSERT_NO_FATAL_FAILURE(sendAll());
    EXPECT_TRUE(cloudItem("SITE#A#STAFF#s1", eveningKey).isEmpty());
}

TEST_F(StaffClock, ClockTimesAreNeverDeletedThroughTheQueue)
{
    // Caught by hand rather than with a macro so that the message shown to the user can be
    // compared; FAIL covers the case where nothing is thrown.
    try {
        local().applyDelete(QJsonObject{{"siteId", "A"}, {"staffId", "s1"}, {"in", checkedIn.timeInText()}});
        FAIL() << "the delete was applied";
    } catch (const UnsupportedOperationException& refusal) {
        EXPECT_EQ(refusal.userMessage(), QStringLiteral("Clock times are not deleted from the till"));
    }
    // A change without its site or its check-in is refused rather than stored anywhere.
    EXPECT_ANY_THROW(local().applyUpdate(QJsonObject{{"staffId", "s1"}, {"in", checkedIn.timeInText()}}));
    EXPECT_ANY_THROW(local().applyUpdate(QJsonObject{{"siteId", "A"}, {"staffId", "s1"}}));
    // Still nullopt rather than an empty list, so the refused changes did not even start a copy
    // for s1.
    EXPECT_EQ(local().read("A", "s1"), std::nullopt);
}

TEST_F(StaffClock, AFailedCheckOutIsLoggedAndOffersARetryThatRecordsTheSameChange)
{
    // With no site current, the service has nowhere to file the change, which gives the "No shop
    // open" error looked for in the log.
    setSite(std::nullopt);
    const StaffTime out = checkedIn.copyWith(std::nullopt, at("2026-03-02T17:00:01"));
    service().record(out, "Check out");
    ASSERT_TRUE(test::waitUntil([&] { return shownBar() != nullptr; }));
    EXPECT_EQ(shownBar()->text(), QStringLiteral("Check out did not save. Nothing was recorded."));
    const DebugLogEntry entry = container->read(debugLoggerProvider).logs().value(0);
    EXPECT_EQ(entry.tag, QStringLiteral("StaffClock"));
    EXPECT_EQ(entry.message, QStringLiteral("Check out failed"));
    EXPECT_EQ(entry.data.value_or(QJsonObject()).value("error").toString(), QStringLiteral("No shop open"));
    // The failure comes before anything is queued, in keeping with the message that nothing was
    // recorded.
    EXPECT_EQ(log->getPendingCount(), 0);

    // The site is back before the retry is pressed, and the retry succeeds because the site is
    // looked up again then, not carried over from the failed attempt.
    setSite(QStringLiteral("A"));
    SnackBar* bar = shownBar();
    // The click is aimed at the middle of the bar's action rectangle, so the bar itself receives
    // it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionRect().center());  // "Retry"
    ASSERT_TRUE(test::waitUntil([&] { return copyOf().value(0).timeOut.has_value(); }));
    EXPECT_EQ(log->getPendingCount(), 1);
}

TEST_F(StaffClock, TheMembersListComesFromTheDeviceCopyAndRebuildsOnceWhenTheCloudHoldsMore)
{
    // Recorded on another device: in the cloud, not in this device's copy.
    test::runTask(container->read(staffRemoteRepositoryProvider)
                      .upsertStaffTime(StaffTime{"s1", at("2026-03-01T10:00:00"), at("2026-03-01T14:00:00")}));
    // Cut before the check-in, so it stays unsent and the list has to start from the device's copy
    // alone.
    relay.cut();
    service().record(checkedIn, "Check in");
    ASSERT_TRUE(test::waitUntil([&] { return copyOf().size() == 1; }));

    const auto& list = staffTimeListFutureProvider(StaffTimeRange{"s1"});
    int settled = 0;
    const auto subscription = container->listen(list, [&](const AsyncValue<QList<StaffTime>>& value) {
        // Counts the times the list holds a value and is not loading, leaving out the steps in
        // between. The listener also keeps the list in use for the rest of the test.
        settled += value.hasValue() && !value.isLoading() ? 1 : 0;
    });
    ASSERT_TRUE(test::waitUntil([&] { return container->read(list).hasValue(); }));
    // One record, the check-in made here; the one from 1 March is still known to the cloud alone.
    EXPECT_EQ(container->read(list).value().size(), 1);

    relay.restore();
    // Asks for the list again now that the cloud can be reached. The refresh has to merge: the
    // table does not have the unsent check-in, so taking its records as they are would lose it.
    container->invalidate(list);
    // The refresh brings the other device's record; the unsent check-in stays over it.
    ASSERT_TRUE(
        test::waitUntil([&] { return container->read(list).hasValue() && container->read(list).value().size() == 2; }));
    const QList<StaffTime> shown = container->read(list).value();
    EXPECT_EQ(shown[0].timeIn, checkedIn.timeIn);  // newest first
    EXPECT_EQ(shown[1].timeDifferenceString(), QStringLiteral("04:00"));
    const int rebuilds = settled;
    // Half a second for a further rebuild to show itself. If storing unchanged records rebuilt the
    // list, and each rebuild refreshed again, the count would keep rising.
    QTest::qWait(500);
    EXPECT_EQ(settled, rebuilds);  // the same records again do not rebuild it
}

TEST_F(StaffClock, EveryMembersRecordsForAPeriodComeInDisplayOrderWithoutTheEmptyOnes)
{
    StaffRemoteRepository& remote = container->read(staffRemoteRepositoryProvider);
    // The names are chosen so that their order, Amy, Bob, Zoe, differs from the order of the ids;
    // a result sorted by id would put s1 first and fail.
    for (const auto& [id, name] : {std::pair{"s1", "Zoe"}, {"s2", "Amy"}, {"s3", "Bob"}}) {
        Staff member{.id = id,
                     .username = QString(name).toLower(),
                     .timestamp = "2026-03-01T09:00:00.000+13:00",
                     .name = name};
        test::runTask(remote.upsertStaff(member));
    }
    test::runTask(remote.upsertStaffTime(StaffTime{"s1", at("2026-03-02T09:00:00")}));
    test::runTask(remote.upsertStaffTime(StaffTime{"s2", at("2026-03-03T23:59:00")}));
    test::runTask(remote.upsertStaffTime(StaffTime{"s2", at("2026-03-05T08:00:00")}));  // after the period

    const auto lists =
        test::runTask(remote.fetchAllStaffTimeList(at("2026-03-02T12:00:00"), at("2026-03-03T00:00:00")));
    // Two lists for three members, as Bob has no times and is left out. Amy's list holds one
    // record because hers of 5 March lies after the period.
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(lists[0].value(0).staffId, QStringLiteral("s2"));  // Amy before Zoe
    EXPECT_EQ(lists[0].size(), 1);
    EXPECT_EQ(lists[1].value(0).staffId, QStringLiteral("s1"));
}

}  // namespace
