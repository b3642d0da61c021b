#pragma once

// A scheduled food-safety task: forms that must be filed by a certain hour, once or on a cycle,
// or a summary of the records to be sent; the site's reminder settings; and the calendar
// arithmetic every due list, reminder tile and schedule preview uses. Due times are local
// wall-clock dates and hours without a zone ("YYYY-MM-DDTHH").

#include "features/food_safety/model/form_status.h"
#include "utils/ordered_json.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace brelvo {

enum class ScheduledTaskType { formReminder, summaryReport };
QString storedName(ScheduledTaskType type);   // "form_reminder", "summary_report"

enum class ScheduledRecurrence { daily, weekly, monthly, quarterly };
QString storedName(ScheduledRecurrence recurrence);
QString label(ScheduledRecurrence recurrence);   // "Daily", "Weekly", ...
std::optional<ScheduledRecurrence> scheduledRecurrenceNamed(const QString& name);

enum class ScheduledTaskStatus { pending, done, cancelled };
QString storedName(ScheduledTaskStatus status);

enum class ScheduledTaskTiming { overdue, dueToday, upcoming };

struct TaskChannels {
    bool email = true;
    bool inApp = true;

    bool operator==(const TaskChannels&) const = default;
};

// One target form of a reminder.
struct TaskForm {
    QString id;
    QString name;

    bool operator==(const TaskForm&) const = default;
};

// What a copy of a task changes; the clear flags win over a value given with them.
struct ScheduledTaskChanges {
    std::optional<ScheduledTaskType> type{};
    std::optional<QString> title{};
    std::optional<QString> dueAt{};
    std::optional<TaskChannels> channels{};
    std::optional<ScheduledRecurrence> recurrence{};
    std::optional<QString> recipientEmails{};
    std::optional<QJsonObject> payload{};
    std::optional<ScheduledTaskStatus> status{};
    std::optional<qint64> ttl{};
    bool clearRecurrence = false;
    bool clearRecipientEmails = false;
    bool clearTtl = false;
};

struct ScheduledTask {
    static inline const QString anchorDayKey = QStringLiteral("anchorDay");

    QString id;
    QString siteId;
    ScheduledTaskType type = ScheduledTaskType::formReminder;
    QString title{};
    QString dueAt{};   // YYYY-MM-DDTHH: the first (or next) due time
    std::optional<ScheduledRecurrence> recurrence{};   // none: a one-off task
    TaskChannels channels{};
    std::optional<QString> recipientEmails{};   // trimmed addresses joined by ","
    QJsonObject payload{};
    ScheduledTaskStatus status = ScheduledTaskStatus::pending;
    std::optional<qint64> ttl{};   // expiry of the stored item, epoch seconds
    std::optional<QDateTime> createdAt{};

    // Fails only when "id" or "siteId" is no text or a key holds a value of the wrong kind.
    static ScheduledTask fromJson(const QJsonObject& json, const QTimeZone& zone);
    OrderedJsonObject toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    ScheduledTask copyWith(const ScheduledTaskChanges& changes) const;

    QString dueDatePart() const;
    int dueHour() const;
    std::optional<QDate> dueDate() const;
    // The local time on the due date at the due hour; none when "dueAt" is no date.
    std::optional<QDateTime> dueDateTime(const QTimeZone& zone) const;
    // The day of the month a monthly or quarterly cycle keeps: payload "anchorDay", else the due
    // date's own day. A shorter month takes its last day, and the next month is back on it.
    std::optional<int> anchorDay() const;
    QString timeLabel() const;
    QString whenLabel() const;
    QList<TaskForm> targetForms() const;
    ScheduledTask withTargetForms(const QList<TaskForm>& forms) const;
    QString formsSummary() const;
    QString reportRange() const;
    QString displayTitle() const;
    std::optional<QString> triggeredByEntryId() const;
    std::optional<QString> sourceFieldId() const;
    ScheduledTaskTiming timingOn(const QDateTime& day) const;
    QString toString() const;

    bool operator==(const ScheduledTask&) const = default;
};

// "dueAt" of a local date and an hour (limited to 0 … 23).
QString buildDueAt(const QDate& date, int hour);
QString ordinal(int n);

// The task's due times whose day lies after `from`'s day and not after `to`'s, in `from`'s zone.
QList<QDateTime> occurrencesWithin(const ScheduledTask& task, const QDateTime& from, const QDateTime& to);
// Local midnight of the start of the period that covers `day`; none when no period does.
std::optional<QDateTime> currentPeriodStart(const ScheduledTask& task, const QDateTime& day);
FormStatus scheduledTaskStatus(const ScheduledTask& task, const QDateTime& day);
// When all target forms were filed within the current period: the latest of their times.
std::optional<QDateTime> scheduleSatisfiedAt(const ScheduledTask& task, const QHash<QString, QDateTime>& lastFiled,
                                             const QDateTime& day);
bool scheduleSatisfied(const ScheduledTask& task, const QHash<QString, QDateTime>& lastFiled, const QDateTime& day);
// The first occurrence of the cycle through `start` after the moment `after`. A monthly or
// quarterly cycle keeps `anchorDay` (default: start's day) in every month it reaches.
QDateTime nextOccurrenceFrom(const QDateTime& start, ScheduledRecurrence recurrence, const QDateTime& after,
                             std::optional<int> anchorDay = std::nullopt);

// A site's reminder settings.
struct ScheduleConfig {
    QString timezone = QStringLiteral("Pacific/Auckland");   // an IANA zone name
    QString recipientEmails{};
    int reminderHour = 6;

    static ScheduleConfig fromJson(const QJsonObject& json);
    OrderedJsonObject toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    bool hasRecipients() const { return !recipientEmails.trimmed().isEmpty(); }
    static ScheduleConfig defaultFor(const std::optional<QString>& country);
    static QString timezoneForCountry(const std::optional<QString>& code);

    bool operator==(const ScheduleConfig&) const = default;
};

}  // namespace brelvo
