/*
 * Checks how a filed entry turns into one-off reminders and how those reminders reach the cloud
 * table. The first two tests call FollowUpTasks directly, without a device or a table. The last
 * files entries through a device's form service, lets its change queue send them and reads the
 * reminder back from the table. All of them work in one time zone, so the hour at the end of a
 * dueAt is local time.
 */
#include "food_safety_device.h"

#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/follow_up_tasks.h"
#include "features/food_safety/services/form_service.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

const QTimeZone followUpZone("Pacific/Auckland");

// The cooling form with a follow-up date, a plain date and a follow-up date inside a row.
FoodSafetyForm withFollowUp()
{
    // A copy, so the section appended below stays out of the shared built-in form.
    FoodSafetyForm form = ExampleForms::cooling();
    FormSection extra{.id = "next", .title = "Next"};
    extra.elements.append(FormElement{.id = "next_check", .label = "Check again", .type = FieldType::date,
                                      .isFollowUpDate = true});
    extra.elements.append(FormElement{.id = "plain", .label = "Plain", .type = FieldType::date});
    // The flagged date in here has a value in the first test, yet only next_check yields a task:
    // dates inside rows give no reminder.
    extra.elements.append(FormElement{
        .id = "rows", .label = "Rows", .type = FieldType::repeatableRow,
        .rowElements = QList<FormElement>{FormElement{.id = "row_date", .label = "D", .type = FieldType::date,
                                                      .isFollowUpDate = true}}});
    form.sections.append(extra);
    return form;
}

TEST(FollowUpTasks, AFollowUpDateGivesOneReminderForThatDay)
{
    FormEntry entry = test::filedCoolingRecord("e1");
    // Replaces the whole set of values, so the record's own product name and outcome are gone.
    entry.fieldValues = {{"next_check", "2025-03-20"}, {"plain", "2025-03-21"},
                         {"rows", QJsonArray{QJsonObject{{"row_date", "2025-03-22"}}}}};
    const QList<ScheduledTask> tasks = FollowUpTasks::deriveOneOffTasks(entry, withFollowUp(), 6, followUpZone);
    ASSERT_EQ(tasks.size(), 1);
    const ScheduledTask& task = tasks[0];
    // The id is made of the entry id and the field id. Filing e1 again therefore reaches the same
    // reminder, which the cloud test below depends on.
    EXPECT_EQ(task.id, QStringLiteral("followup_e1_next_check"));
    EXPECT_EQ(task.dueAt, QStringLiteral("2025-03-20T06"));
    // 604800 seconds are seven days: a reminder due at 06:00 on 20 March has its ttl at 06:00 on
    // 27 March.
    EXPECT_EQ(task.ttl, QDateTime(QDate(2025, 3, 20), QTime(6, 0), followUpZone).toSecsSinceEpoch() + 604800);
    EXPECT_EQ(task.recurrence, std::nullopt);
    EXPECT_EQ(task.title, QStringLiteral("Cooling Cooked Food"));
    EXPECT_EQ(task.targetForms(), (QList<TaskForm>{{"tpl_cooling_v1", "Cooling Cooked Food"}}));
    EXPECT_EQ(task.payload.value("sourceFieldId").toString(), QStringLiteral("next_check"));

    // Empty text, text that is no date, null and a number each give no reminder, and none of them
    // throws.
    for (const QJsonValue& value : {QJsonValue(""), QJsonValue("soon"), QJsonValue(), QJsonValue(20)}) {
        entry.fieldValues.insert("next_check", value);
        EXPECT_TRUE(FollowUpTasks::deriveOneOffTasks(entry, withFollowUp(), 6, followUpZone).isEmpty());
    }
    entry.fieldValues.insert("next_check", "2025-03-20T00:00:00.000Z");
    // An hour of 25 is held to 23. Midnight UTC is 13:00 in Auckland on the same day, so the date
    // is the 20th in either zone.
    EXPECT_EQ(FollowUpTasks::deriveOneOffTasks(entry, withFollowUp(), 25, followUpZone).value(0).dueAt,
              QStringLiteral("2025-03-20T23"));
    entry.isComplete = false;
    EXPECT_TRUE(FollowUpTasks::deriveOneOffTasks(entry, withFollowUp(), 6, followUpZone).isEmpty()) << "a draft";
}

TEST(FollowUpTasks, OnlyOneOffsOfTheFormDueByTheEndOfTheDayAreDue)
{
    const QDate day(2025, 3, 20);
    ScheduledTask task;
    task.payload = {{"targetForms", QJsonArray{QJsonObject{{"id", "f"}}}}};
    // The limit is the end of the day: T23 on the 20th is due, T00 on the 21st is not, and one
    // overdue since 1 March still is. A dueAt that cannot be read counts as due, while a recurring
    // task or another form's task does not.
    const struct {
        QString dueAt;
        bool recurring;
        QString formId;
        bool due;
    } cases[] = {{"2025-03-20T23", false, "f", true},  {"2025-03-21T00", false, "f", false},
                 {"2025-03-01T06", false, "f", true},  {"not a date", false, "f", true},
                 {"2025-03-20T06", true, "f", false},  {"2025-03-20T06", false, "g", false}};
    for (const auto& c : cases) {
        task.dueAt = c.dueAt;
        task.recurrence = c.recurring ? std::optional(ScheduledRecurrence::daily) : std::nullopt;
        EXPECT_EQ(FollowUpTasks::isDueOneOffOf(task, c.formId, day, followUpZone), c.due) << c.dueAt.toStdString();
    }
}

// Filings on a device whose change queue writes the reminders to DynamoDB Local.
class FollowUpsInTheCloud : public testing::Test {
protected:
    // Empty when the table has no such item, so a test asserts on it once before reading through
    // the pointer.
    std::optional<ScheduledTask> reminder()
    {
        const std::optional<QJsonObject> item = table.item("SITE#s1", "SCHEDULED_TASK#followup_e1_next_check");
        return item ? std::optional(ScheduledTask::fromJson(ddbToJson(*item), followUpZone)) : std::nullopt;
    }
    // An empty `next` leaves the field out altogether, which files an entry without a follow-up.
    FormEntry filed(const QString& id, const QString& next, const QDateTime& when)
    {
        FormEntry entry = test::filedCoolingRecord(id);
        entry.submittedAt = when;
        entry.recordedFor = when;
        if (!next.isEmpty())
            entry.fieldValues.insert("next_check", next);
        return entry;
    }
    FormService& service() { return device.container->read(formServiceProvider); }

    // Must stay above the device, which is built from it and has to be destroyed first.
    test::TestTable table;
    test::FoodSafetyDevice device{table};
};

TEST_F(FollowUpsInTheCloud, AReminderFiledOfflineArrivesAndAResentChangeNeverReopensIt)
{
    device.clock.setNow(QDateTime(QDate(2025, 3, 4), QTime(8, 5), followUpZone));
    // With the network away the spawn stays in the queue, where the loop below can copy it.
    device.relay.cut();
    test::runTask(service().saveEntry(filed("e1", "2025-03-20", device.clock.now()), withFollowUp()));
    std::optional<SyncEvent> spawn;
    for (const SyncEvent& event : device.coordinator().getPending())
        if (event.entityType == FollowUpTaskSync::entityType && event.data.value("step").toString() == QStringLiteral("spawn"))
            spawn = event;
    ASSERT_TRUE(spawn);
    // A fatal failure inside a helper ends only that helper, so the macro is needed to stop the
    // test here too.
    ASSERT_NO_FATAL_FAILURE(device.sendAll());
    ASSERT_TRUE(reminder());
    EXPECT_EQ(reminder()->status, ScheduledTaskStatus::pending);
    EXPECT_EQ(reminder()->dueAt, QStringLiteral("2025-03-20T06"));

    // Filed again on the day: the reminder is done, and the first spawn sent again leaves it so.
    device.clock.setNow(QDateTime(QDate(2025, 3, 20), QTime(9, 0), followUpZone));
    // e2 has no follow-up date and spawns nothing itself. Being an entry of the same form, filed
    // on the due day, is what closes the reminder of e1.
    test::runTask(service().saveEntry(filed("e2", "", device.clock.now()), withFollowUp()));
    ASSERT_NO_FATAL_FAILURE(device.sendAll());
    EXPECT_EQ(reminder()->status, ScheduledTaskStatus::done);
    // Goes straight to the sync repository, since the queue has already sent this event.
    test::runTask(device.container->read(followUpTaskSyncProvider).syncToRemote(*spawn, {}));
    EXPECT_EQ(reminder()->status, ScheduledTaskStatus::done);

    // An amendment with another date makes it pending on that date.
    test::runTask(service().saveEntry(filed("e1", "2025-03-27", QDateTime(QDate(2025, 3, 4), QTime(8, 5), followUpZone)),
                                      withFollowUp()));
    ASSERT_NO_FATAL_FAILURE(device.sendAll());
    // The amended e1 keeps its reminder's key, so the done item itself is pending again. A resent
    // spawn may not do that, but a new date may.
    EXPECT_EQ(reminder()->status, ScheduledTaskStatus::pending);
    EXPECT_EQ(reminder()->dueAt, QStringLiteral("2025-03-27T06"));
}

}  // namespace
}  // namespace brelvo
