/*
 * Reads and writes scheduled tasks and works out when they fall due, whether filings cover them
 * and which status they show. The stored due text is split into a date and an hour, which with the
 * recurrence and anchor day form a Cycle; occurrences are computed from an index rather than
 * stored. Most answers go through currentPeriodStart: timingOn turns its result into upcoming, due
 * today or overdue, scheduledTaskStatus maps that to a form status, and scheduleSatisfiedAt
 * compares filings with it. Zones come from the caller's arguments, and periods are compared by
 * calendar day in that zone.
 */
#include "features/food_safety/model/scheduled_task.h"

#include "core/sync/sync_event.h"
#include "exceptions/format_exception.h"
#include "features/food_safety/model/fs_json.h"
#include "utils/date_extensions.h"

#include <QJsonArray>
#include <QLocale>

#include <cmath>

namespace brelvo {

namespace {

// Caps the loops that walk over occurrences, so they end whatever the dates are; occurrencesWithin
// therefore returns at most 64 times.
constexpr int kMaxSteps = 64;

qint64 floorDiv(qint64 a, qint64 b)
{
    // Rounds down for negative values too, where plain division rounds towards zero: -1 over 12
    // gives -1, not 0. The divisor must be positive.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Occurrence k of a cycle whose first occurrence is `first`, at `hour`: monthly and quarterly
// ones k (3k) months on, on the anchor day cut to that month's length.
QDate cycleDate(const QDate& first, ScheduledRecurrence recurrence, qint64 k, int anchor)
{
    switch (recurrence) {
    case ScheduledRecurrence::daily: return first.addDays(k);
    case ScheduledRecurrence::weekly: return first.addDays(7 * k);
    case ScheduledRecurrence::monthly:
    case ScheduledRecurrence::quarterly: {
        const qint64 months = recurrence == ScheduledRecurrence::monthly ? k : 3 * k;
        // Months count from 0 here. One month back from January 2024 gives index -1, so the year
        // drops to 2023 and the month becomes -1 + 12 + 1 = 12.
        const qint64 index = first.month() - 1 + months;
        const int year = static_cast<int>(first.year() + floorDiv(index, 12));
        const int month = static_cast<int>(index - floorDiv(index, 12) * 12) + 1;
        const int length = QDate(year, month, 1).daysInMonth();
        // Starts from the anchor each time, not from the previous occurrence: anchor 31 gives 29
        // February 2024 and then 31 March again.
        return QDate(year, month, std::clamp(anchor, 1, length));
    }
    }
    return first;
}

// The cycle through a first due time, on local calendar days of `zone`.
struct Cycle {
    QDate first;
    int hour = 0;
    ScheduledRecurrence recurrence = ScheduledRecurrence::daily;
    int anchor = 1;
    QTimeZone zone;

    QDate dateOf(qint64 k) const { return cycleDate(first, recurrence, k, anchor); }
    QDateTime at(qint64 k) const { return QDateTime(dateOf(k), QTime(hour, 0), zone); }

    // An index whose occurrence is not after `day`, close below it; the loops go on from there.
    qint64 fastForward(const QDate& day) const
    {
        const qint64 gap = first.daysTo(day);   // calendar days, so a daylight-saving change never shortens one
        if (gap < 1)
            return 0;
        qint64 k = 0;
        switch (recurrence) {
        case ScheduledRecurrence::daily: k = gap; break;
        case ScheduledRecurrence::weekly: k = gap / 7; break;
        // Dividing by the longest month, and below by the longest quarter, keeps the estimate from
        // running far ahead; it can fall short, and callers step forward from it.
        case ScheduledRecurrence::monthly: k = gap / 31; break;
        case ScheduledRecurrence::quarterly: k = gap / 92; break;
        }
        // The anchor can lie later in the month than the first date. With first 15 February 2023,
        // anchor 31 and day 18 March, the gap of 31 days gives k = 1, which is 31 March, so k goes
        // back to 0.
        while (k > 0 && dateOf(k) > day)
            --k;
        return k;
    }
};

std::optional<Cycle> cycleOf(const ScheduledTask& task, const QTimeZone& zone)
{
    // None for a one-off task or an unreadable due date; callers rule out the unreadable date
    // first, so none then means one-off.
    const std::optional<QDate> due = task.dueDate();
    if (!due || !task.recurrence)
        return std::nullopt;
    return Cycle{*due, task.dueHour(), *task.recurrence, task.anchorDay().value_or(due->day()), zone};
}

bool beforeItExisted(const ScheduledTask& task, const QDateTime& at)
{
    // Only a repeating task with a creation time can have occurrences before it existed; a one-off
    // task keeps its due time even if created later.
    return task.recurrence && task.createdAt && at < *task.createdAt;
}

QDateTime midnightOf(const QDate& date, const QTimeZone& zone)
{
    return QDateTime(date, QTime(0, 0), zone);
}

}  // namespace

QString storedName(ScheduledTaskType type)
{
    return type == ScheduledTaskType::summaryReport ? QStringLiteral("summary_report") : QStringLiteral("form_reminder");
}

QString storedName(ScheduledRecurrence recurrence)
{
    switch (recurrence) {
    case ScheduledRecurrence::daily: return QStringLiteral("daily");
    case ScheduledRecurrence::weekly: return QStringLiteral("weekly");
    case ScheduledRecurrence::monthly: return QStringLiteral("monthly");
    case ScheduledRecurrence::quarterly: return QStringLiteral("quarterly");
    }
    return {};
}

QString label(ScheduledRecurrence recurrence)
{
    const QString name = storedName(recurrence);
    return name.left(1).toUpper() + name.mid(1);
}

std::optional<ScheduledRecurrence> scheduledRecurrenceNamed(const QString& name)
{
    for (const ScheduledRecurrence recurrence : {ScheduledRecurrence::daily, ScheduledRecurrence::weekly,
                                                 ScheduledRecurrence::monthly, ScheduledRecurrence::quarterly})
        if (storedName(recurrence) == name)
            return recurrence;
    return std::nullopt;
}

QString storedName(ScheduledTaskStatus status)
{
    switch (status) {
    case ScheduledTaskStatus::pending: return QStringLiteral("pending");
    case ScheduledTaskStatus::done: return QStringLiteral("done");
    case ScheduledTaskStatus::cancelled: return QStringLiteral("cancelled");
    }
    return {};
}

ScheduledTask ScheduledTask::fromJson(const QJsonObject& json, const QTimeZone& zone)
{
    const JsonFields fields(json);
    ScheduledTask task;
    task.id = fields.required<QString>("id");
    task.siteId = fields.required<QString>("siteId");
    task.type = fields.optional<QString>("type") == QStringLiteral("summary_report") ? ScheduledTaskType::summaryReport
                                                                                     : ScheduledTaskType::formReminder;
    task.title = fields.valueOr<QString>("title", QString());
    task.dueAt = fields.valueOr<QString>("dueAt", QString());
    // A name that is not known leaves no recurrence, so the task behaves as a one-off.
    if (const std::optional<QString> recurrence = fields.optional<QString>("recurrence"))
        task.recurrence = scheduledRecurrenceNamed(*recurrence);
    if (const std::optional<QJsonObject> channels = fields.optional<QJsonObject>("channels")) {
        const JsonFields channel(*channels);
        // A channel left out of the map counts as switched on.
        task.channels = {channel.valueOr("email", true), channel.valueOr("inApp", true)};
    }
    task.recipientEmails = fields.optional<QString>("recipientEmails");
    task.payload = fields.valueOr<QJsonObject>("payload", {});
    if (const std::optional<QString> status = fields.optional<QString>("status")) {
        for (const ScheduledTaskStatus known :
             {ScheduledTaskStatus::pending, ScheduledTaskStatus::done, ScheduledTaskStatus::cancelled})
            if (storedName(known) == *status)
                task.status = known;
    }
    if (const std::optional<double> ttl = fields.optional<double>("ttl"))
        task.ttl = static_cast<qint64>(std::trunc(*ttl));
    if (const std::optional<QString> created = fields.optional<QString>("createdAt")) {
        try {
            task.createdAt = DateTimeTz::parse(*created, zone);
        } catch (const FormatException&) {
            task.createdAt.reset();   // an unreadable stamp is no stamp
        }
    }
    return task;
}

OrderedJsonObject ScheduledTask::toOrderedJson() const
{
    OrderedJsonObject json;
    OrderedJsonObject channelJson;
    channelJson.insert("email", channels.email).insert("inApp", channels.inApp);
    json.insert("id", id)
        .insert("siteId", siteId)
        .insert("type", storedName(type))
        .insert("title", title)
        .insert("dueAt", dueAt)
        .insert("channels", channelJson);
    if (recurrence)
        json.insert("recurrence", storedName(*recurrence));
    if (recipientEmails && !recipientEmails->isEmpty())
        json.insert("recipientEmails", *recipientEmails);
    if (!payload.isEmpty())
        json.insert("payload", payload);
    json.insert("status", storedName(status));
    if (ttl)
        json.insert("ttl", *ttl);
    fsjson::insertTime(json, "createdAt", createdAt);
    return json;
}

ScheduledTask ScheduledTask::copyWith(const ScheduledTaskChanges& changes) const
{
    ScheduledTask copy = *this;
    if (changes.type)
        copy.type = *changes.type;
    if (changes.title)
        copy.title = *changes.title;
    if (changes.dueAt)
        copy.dueAt = *changes.dueAt;
    if (changes.channels)
        copy.channels = *changes.channels;
    if (changes.recurrence)
        copy.recurrence = changes.recurrence;
    if (changes.recipientEmails)
        copy.recipientEmails = changes.recipientEmails;
    if (changes.payload)
        copy.payload = *changes.payload;
    if (changes.status)
        copy.status = *changes.status;
    if (changes.ttl)
        copy.ttl = changes.ttl;
    // A change left empty means keep, so clearing needs its own flags. They come after the
    // assignments, so a flag wins over a value given in the same change.
    if (changes.clearRecurrence)
        copy.recurrence.reset();
    if (changes.clearRecipientEmails)
        copy.recipientEmails.reset();
    if (changes.clearTtl)
        copy.ttl.reset();
    return copy;
}

QString ScheduledTask::dueDatePart() const
{
    return dueAt.left(10);
}

int ScheduledTask::dueHour() const
{
    // Counted from 0, the hour sits at characters 11 and 12 of a text such as "2024-03-05T09"; a
    // bare date is too short and counts as hour 0.
    if (dueAt.size() < 13)
        return 0;
    bool ok = false;
    const int hour = dueAt.mid(11, 2).toInt(&ok);
    return ok ? hour : 0;
}

std::optional<QDate> ScheduledTask::dueDate() const
{
    // Parsing also rejects days that do not exist, such as 2023-02-30, so callers treat them like
    // a missing date.
    const QDate date = QDate::fromString(dueDatePart(), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<QDateTime> ScheduledTask::dueDateTime(const QTimeZone& zone) const
{
    const std::optional<QDate> date = dueDate();
    if (!date)
        return std::nullopt;
    return QDateTime(*date, QTime(std::clamp(dueHour(), 0, 23), 0), zone);
}

std::optional<int> ScheduledTask::anchorDay() const
{
    const QJsonValue stored = payload.value(anchorDayKey);
    // The stored anchor wins over the due date, which may be cut to a short month: due on 29
    // February with anchor 31 still means the 31st. A value outside 1 to 31 is ignored.
    if (stored.isDouble() && stored.toDouble() >= 1 && stored.toDouble() <= 31)
        return static_cast<int>(stored.toDouble());
    if (const std::optional<QDate> date = dueDate())
        return date->day();
    return std::nullopt;
}

QString ScheduledTask::timeLabel() const
{
    return QStringLiteral("%1:00").arg(dueHour(), 2, 10, QLatin1Char('0'));
}

QString ScheduledTask::whenLabel() const
{
    if (!recurrence)
        return QStringLiteral("One-off");
    const std::optional<QDate> date = dueDate();
    switch (*recurrence) {
    case ScheduledRecurrence::daily: return QStringLiteral("Every day");
    case ScheduledRecurrence::weekly:
        return date ? QStringLiteral("Every ") + QLocale(QLocale::English).dayName(date->dayOfWeek(), QLocale::LongFormat)
                    : QStringLiteral("Weekly");
    // anchorDay falls back to the due date's day, so it has a value whenever date does; without a
    // date it must not be dereferenced.
    case ScheduledRecurrence::monthly:
        return date ? QStringLiteral("Monthly on the ") + ordinal(*anchorDay()) : QStringLiteral("Monthly");
    case ScheduledRecurrence::quarterly:
        return date ? QStringLiteral("Quarterly (from the ") + ordinal(*anchorDay()) + QLatin1Char(')')
                    : QStringLiteral("Quarterly");
    }
    return {};
}

QList<TaskForm> ScheduledTask::targetForms() const
{
    QList<TaskForm> forms;
    if (payload.value("targetForms").isArray()) {
        for (const QJsonValue& item : payload.value("targetForms").toArray()) {
            if (!item.isObject())
                continue;
            const QString id = item.toObject().value("id").toString();
            if (!id.isEmpty())
                forms.append({id, item.toObject().value("name").toString()});
        }
        // A list without a usable id does not end the search; the single-form keys below are tried
        // next.
        if (!forms.isEmpty())
            return forms;
    }
    const QJsonValue single = payload.value("targetFormId");
    if (single.isString() && !single.toString().isEmpty())
        return {{single.toString(), payload.value("targetFormName").toString()}};
    return {};
}

ScheduledTask ScheduledTask::withTargetForms(const QList<TaskForm>& forms) const
{
    QJsonArray list;
    for (const TaskForm& form : forms)
        list.append(QJsonObject{{"id", form.id}, {"name", form.name}});
    QJsonObject changed = payload;
    changed.insert("targetForms", list);
    // targetForms falls back to these keys when the list is empty, so keeping them would bring an
    // old form back after all forms are removed.
    changed.remove("targetFormId");
    changed.remove("targetFormName");
    return copyWith({.payload = changed});
}

QString ScheduledTask::formsSummary() const
{
    const QList<TaskForm> forms = targetForms();
    if (forms.isEmpty())
        return {};
    if (forms.size() == 1)
        return forms[0].name;
    return forms[0].name + QStringLiteral(" +") + QString::number(forms.size() - 1);
}

QString ScheduledTask::reportRange() const
{
    const QJsonValue range = payload.value("reportRange");
    return range.isString() ? range.toString() : QStringLiteral("day");
}

QString ScheduledTask::displayTitle() const
{
    // A title of blanks counts as none; a reminder then shows its forms, which is still an empty
    // text when it has none.
    if (!title.trimmed().isEmpty())
        return title.trimmed();
    if (type == ScheduledTaskType::formReminder)
        return formsSummary();
    return reportRange() == QLatin1String("week") ? QStringLiteral("Weekly summary") : QStringLiteral("Daily summary");
}

std::optional<QString> ScheduledTask::triggeredByEntryId() const
{
    const QJsonValue id = payload.value("triggeredByEntryId");
    return id.isString() ? std::optional(id.toString()) : std::nullopt;
}

std::optional<QString> ScheduledTask::sourceFieldId() const
{
    const QJsonValue id = payload.value("sourceFieldId");
    return id.isString() ? std::optional(id.toString()) : std::nullopt;
}

ScheduledTaskTiming ScheduledTask::timingOn(const QDateTime& day) const
{
    const std::optional<QDateTime> start = currentPeriodStart(*this, day);
    if (!start)
        return ScheduledTaskTiming::upcoming;
    // A weekly task due on Monday is due today on Monday and overdue from Tuesday to Sunday, then
    // due again. A daily task's period starts anew each day, so it never becomes overdue.
    return start->date() == day.date() ? ScheduledTaskTiming::dueToday : ScheduledTaskTiming::overdue;
}

QString ScheduledTask::toString() const
{
    return QStringLiteral("ScheduledTask(%1, %2, due=%3, recurrence=%4, %5)")
        .arg(id, storedName(type), dueAt, recurrence ? storedName(*recurrence) : QStringLiteral("one-off"),
             storedName(status));
}

QString buildDueAt(const QDate& date, int hour)
{
    // This is the layout that dueDatePart and dueHour cut up by position, hence the zero padding:
    // 5 March 2024 at 9 gives "2024-03-05T09".
    return QStringLiteral("%1-%2-%3T%4")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(std::clamp(hour, 0, 23), 2, 10, QLatin1Char('0'));
}

QString ordinal(int n)
{
    // These end in 1, 2 and 3 but take "th", unlike 21, 22 and 23.
    if (n == 11 || n == 12 || n == 13)
        return QString::number(n) + QStringLiteral("th");
    switch (n % 10) {
    case 1: return QString::number(n) + QStringLiteral("st");
    case 2: return QString::number(n) + QStringLiteral("nd");
    case 3: return QString::number(n) + QStringLiteral("rd");
    default: return QString::number(n) + QStringLiteral("th");
    }
}

QList<QDateTime> occurrencesWithin(const ScheduledTask& task, const QDateTime& from, const QDateTime& to)
{
    const QTimeZone zone = from.timeZone();
    const std::optional<QDateTime> due = task.dueDateTime(zone);
    if (!due)
        return {};
    const QDate first = from.date();
    // Both ends are days in the zone of `from`; the range leaves out the first day and includes
    // the last, so 1 to 4 March covers the 2nd, 3rd and 4th.
    const QDate last = to.toTimeZone(zone).date();
    const std::optional<Cycle> cycle = cycleOf(task, zone);
    if (!cycle) {
        if (due->date() > first && due->date() <= last)
            return {*due};
        return {};
    }
    QList<QDateTime> found;
    // Index 0 is the stored due date, so nothing before it is listed. fastForward can land on or
    // before the first day, and the check in the loop drops those dates.
    qint64 k = cycle->fastForward(first);
    for (int step = 0; step < kMaxSteps; ++step, ++k) {
        const QDate date = cycle->dateOf(k);
        if (date > last)
            break;
        if (date > first)
            found.append(cycle->at(k));
    }
    return found;
}

std::optional<QDateTime> currentPeriodStart(const ScheduledTask& task, const QDateTime& day)
{
    const QTimeZone zone = day.timeZone();
    const QDate today = day.date();
    const std::optional<QDateTime> due = task.dueDateTime(zone);
    if (!due)
        return std::nullopt;
    const std::optional<Cycle> cycle = cycleOf(task, zone);
    if (due->date() > today) {
        // The stored due time is still ahead: the period before it may cover today.
        if (!cycle || !task.createdAt)
            return std::nullopt;
        // Weekly, due Monday 11 March 2024, asked on Wednesday 6 March: index -1 is Monday 4
        // March, so that period counts if the task was created by its due hour. Without a creation
        // time this cannot be told, hence the return above.
        const QDateTime previous = cycle->at(-1);
        if (previous.date() <= today && !beforeItExisted(task, previous))
            return midnightOf(previous.date(), zone);
        return std::nullopt;
    }
    // A one-off task has one period without an end, so while pending it stays overdue after its
    // due day.
    if (!cycle)
        return midnightOf(due->date(), zone);
    qint64 k = cycle->fastForward(today);
    // fastForward can fall short with months. First 31 January 2024, today 31 March: 60 days over
    // 31 gives k = 1, 29 February; index 2 is 31 March, not after today, so k becomes 2.
    for (int step = 0; step < kMaxSteps && cycle->dateOf(k + 1) <= today; ++step)
        ++k;
    const QDateTime start = cycle->at(k);
    // The occurrence keeps its hour for the creation check: a daily 09:00 task created at 10:00
    // has no period on that day. The result is midnight, so a form filed at 07:30 counts for a
    // task due at 09:00.
    if (start.date() <= today && !beforeItExisted(task, start))
        return midnightOf(start.date(), zone);
    return std::nullopt;
}

FormStatus scheduledTaskStatus(const ScheduledTask& task, const QDateTime& day)
{
    switch (task.status) {
    case ScheduledTaskStatus::cancelled: return FormStatus::notStarted;
    case ScheduledTaskStatus::done: return FormStatus::pass;
    case ScheduledTaskStatus::pending: break;
    }
    switch (task.timingOn(day)) {
    case ScheduledTaskTiming::overdue: return FormStatus::fail;
    case ScheduledTaskTiming::dueToday: return FormStatus::actionRequired;
    case ScheduledTaskTiming::upcoming: return FormStatus::notStarted;
    }
    return FormStatus::notStarted;
}

std::optional<QDateTime> scheduleSatisfiedAt(const ScheduledTask& task, const QHash<QString, QDateTime>& lastFiled,
                                             const QDateTime& day)
{
    const QList<TaskForm> forms = task.targetForms();
    // Filings never satisfy a summary report, and a task without forms has nothing to check.
    if (task.type == ScheduledTaskType::summaryReport || forms.isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> start = currentPeriodStart(task, day);
    if (!start)
        return std::nullopt;
    std::optional<QDateTime> latest;
    for (const TaskForm& form : forms) {
        const auto filed = lastFiled.constFind(form.id);
        // Every form must be filed since the period began; one missing or older filing ends the
        // check. A filing exactly at midnight counts.
        if (filed == lastFiled.constEnd() || *filed < *start)
            return std::nullopt;
        if (!latest || *filed > *latest)
            latest = *filed;
    }
    return latest;
}

bool scheduleSatisfied(const ScheduledTask& task, const QHash<QString, QDateTime>& lastFiled, const QDateTime& day)
{
    return scheduleSatisfiedAt(task, lastFiled, day).has_value();
}

QDateTime nextOccurrenceFrom(const QDateTime& start, ScheduledRecurrence recurrence, const QDateTime& after,
                             std::optional<int> anchorDay)
{
    const QTimeZone zone = start.timeZone();
    // The minutes of start are dropped, as a cycle holds whole hours. The anchor keeps month ends:
    // from 29 February 2024, anchor 31 leads to 31 March, and without it to 29 March.
    const Cycle cycle{start.date(), start.time().hour(), recurrence, anchorDay.value_or(start.date().day()), zone};
    qint64 k = 0;
    if (start <= after)
        k = cycle.fastForward(after.toTimeZone(zone).date());
    // Equality also steps on, so the result lies after `after`: a daily 09:00 cycle asked at
    // exactly 09:00 gives the next day.
    for (int step = 0; step < kMaxSteps && after >= cycle.at(k); ++step)
        ++k;
    return cycle.at(k);
}

ScheduleConfig ScheduleConfig::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json);
    ScheduleConfig config;
    config.timezone = fields.valueOr<QString>("timezone", config.timezone);
    config.recipientEmails = fields.valueOr<QString>("recipientEmails", QString());
    config.reminderHour = static_cast<int>(std::trunc(fields.valueOr("reminderHour", 6.0)));
    return config;
}

OrderedJsonObject ScheduleConfig::toOrderedJson() const
{
    OrderedJsonObject json;
    json.insert("timezone", timezone).insert("recipientEmails", recipientEmails).insert("reminderHour", reminderHour);
    return json;
}

ScheduleConfig ScheduleConfig::defaultFor(const std::optional<QString>& country)
{
    return ScheduleConfig{timezoneForCountry(country), QString(), 6};
}

QString ScheduleConfig::timezoneForCountry(const std::optional<QString>& code)
{
    // Case and surrounding blanks do not matter, so " gb " gives Europe/London; no code becomes an
    // empty text and, like an unlisted country, takes the last return.
    const QString country = code.value_or(QString()).toUpper().trimmed();
    if (country == QLatin1String("AU"))
        return QStringLiteral("Australia/Sydney");
    if (country == QLatin1String("GB") || country == QLatin1String("UK"))
        return QStringLiteral("Europe/London");
    if (country == QLatin1String("US"))
        return QStringLiteral("America/New_York");
    if (country == QLatin1String("CA"))
        return QStringLiteral("America/Toronto");
    if (country == QLatin1String("IE"))
        return QStringLiteral("Europe/Dublin");
    if (country == QLatin1String("SG"))
        return QStringLiteral("Asia/Singapore");
    if (country == QLatin1String("ZA"))
        return QStringLiteral("Africa/Johannesburg");
    return QStringLiteral("Pacific/Auckland");
}

}  // namespace brelvo
