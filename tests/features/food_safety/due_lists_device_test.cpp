/*
 * Runs the due list, its dismissal and temperature readings through a whole device: a provider
 * container, a settable clock, a local store and a cloud table. A test saves tasks through the
 * repository, sets the clock, then reads a provider once it has settled. Requests noted by the
 * relay show what was asked of the cloud, and a recording audit service shows what was logged. The
 * clock is set before the lists are first read, because what is due depends on the time at that
 * moment.
 */
#include "food_safety_device.h"
#include "recording_audit.h"

#include "base/di/settled.h"
#include "features/food_safety/data/food_safety_local_repository.h"
#include "features/food_safety/data/fs_attributes.h"
#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/food_safety_service.h"
#include "features/food_safety/services/forms_due_today_provider.h"
#include "features/food_safety/services/todays_forms.h"
#include "layout/app_menu_contents.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

const QTimeZone deviceZone("Pacific/Auckland");

// Wall-clock time in the device's zone; without an hour it is midnight, the start of that day.
QDateTime onDevice(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), deviceZone);
}

// Today's due list, its dismissal and the by-hand temperature checks of one device of site s1,
// on DynamoDB Local.
class DueListsOnTheDevice : public testing::Test {
protected:
    DueListsOnTheDevice() { device.relay.watchRequests([](const QByteArray&) { return false; }, [] { return false; }); }

    // createdAt lies before every dueAt used here, so the rule that hides occurrences older than
    // the task itself never takes effect in these tests.
    void saveTask(const QString& id, const QString& dueAt, std::optional<ScheduledRecurrence> recurrence, const QString& formId,
                  const QString& formName)
    {
        ScheduledTask made;
        made.id = id;
        made.siteId = "s1";
        made.dueAt = dueAt;
        made.recurrence = recurrence;
        made.createdAt = onDevice(2025, 1, 1);
        test::runTask(device.container->read(scheduledTaskRepositoryProvider).saveTask(made.withTargetForms({{formId, formName}})));
    }
    template <typename P>
    auto settledOf(const P& provider)
    {
        return test::runTask(settledValue(*device.container, provider));
    }
    // The cloud queries for older filings: those asking for the four attributes of records.
    QList<QByteArray> olderFilingQueries() const
    {
        // Matches on the raw request bytes: the first text picks out DynamoDB Query calls, the
        // second those that name isComplete. If the repository stopped asking for that attribute,
        // this would find nothing and the test that expects an empty list would pass for the wrong
        // reason.
        QList<QByteArray> found;
        for (const QByteArray& request : device.relay.requests())
            if (request.contains("DynamoDB_20120810.Query") && request.contains("isComplete"))
                found.append(request);
        return found;
    }

    // Declared before the device, whose override hands out this pointer; members are built in
    // order of declaration, so the audit and the table exist when the device is constructed.
    std::shared_ptr<test::RecordingAudit> audit = std::make_shared<test::RecordingAudit>();
    test::TestTable table;
    test::FoodSafetyDevice device{
        table, QStringLiteral("s1"), QStringLiteral("u1"),
        {auditServiceProvider.overrideWith([this](Ref&) { return std::shared_ptr<AuditService>(audit); })}};
};

TEST_F(DueListsOnTheDevice, ADailyTaskFallsDueAtItsHourWithoutARefresh)
{
    saveTask("t1", "2025-03-01T14", ScheduledRecurrence::daily, "f1", "Fridge temps");
    // One minute before the task's hour of 14, so the first reading must place it under later
    // today.
    device.clock.setNow(onDevice(2026, 3, 2, 13, 59));
    // Both subscriptions are kept to the end of the test, so the lists have a listener while the
    // clock moves.
    const ProviderSubscription held = device.container->listen(todaysFormsProvider, [](const AsyncValue<TodaysForms>&) {});
    const ProviderSubscription badge = device.container->listen(formsDueTodayProvider, [](const AsyncValue<QList<FormDueToday>>&) {});

    const TodaysForms before = settledOf(todaysFormsProvider);
    ASSERT_EQ(before.laterToday.size(), 1);
    EXPECT_EQ(before.laterToday[0].atHour, 14);
    EXPECT_TRUE(before.dueNow.isEmpty());
    EXPECT_FALSE(formsDueBadge(settledOf(formsDueTodayProvider)));
    EXPECT_TRUE(olderFilingQueries().isEmpty()) << "no period began before today";

    // Reaches 14:00 exactly. Nothing is invalidated, so the list has to move the form from later
    // to due by following the clock itself.
    device.clock.advance(std::chrono::minutes(1));
    const TodaysForms after = settledOf(todaysFormsProvider);
    ASSERT_EQ(after.dueNow.size(), 1);
    EXPECT_EQ(after.dueNow[0].formName, "Fridge temps");
    EXPECT_FALSE(after.dueNow[0].atHour);
    // Today's period began at midnight today, so a form that has just fallen due is not overdue.
    EXPECT_FALSE(after.dueNow[0].overdue);
    const std::optional<MenuBadge> shown = formsDueBadge(settledOf(formsDueTodayProvider));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->count, 1);
}

TEST_F(DueListsOnTheDevice, OlderFilingsAreAskedForOnceAtMostAHundredDaysBackAndWaitingRecordsCount)
{
    device.clock.setNow(onDevice(2026, 3, 5, 10));   // a Thursday
    // The current weekly period began on Monday 2 March, three days before now, so today's filings
    // alone cannot tell whether it is done.
    saveTask("w", "2026-02-02T09", ScheduledRecurrence::weekly, "f1", "Pest");     // Mondays
    saveTask("o", "2025-10-01T09", std::nullopt, "f2", "Deep clean");               // 155 days ago
    // Filed on this device on Tuesday and not sent yet.
    FormEntry waiting = test::filedCoolingRecord("e1");
    // The form id ties the record to the weekly task; its time, Tuesday 3 March at 9:00, falls
    // inside the period that began on Monday.
    waiting.formId = "f1";
    waiting.submittedAt = onDevice(2026, 3, 3, 9);
    waiting.recordedFor = onDevice(2026, 3, 3, 9);
    // Goes into the device's store only. A list built from cloud records alone would still show f1
    // as due.
    device.local().saveEntry(waiting);

    const TodaysForms forms = settledOf(todaysFormsProvider);
    // f1 is covered by the waiting record, which leaves the one-off f2, never filed and overdue
    // since October.
    ASSERT_EQ(forms.dueNow.size(), 1);
    EXPECT_EQ(forms.dueNow[0].formId, "f2");
    EXPECT_TRUE(forms.dueNow[0].overdue);
    const QList<QByteArray> queries = olderFilingQueries();
    // Both tasks need filings from before today, yet they share one query.
    ASSERT_EQ(queries.size(), 1);
    // 8640000 seconds are 100 days, so the range starts at midnight on 25 November 2025 and not on
    // 1 October, when the one-off was due. The expected key comes from the repository's own range
    // function and is looked for as text in the request.
    const QString from = FormRemoteRepository::entryKeyRange(onDevice(2026, 3, 5).addSecs(-8640000), std::nullopt).first;
    EXPECT_TRUE(queries[0].contains(from.toUtf8())) << queries[0].toStdString();
}

TEST_F(DueListsOnTheDevice, DismissingStoresOneDayRecordAndOneAuditEvent)
{
    saveTask("t1", "2025-03-01T09", ScheduledRecurrence::daily, "f1", "Fridge temps");
    // Has no form name, to show what the audit event lists in its place.
    saveTask("t2", "2025-03-01T08", ScheduledRecurrence::daily, "f2", "");
    device.clock.setNow(onDevice(2026, 3, 2, 10));
    const ProviderSubscription held = device.container->listen(todaysFormsProvider, [](const AsyncValue<TodaysForms>&) {});
    const TodaysForms before = settledOf(todaysFormsProvider);
    ASSERT_EQ(before.dueNow.size(), 2);

    test::runTask(dismissDueToday(*device.container, {}));
    EXPECT_TRUE(audit->events.empty()) << "an empty list dismisses nothing";

    // Both forms go in with one call, which must give one record for the site and day and one
    // event, not one per form.
    test::runTask(dismissDueToday(*device.container, before.dueNow));
    const std::optional<DueDismissal> stored =
        test::runTask(device.container->read(scheduledTaskRepositoryProvider).getDismissal("s1", device.clock.now()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->date, "2026-03-02");
    // Compared as sets, so the order in which the ids are stored does not matter.
    EXPECT_EQ(QSet<QString>(stored->formIds.begin(), stored->formIds.end()), QSet<QString>({"f1", "f2"}));
    ASSERT_EQ(audit->events.size(), 1u);
    EXPECT_EQ(audit->events[0].action, AuditAction::foodSafetyDueDismissed);
    EXPECT_EQ(audit->events[0].details.value("count"), 2);
    EXPECT_EQ(audit->events[0].details.value("forms").toArray().size(), 2);
    EXPECT_TRUE(audit->events[0].details.value("forms").toArray().contains("f2")) << "a nameless form by its id";
    // Read again without an invalidation by the test: dismissing must itself bring the list up to
    // date.
    EXPECT_TRUE(settledOf(todaysFormsProvider).dueNow.isEmpty());

    // The next day the same forms are due again.
    device.clock.setNow(onDevice(2026, 3, 3, 10));
    // Makes the dismissed ids be read anew, now for 3 March. The record stored for 2 March does
    // not apply to that day, so both forms return.
    device.container->invalidate(formsDismissedTodayProvider);
    EXPECT_EQ(settledOf(todaysFormsProvider).dueNow.size(), 2);
}

TEST_F(DueListsOnTheDevice, ThreeReadingsOfOnePassFileOneRecordWithThreeRows)
{
    FoodSafetyService& service = device.container->read(foodSafetyServiceProvider);
    const FoodSafetyUnit fridge = test::runTask(service.createUnit("Walk-in", UnitType::fridge, 0, 4));
    const FoodSafetyUnit freezer = test::runTask(service.createUnit("Freezer", UnitType::freezer, -25, -15));
    // Starts a record. The calls below hand the returned record back in, and that is what puts
    // their rows into it.
    FormEntry pass = test::runTask(service.recordTemperature(fridge, 3.5));
    // -10 is warmer than the freezer's upper limit of -15, so this row is stored as out of range
    // along with its corrective action.
    pass = test::runTask(service.recordTemperature(freezer, -10, CorrectiveActionType::adjustUnit, QStringLiteral("Door ajar"), pass));
    pass = test::runTask(service.recordTemperature(fridge, 4, std::nullopt, QString(), pass));

    const QList<FormEntry> stored = device.local().getEntriesForSite("s1");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].id, pass.id);
    const QJsonArray rows = stored[0].fieldValues.value("units").toArray();
    ASSERT_EQ(rows.size(), 3);
    // The row holds the action as readable text, not as the enum's name.
    EXPECT_EQ(rows[1].toObject().value("action"), "Adjusted Unit");
    EXPECT_EQ(rows[1].toObject().value("in_range"), false);
    // The third reading had an empty note, and the key is then left out of the row, not stored as
    // an empty string.
    EXPECT_FALSE(rows[2].toObject().contains("notes"));

    // The by-hand form was put on the site for the first reading.
    EXPECT_TRUE(test::runTask(device.remote().getFormForSite("s1", ManualTemperatureForm::id)));
    // Units are written straight to the cloud and kept on the device.
    EXPECT_EQ(test::runTask(service.getActiveUnits()).size(), 2);
}

TEST_F(DueListsOnTheDevice, AReadingThatCouldNotBeSavedIsFiledOnceOnTheRetry)
{
    FoodSafetyService& service = device.container->read(foodSafetyServiceProvider);
    const FoodSafetyUnit fridge = test::runTask(service.createUnit("Walk-in", UnitType::fridge, 0, 4));
    // Prepared once and filed twice below, so both attempts carry the same record.
    const FormEntry reading = service.prepareReading(fridge, 3);
    // Without a signed-in user the change cannot be queued: the save fails after the device write.
    device.container->read(currentUserIdProvider.notifier()).set(std::nullopt);
    EXPECT_ANY_THROW(test::runTask(service.fileReading(reading)));
    device.container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
    test::runTask(service.fileReading(reading));
    const QList<FormEntry> stored = device.local().getEntriesForSite("s1");
    // The failed attempt had already written the record to the device. The retry must replace it:
    // a second record or a second row would mean the reading was counted twice.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].fieldValues.value("units").toArray().size(), 1);
}

}  // namespace
}  // namespace brelvo
