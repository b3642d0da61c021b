/*
 * Turns the editor's draft into a stored schedule and back. A draft starts from defaults or from
 * an existing task; on Save the controller narrows its form ids to listed forms, checks for a
 * refusal, builds the task and writes it through the repository. Reminders and summaries share
 * this path, and recurrenceInForce decides for both whether and how they repeat. The controller
 * allows one write at a time and, after the write's await, touches its own state only while the
 * token is alive.
 */
#include "features/food_safety/services/schedule_draft.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_session.h"
#include "exceptions/app_exception.h"
#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/services/form_service.h"
#include "utils/dynamo_client.h"
#include "utils/log_categories.h"

#include "features/food_safety/model/email_list.h"

#include <QJsonArray>
#include <QUuid>

#include <algorithm>

namespace brelvo {

namespace {

// Seven days (7 × 86400 seconds), added to a one-off's chosen date to give its ttl.
constexpr qint64 kOneOffTtlSeconds = 604800;

}  // namespace

QString scheduleHourText(int hour)
{
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

ScheduleDraft ScheduleDraft::forNew(const QDateTime& now, const std::optional<ScheduleConfig>& config,
                                    const QSet<QString>& initialFormIds)
{
    ScheduleDraft draft;
    draft.formIds = initialFormIds;
    draft.date = now;
    // A configured hour outside the day is pulled to its nearest end: 25 becomes 23 and -1 becomes
    // 0.
    draft.sendHour = config ? std::clamp(config->reminderHour, 0, 23) : 6;
    return draft;
}

ScheduleDraft ScheduleDraft::forTask(const ScheduledTask& task, const QDateTime& now,
                                     const QSet<QString>& initialFormIds)
{
    ScheduleDraft draft;
    draft.name = task.title;
    draft.recipients = task.recipientEmails.value_or(QString());
    draft.type = task.type;
    draft.reportRange = task.reportRange();
    draft.formIds = initialFormIds;
    // The task's own forms join the ones passed in; since this is a set, a form named in both
    // counts once.
    for (const TaskForm& form : task.targetForms())
        draft.formIds.insert(form.id);
    draft.recurring = task.recurrence.has_value();
    // A one-off has no recurrence, so weekly is held ready in case the person turns repeating on.
    draft.recurrence = task.recurrence.value_or(ScheduledRecurrence::weekly);
    // A task whose due time cannot be worked out opens on the present moment.
    draft.date = task.dueDateTime(now.timeZone()).value_or(now);
    draft.sendHour = std::clamp(task.dueHour(), 0, 23);
    draft.email = task.channels.email;
    draft.inApp = task.channels.inApp;
    return draft;
}

std::optional<ScheduledRecurrence> ScheduleDraft::recurrenceInForce() const
{
    // For a summary the draft's recurring flag and recurrence are ignored, so it is never a
    // one-off. Any range other than "week" runs daily.
    if (type == ScheduledTaskType::summaryReport)
        return reportRange == QLatin1String("week") ? ScheduledRecurrence::weekly : ScheduledRecurrence::daily;
    if (!recurring)
        return std::nullopt;
    return recurrence;
}

QString ScheduleDraft::previewText() const
{
    const std::optional<ScheduledRecurrence> cycle = recurrenceInForce();
    if (!cycle)
        return {};
    // A throwaway task carries just the fields set here, so the wording comes from the same
    // whenLabel a stored task has.
    ScheduledTask shown;
    shown.type = type;
    shown.recurrence = cycle;
    shown.dueAt = buildDueAt(date.date(), sendHour);
    return shown.whenLabel() + QStringLiteral(" at ") + scheduleHourText(sendHour);
}

QList<FoodSafetyForm> keptScheduleForms(const ScheduleDraft& draft, const QList<FoodSafetyForm>& forms)
{
    // Walking the listed forms rather than the id set gives a stable order, which scheduleNameFor
    // relies on when it names the first form. Ids no longer listed drop out here.
    QList<FoodSafetyForm> kept;
    for (const FoodSafetyForm& form : forms)
        if (draft.formIds.contains(form.id))
            kept.append(form);
    return kept;
}

QString scheduleNameFor(const ScheduleDraft& draft, const QList<FoodSafetyForm>& kept)
{
    const QString typed = draft.name.trimmed();
    if (!typed.isEmpty())
        return typed;
    if (draft.type == ScheduledTaskType::summaryReport)
        return draft.reportRange == QLatin1String("week") ? QStringLiteral("Weekly summary")
                                                          : QStringLiteral("Daily summary");
    if (kept.isEmpty())
        return {};
    if (kept.size() == 1)
        return kept.first().name;
    // The number counts the forms after the first, so three kept forms end in "+2". No forms at
    // all gives an empty name for a reminder.
    return kept.first().name + QStringLiteral(" +") + QString::number(kept.size() - 1);
}

ScheduledTask scheduledTaskToSave(const ScheduleDraft& draft, const QList<FoodSafetyForm>& kept,
                                  const std::optional<ScheduledTask>& editing, const QString& siteId,
                                  const QDateTime& now, const QString& newId)
{
    const std::optional<ScheduledRecurrence> recurrence = draft.recurrenceInForce();
    // The hour is clamped because QTime is invalid outside 0 to 23.
    QDateTime start(draft.date.date(), QTime(std::clamp(draft.sendHour, 0, 23), 0), now.timeZone());
    // Only a repeating schedule is moved forward; a one-off keeps its chosen day even when that
    // has passed. A weekly start on Monday 3 March, saved on Wednesday 5 March, becomes Monday 10
    // March.
    if (recurrence)
        start = nextOccurrenceFrom(start, *recurrence, now);
    const QString dueAt = buildDueAt(start.date(), draft.sendHour);
    const QString name = scheduleNameFor(draft, kept);

    // Built from nothing on each save, so whatever an edited task's old payload held is lost
    // unless it is put back below.
    QJsonObject payload;
    if (draft.type == ScheduledTaskType::summaryReport) {
        payload.insert("reportRange", draft.reportRange);
        payload.insert("kind", "missed");
    } else {
        QJsonArray targets;
        for (const FoodSafetyForm& form : kept)
            targets.append(QJsonObject{{"id", form.id}, {"name", form.name}});
        payload.insert("targetForms", targets);
    }
    // The cycle keeps the chosen day through the shorter months it meets.
    if (recurrence == ScheduledRecurrence::monthly || recurrence == ScheduledRecurrence::quarterly)
        payload.insert(ScheduledTask::anchorDayKey, draft.date.date().day());
    if (editing) {
        for (const char* carried : {"triggeredByEntryId", "sourceFieldId"})
            if (editing->payload.contains(QLatin1String(carried)))
                payload.insert(QLatin1String(carried), editing->payload.value(QLatin1String(carried)));
    }

    ScheduledTask base;
    // An edit starts from a copy of the opened task, so fields that the changes below do not name
    // come through as they were.
    if (editing) {
        base = *editing;
    } else {
        base.id = newId;
        base.siteId = siteId;
        base.type = draft.type;
        base.title = name;
        base.dueAt = dueAt;
        base.channels = TaskChannels{};
        base.status = ScheduledTaskStatus::pending;
        base.createdAt = now;
    }
    const QString recipients = normalizedEmailList(draft.recipients);
    // Applied to new and edited tasks alike. Recurrence, recipients and ttl each have a clear
    // flag, set when the draft has no value, so that an edit can remove what the opened task held.
    ScheduledTaskChanges changes;
    changes.type = draft.type;
    changes.title = name;
    changes.dueAt = dueAt;
    changes.channels = TaskChannels{draft.email, draft.inApp};
    if (recurrence)
        changes.recurrence = recurrence;
    else
        changes.clearRecurrence = true;
    if (recipients.isEmpty())
        changes.clearRecipientEmails = true;
    else
        changes.recipientEmails = recipients;
    // A repeating task has no ttl; a one-off's counts from the draft's date. Turning a one-off
    // into a repeating one therefore clears the ttl it had.
    if (recurrence)
        changes.clearTtl = true;
    else
        changes.ttl = draft.date.toSecsSinceEpoch() + kOneOffTtlSeconds;
    changes.payload = payload;
    return base.copyWith(changes);
}

std::optional<QString> scheduleDraftRefusal(const ScheduleDraft& draft, const QList<FoodSafetyForm>& kept)
{
    // The channel is checked first, so a draft failing both checks shows only that message. A
    // summary passes without forms.
    if (!draft.email && !draft.inApp)
        return QStringLiteral("Choose at least one channel (email or in-app).");
    if (draft.type == ScheduledTaskType::formReminder && kept.isEmpty())
        return QStringLiteral("Pick at least one form to schedule.");
    return std::nullopt;
}

// ---- the dialog's controller ----

ScheduleTaskController::ScheduleTaskController(ProviderContainer& container, std::optional<ScheduledTask> editing,
                                               ScheduleTaskScreenPort& screen)
    : m_container(container),
      m_editing(std::move(editing)),
      m_screen(screen),
      m_newId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

QCoro::Task<void> ScheduleTaskController::save(ScheduleDraft draft, CancellationToken alive)
{
    // Drops a second press while a write is running, and also after a successful one, since write
    // resets the flag only on failure.
    if (m_saving)
        co_return;
    // While the form list has no value it counts as empty, so a reminder is refused for want of a
    // form, while a summary can still be saved.
    const QList<FoodSafetyForm>* listed = m_container.read(formsProvider).valueOrNull();
    const QList<FoodSafetyForm> kept = keptScheduleForms(draft, listed ? *listed : QList<FoodSafetyForm>{});
    if (const std::optional<QString> refusal = scheduleDraftRefusal(draft, kept)) {
        m_screen.setError(refusal);
        co_return;
    }
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return;
    co_await write(scheduledTaskToSave(draft, kept, m_editing, *siteId, m_container.read(clockProvider).now(), m_newId),
                   false, std::move(alive));
}

QCoro::Task<void> ScheduleTaskController::cancelSchedule(CancellationToken alive)
{
    // Passes the opened task itself, never a draft. A new reminder has nothing stored to cancel,
    // so the call does nothing.
    if (m_editing && !m_saving)
        co_await write(*m_editing, true, std::move(alive));
}

QCoro::Task<void> ScheduleTaskController::write(ScheduledTask task, bool cancel, CancellationToken alive)
{
    // Set before the first await, so a press arriving while the repository works already finds it.
    m_saving = true;
    m_screen.setError(std::nullopt);
    // The controller may be gone when the repository call resumes, so the container is held
    // through a local reference and members are not used again until alive has been checked.
    ProviderContainer& container = m_container;
    std::exception_ptr failure;
    // Worked out before the await for the same reason. A new reminder carries no condition.
    const std::optional<ItemCondition> opened =
        m_editing ? std::optional(ScheduledTaskRepository::unchangedSince(*m_editing)) : std::nullopt;
    try {
        ScheduledTaskRepository& repository = container.read(scheduledTaskRepositoryProvider);
        if (cancel)
            co_await repository.cancelTask(std::move(task), opened);
        else
            co_await repository.saveTask(std::move(task), opened);
    } catch (const DynamoException& refused) {
        // A failed condition gets its own message; other errors are kept as they are and worded by
        // staffSentence. The exception is stored, not shown here, so that the list is refreshed
        // first.
        failure = refused.isConditionalCheckFailed() ? std::make_exception_ptr(AppException(QStringLiteral(
                      "This reminder was changed on another device since you opened it, so nothing was saved.")))
                                                     : std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // Saved or refused, the list shows the reminder as it is now stored.
    container.invalidate(pendingScheduledTasksProvider);
    if (!alive)
        co_return;
    if (failure) {
        // Released only on failure, so the person can correct the draft and try again.
        m_saving = false;
        m_screen.setError(staffSentence(failure, QStringLiteral("Could not save the reminder."), lcFoodSafety()));
        co_return;
    }
    m_saved = true;
    m_screen.closeSaved();
}

}  // namespace brelvo
