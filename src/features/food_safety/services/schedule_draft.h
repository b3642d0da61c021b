#pragma once

// What the schedule editor holds until Save, what it shows of it, and the task Save writes; and
// the controller behind its Save and "Cancel schedule", which the dialog answers through
// `ScheduleTaskScreenPort`.

#include "base/async/cancellation_token.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/scheduled_task.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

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

class ProviderContainer;

// What the controller asks of the dialog it serves.
class ScheduleTaskScreenPort {
public:
    virtual ~ScheduleTaskScreenPort() = default;
    // The dialog's message (a refusal or a failure), none to clear it; the dialog redraws.
    virtual void setError(const std::optional<QString>& text) = 0;
    // Stored: the dialog closes.
    virtual void closeSaved() = 0;
};

class ScheduleTaskController {
public:
    // Editing `editing`, or a new reminder without.
    ScheduleTaskController(ProviderContainer& container, std::optional<ScheduledTask> editing,
                           ScheduleTaskScreenPort& screen);

    const std::optional<ScheduledTask>& editing() const { return m_editing; }
    bool isSaving() const { return m_saving; }
    bool isSaved() const { return m_saved; }

    // Says why a draft cannot be written, else writes its task. An edit lands only on the
    // reminder as the dialog opened it: one sent, done or cancelled meanwhile stays so. After
    // `alive` is cancelled (the dialog went) nothing more is touched.
    QCoro::Task<void> save(ScheduleDraft draft, CancellationToken alive);
    // Cancels the reminder as it was opened: what was changed in the dialog is not saved.
    QCoro::Task<void> cancelSchedule(CancellationToken alive);

private:
    QCoro::Task<void> write(ScheduledTask task, bool cancel, CancellationToken alive);

    ProviderContainer& m_container;
    std::optional<ScheduledTask> m_editing;
    ScheduleTaskScreenPort& m_screen;
    // A new reminder's id, taken when the dialog opened, so Save pressed again after an error
    // writes the same one.
    QString m_newId;
    bool m_saving = false;
    bool m_saved = false;
};

}  // namespace brelvo
