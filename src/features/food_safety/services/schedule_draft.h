#pragma once

// What the schedule editor holds until Save, what it shows of it, and the task Save writes.

#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/scheduled_task.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace brelvo {

// "07:00".
QString scheduleHourText(int hour);

// What the editor holds until Save.
struct ScheduleDraft {
    QString name{};
    QString recipients{};
    ScheduledTaskType type = ScheduledTaskType::formReminder;
    QString reportRange = QStringLiteral("day");
    QSet<QString> formIds{};
    bool recurring = true;
    ScheduledRecurrence recurrence = ScheduledRecurrence::weekly;
    QDateTime date{};  // the chosen start or due day (the moment of opening for a new one)
    int sendHour = 6;
    bool email = true;
    bool inApp = true;

    // A weekly reminder from now at the site's hour (6 without settings), with these forms.
    static ScheduleDraft forNew(const QDateTime& now, const std::optional<ScheduleConfig>& config,
                                const QSet<QString>& initialFormIds);
    static ScheduleDraft forTask(const ScheduledTask& task, const QDateTime& now, const QSet<QString>& initialFormIds);

    // A summary runs daily or weekly by its range; a reminder by its choice, none for a one-off.
    std::optional<ScheduledRecurrence> recurrenceInForce() const;
    // "Every Friday at 06:00"; empty without a recurrence.
    QString previewText() const;
};

// The ticked forms that are still listed, in the list's order.
QList<FoodSafetyForm> keptScheduleForms(const ScheduleDraft& draft, const QList<FoodSafetyForm>& forms);
// The typed name, else the summary's name, else the forms': "Opening checks +2".
QString scheduleNameFor(const ScheduleDraft& draft, const QList<FoodSafetyForm>& kept);
// The task Save writes: a recurring one starts on its first occurrence after `now`; a monthly or
// quarterly one keeps the chosen start's day as its "anchorDay". Editing keeps the task's id, site,
// status and creation, and of its payload only "triggeredByEntryId" and "sourceFieldId".
ScheduledTask scheduledTaskToSave(const ScheduleDraft& draft, const QList<FoodSafetyForm>& kept,
                                  const std::optional<ScheduledTask>& editing, const QString& siteId,
                                  const QDateTime& now, const QString& newId);
// Why Save cannot write the draft: no channel, or a reminder without a form still listed.
std::optional<QString> scheduleDraftRefusal(const ScheduleDraft& draft, const QList<FoodSafetyForm>& kept);

}  // namespace brelvo
