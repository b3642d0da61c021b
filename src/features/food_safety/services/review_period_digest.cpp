/*
 * Turns a site's records into the plain text that the assistant reads about a review period. The
 * period is resolved first, from the last completed review or from the reminder's cadence, and its
 * start and end then bound both digests. One digest covers filed forms, recorded problems and
 * earlier reviews, and the other covers temperature probes and their alerts. Both collect lines
 * and join them at the end, with caps on the long lists so that the text stays bounded. Days are
 * counted in the time zone carried by the period.
 */
#include "features/food_safety/services/review_period_digest.h"

#include "features/food_safety/model/answer_text.h"
#include "features/food_safety/model/day_key.h"
#include "features/food_safety/services/record_form.h"
#include "utils/string_extensions.h"

#include <QHash>
#include <QJsonArray>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// Days back from today, not the length of the period: with today counted as well, the longest
// period is 90 days, which matches the quarterly cadence below.
constexpr int kLookBackDays = 89;
// Lists longer than these caps end with a line giving the number left out, so the reader knows the
// list is partial. The cap on earlier records is the exception and cuts without a note.
constexpr int kOtherFormsShown = 30;
constexpr int kProblemsShown = 12;
constexpr int kEarlierRecordsShown = 2;
constexpr int kAlertsShown = 12;

// The cap does not count the ellipsis, so a shortened text is cap + 1 characters long. With a cap
// of 3, "abc" stays whole and "abcd" becomes "abc…".
QString clip(const QString& text, qsizetype cap)
{
    return text.size() <= cap ? text : text.left(cap) + QStringLiteral("\u2026");
}

QString isoDate(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

// The singular is used for exactly 1, so zero reads "0 records".
QString counted(qint64 count, const char* one, const char* many)
{
    return QString::number(count) + QLatin1Char(' ') + QString::fromLatin1(count == 1 ? one : many);
}

// Length of the period to look back over when there is no usable last review. Daily shares the 7
// days of weekly, since a single day would show too little to review, and a form without a
// reminder gets 30.
int cadenceDays(std::optional<ScheduledRecurrence> cadence)
{
    if (!cadence)
        return 30;
    switch (*cadence) {
    case ScheduledRecurrence::daily:
    case ScheduledRecurrence::weekly:
        return 7;
    case ScheduledRecurrence::monthly:
        return 30;
    case ScheduledRecurrence::quarterly:
        return 90;
    }
    return 30;
}

// Roughly how many times a reminder falls within the period. Needs days to be at least 1, because
// the clamp runs from 1 to days.
int expectedOccurrences(ScheduledRecurrence cadence, int days)
{
    // For 30 days, weekly gives 30 / 7 = 4.29, rounded to 4. For 7 days, quarterly gives 0.08,
    // which rounds to 0 and is raised to 1, so that a reminder is never described as due zero
    // times.
    const auto over = [days](double period) { return std::clamp(static_cast<int>(std::round(days / period)), 1, days); };
    switch (cadence) {
    case ScheduledRecurrence::daily:
        return days;
    case ScheduledRecurrence::weekly:
        return over(7);
    case ScheduledRecurrence::monthly:
        return over(30);
    case ScheduledRecurrence::quarterly:
        return over(90);
    }
    return days;
}

QString cadenceWord(ScheduledRecurrence cadence) { return storedName(cadence).toLower(); }

// Maps each form to the cadence of its most frequent repeating task. A form targeted by both a
// weekly and a monthly task is held as weekly, whichever comes first in the list. Tasks without a
// recurrence are passed over, so a form that has only those is missing from the map.
QHash<QString, ScheduledRecurrence> cadencesByFormId(const QList<ScheduledTask>& tasks)
{
    QHash<QString, ScheduledRecurrence> cadences;
    for (const ScheduledTask& task : tasks) {
        if (!task.recurrence)
            continue;
        for (const TaskForm& target : task.targetForms()) {
            const auto held = cadences.constFind(target.id);
            // The enumeration runs from the most frequent.
            if (held == cadences.constEnd() || *task.recurrence < *held)
                cadences.insert(target.id, *task.recurrence);
        }
    }
    return cadences;
}

// A probe's temperature to one decimal (halves away from zero), whole ones without decimals.
QString temperature(double value)
{
    const double rounded = std::round(value * 10) / 10;
    // 4.96 rounds to 5 and prints as "5°C", while 3.14 prints as "3.1°C". The integer cast also
    // removes the sign of a negative zero: -0.04 prints as "0°C".
    if (rounded == std::floor(rounded))
        return QString::number(static_cast<qint64>(rounded)) + QStringLiteral("\u00B0C");
    return QString::number(rounded, 'f', 1) + QStringLiteral("\u00B0C");
}

// The location is added only when it says something more, which avoids names such as "Freezer
// (Freezer)".
QString sensorName(const SensorWithReading& sensor)
{
    const QString location = sensor.config.location.value_or(QString()).trimmed();
    if (location.isEmpty() || location == sensor.config.name)
        return sensor.config.name;
    return sensor.config.name + QStringLiteral(" (") + location + QLatin1Char(')');
}

bool isMediaOrInfo(FieldType type)
{
    return type == FieldType::info || type == FieldType::image || type == FieldType::signature ||
           type == FieldType::attachment;
}

// Gives the text for one stored answer, or nullopt when there is nothing to show, which lets the
// caller leave out the label as well.
std::optional<QString> renderValue(const FormElement& element, const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // Only a real boolean is accepted here. A string or number stored under such a field is left
    // out and not interpreted as yes or no.
    if (element.type == FieldType::yesNo || element.type == FieldType::checkbox) {
        if (!value.isBool())
            return std::nullopt;
        return value.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    }
    if (value.isArray()) {
        QStringList items;
        const QList<FormElement> columns = element.rowElements.value_or(QList<FormElement>{});
        // Cells are joined with ", " and rows with " | ", so two rows may read "Item: milk, Qty: 2
        // | Item: eggs, Qty: 6". A row with no text in its cells adds nothing.
        for (const QJsonValue& item : value.toArray()) {
            if (item.isObject()) {
                const QJsonObject row = item.toObject();
                QStringList cells;
                // Walking the form's columns, not the keys of the stored row, keeps the cells in
                // form order, supplies their labels and skips keys the form does not have.
                for (const FormElement& column : columns) {
                    const QString cell = row.contains(column.id) ? answerText(row.value(column.id)) : QString();
                    if (!cell.isEmpty())
                        cells.append(column.label + QStringLiteral(": ") + cell);
                }
                if (!cells.isEmpty())
                    items.append(cells.join(QStringLiteral(", ")));
            } else if (const QString text = answerText(item); !text.isEmpty()) {
                items.append(text);
            }
        }
        if (items.isEmpty())
            return std::nullopt;
        return items.join(QStringLiteral(" | "));
    }
    const QString text = answerText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Writes one line per active form other than the reviewed one, pairing its reminder with what was
// filed. Both facts stand side by side without a judgement, in line with the prompt's rule that a
// day without a record means nothing was filed.
void addOtherForms(QStringList& lines, const FoodSafetyReport& report, const QList<FoodSafetyForm>& forms,
                   const FoodSafetyForm& reviewed, const QList<ScheduledTask>& tasks, int days)
{
    QList<FoodSafetyForm> others;
    for (const FoodSafetyForm& form : forms)
        if (form.isActive && form.id != reviewed.id)
            others.append(form);
    // Sorting comes before the cap, so the forms shown are the first in the alphabet, regardless
    // of case. Equal names keep the order in which they arrived.
    std::stable_sort(others.begin(), others.end(), [](const FoodSafetyForm& a, const FoodSafetyForm& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    const QHash<QString, ScheduledRecurrence> cadences = cadencesByFormId(tasks);
    // Dates are compared instead of taking the first or last one met, so the result does not
    // depend on how the report orders its days.
    QHash<QString, QDate> lastDay;
    for (const ReportDay& day : report.days)
        for (const FormEntry& entry : day.entries)
            if (!lastDay.contains(entry.formId) || lastDay.value(entry.formId) < day.day.date())
                lastDay.insert(entry.formId, day.day.date());
    for (qsizetype i = 0; i < std::min<qsizetype>(others.size(), kOtherFormsShown); ++i) {
        const FoodSafetyForm& form = others[i];
        QStringList facts;
        if (const auto cadence = cadences.constFind(form.id); cadence != cadences.constEnd()) {
            const int expected = expectedOccurrences(*cadence, days);
            facts.append(QStringLiteral("reminder set to ") + cadenceWord(*cadence) + QStringLiteral(" (about ") +
                         counted(expected, "time", "times") + QStringLiteral(" in this period)"));
        } else {
            facts.append(QStringLiteral("no reminder set"));
        }
        // A form can lack a report row or have one with zero records; both lead to "nothing filed
        // in this period".
        const auto row = std::find_if(report.rows.begin(), report.rows.end(),
                                      [&form](const AdherenceRow& r) { return r.formId == form.id; });
        if (row != report.rows.end() && row->records > 0) {
            facts.append(counted(row->records, "record", "records") + QStringLiteral(" filed"));
            if (lastDay.contains(form.id))
                facts.append(QStringLiteral("most recent ") + isoDate(lastDay.value(form.id)));
        } else {
            facts.append(QStringLiteral("nothing filed in this period"));
        }
        lines.append(QStringLiteral("- ") + form.name + QStringLiteral(": ") + facts.join(QStringLiteral("; ")) +
                     QLatin1Char('.'));
    }
    if (others.size() > kOtherFormsShown)
        lines.append(QStringLiteral("- (") + QString::number(others.size() - kOtherFormsShown) +
                     QStringLiteral(" more forms not listed here.)"));
}

// Lists recorded problems with the best available account of what was done. The order of the
// checks sets the priority: an action written on the entry, then a linked record, then one that is
// merely related, and finally a statement that nothing was recorded.
void addProblems(QStringList& lines, const FoodSafetyReport& report, const QTimeZone& zone)
{
    if (report.exceptions.isEmpty()) {
        lines.append(QStringLiteral("Problems recorded in this period: none raised by the forms' own checks."));
        return;
    }
    lines.append(QStringLiteral("Problems recorded in this period (raised by the forms' own checks):"));
    for (qsizetype i = 0; i < std::min<qsizetype>(report.exceptions.size(), kProblemsShown); ++i) {
        const ReportException& problem = report.exceptions[i];
        QStringList labels;
        // Declarations without a label are skipped. If none has one, the line falls back to "a
        // check did not pass", so the problem is still listed.
        for (const FailedDeclaration& declaration : problem.failedDeclarations)
            if (!declaration.label.isEmpty())
                labels.append(declaration.label);
        QString line = QStringLiteral("- ") + isoDate(problem.day.date()) + QLatin1Char(' ') + problem.formName +
                       QStringLiteral(": ") +
                       (labels.isEmpty() ? QStringLiteral("a check did not pass")
                                         : labels.join(QStringLiteral(", ")) + QStringLiteral(" did not pass"));
        if (problem.correctiveAction) {
            line += QStringLiteral(". What was done, recorded on the entry: \"") + clip(problem.correctiveAction->value, 160) +
                    QLatin1Char('"');
        } else if (!problem.relatedRecords.isEmpty() && problem.relatedRecords.first().linked) {
            const RelatedRecord& answer = problem.relatedRecords.first();
            // The moment is moved into the period's zone before the date is taken. A record made
            // at 23:30 UTC belongs to the next day in a zone two hours ahead.
            line += QStringLiteral(". Answered by ") + answer.formName + QStringLiteral(", ") +
                    isoDate(answer.recordedAt.toTimeZone(zone).date());
        } else if (!problem.relatedRecords.isEmpty()) {
            line += QStringLiteral(". No action on the entry itself; a ") + problem.relatedRecords.first().formName +
                    QStringLiteral(" was filed the same day");
        } else {
            line += QStringLiteral(". Nothing recorded about what was done");
        }
        // The full stop is added here for all the branches, which is why none of them ends with
        // one.
        lines.append(line + QLatin1Char('.'));
    }
    if (report.exceptions.size() > kProblemsShown)
        lines.append(QStringLiteral("- (") + QString::number(report.exceptions.size() - kProblemsShown) +
                     QStringLiteral(" more not listed here.)"));
}

// The last line gets a newline too; the caller that appends the monitoring text counts on it to
// form a blank line.
QString joinedLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

}  // namespace

// The English locale is set explicitly, so the month name does not change with the system
// language, as in "5 Mar 2024".
QString humanDate(const QDate& day)
{
    return QLocale(QLocale::English).toString(day, QStringLiteral("d MMM yyyy"));
}

// Picks the days a review covers. Both bounds are local midnights, and the end is the midnight
// that begins today, so code using the period must treat the end date as included. The zone of
// `now` decides what "today" means and is carried on into the digests.
ReviewPeriod resolveReviewPeriod(std::optional<ScheduledRecurrence> cadence, const QString& formName,
                                 const std::optional<QDateTime>& lastRecordedAt, const QDateTime& now)
{
    const QTimeZone zone = now.timeZone();
    const QDate today = now.date();
    const QDate floor = today.addDays(-kLookBackDays);
    if (lastRecordedAt) {
        const QDate last = lastRecordedAt->toTimeZone(zone).date();
        // The last review sets the start only if it lies before today and within the look-back
        // limit. On 20 May, a review on 2 May gives 3 May to 20 May. A review filed today would
        // leave no day to cover, and a very old one would stretch the period too far, so both fall
        // through to the cadence.
        if (last < today && last >= floor)
            return {localMidnight(last.addDays(1), zone), localMidnight(today, zone),
                    QStringLiteral("since your last ") + formName + QStringLiteral(" on ") + humanDate(last)};
    }
    const int days = cadenceDays(cadence);
    // One day less is subtracted because today counts: 7 days ending on 20 May start on 14 May.
    // The floor keeps the start within the look-back limit.
    return {localMidnight(std::max(today.addDays(-(days - 1)), floor), zone), localMidnight(today, zone),
            days == 1 ? QStringLiteral("today")
                      : QStringLiteral("the last ") + QString::number(days) + QStringLiteral(" days")};
}

// Uses the same map as the form-by-form lines, so the period and the digest agree on which of
// several reminders counts.
std::optional<ScheduledRecurrence> cadenceOf(const QList<ScheduledTask>& tasks, const QString& formId)
{
    const QHash<QString, ScheduledRecurrence> cadences = cadencesByFormId(tasks);
    const auto found = cadences.constFind(formId);
    if (found == cadences.constEnd())
        return std::nullopt;
    return *found;
}

// Expects earlierRecords with the newest first, since its text says so and the list is cut from
// the front without sorting. The entries may reach beyond the period, as the report is given both
// bounds.
QString buildReviewDigest(const QList<FormEntry>& entries, const QList<FoodSafetyForm>& forms, const ReviewPeriod& period,
                          const QList<FormEntry>& earlierRecords, const FoodSafetyForm& form,
                          const QList<ScheduledTask>& tasks)
{
    const QTimeZone zone = period.start.timeZone();
    // Both end dates are counted, so 3 May to 20 May is 17 + 1 = 18 days. The result also feeds
    // expectedOccurrences, which needs at least 1.
    const int days = static_cast<int>(period.start.date().daysTo(period.end.date())) + 1;
    const FoodSafetyReport report = ReportBuilder::build(entries, forms, period.start, period.end);
    QStringList lines{QStringLiteral("Period: ") + isoDate(period.start.date()) + QStringLiteral(" to ") +
                      isoDate(period.end.date()) + QStringLiteral(" (") + QString::number(days) +
                      QStringLiteral(" days) \u2014 ") + period.label + QLatin1Char('.')};
    if (report.totals.records > 0) {
        lines.append(counted(report.totals.records, "record", "records") + QStringLiteral(" filed, on ") +
                     QString::number(report.totals.daysWithRecords) + QStringLiteral(" of ") + QString::number(days) +
                     QStringLiteral(" days, across ") + counted(report.totals.formsWithRecords, "form", "forms") +
                     QLatin1Char('.'));
        // Lateness is judged in the period's zone, because the day an entry was written and the
        // day it covers can differ between zones.
        int late = 0;
        for (const ReportDay& day : report.days)
            late += static_cast<int>(std::count_if(day.entries.begin(), day.entries.end(),
                                                   [&zone](const FormEntry& entry) { return entry.isLate(zone); }));
        if (late > 0)
            lines.append(counted(late, "record", "records") +
                         QStringLiteral(" written up on a later day than the day they cover."));
        if (report.totals.drafts > 0)
            lines.append(QString::number(report.totals.drafts) + QStringLiteral(" still unfinished (saved as a draft)."));
    } else {
        lines.append(QStringLiteral("No records were filed in this period."));
    }
    lines.append(QString());
    lines.append(QStringLiteral("Form by form (this site's own forms and schedules):"));
    addOtherForms(lines, report, forms, form, tasks, days);
    lines.append(QString());
    addProblems(lines, report, zone);
    lines.append(QString());
    if (earlierRecords.isEmpty()) {
        lines.append(QStringLiteral("Earlier ") + form.name + QStringLiteral(" records: none \u2014 this is the first one."));
    } else {
        lines.append(QStringLiteral("Earlier ") + form.name + QStringLiteral(" records (most recent first):"));
        for (qsizetype i = 0; i < std::min<qsizetype>(earlierRecords.size(), kEarlierRecordsShown); ++i) {
            const FormEntry& record = earlierRecords[i];
            // Shows the day the review covers, which can differ from the day it was written up.
            QString line = QStringLiteral("- ") + isoDate(record.coveredAt().toTimeZone(zone).date());
            if (const QString values = describeEntryValues(form, record); !values.isEmpty())
                line += QStringLiteral(": ") + values;
            lines.append(line);
        }
    }
    return joinedLines(lines);
}

// Describes the probes' present state and the alerts raised during the period. Without sensors the
// result is empty, not a heading with nothing below it, so a site without probes is not told about
// monitoring.
QString buildMonitoringDigest(const QList<FoodSafetyAlert>& alerts, const ReviewPeriod& period,
                              const QList<SensorWithReading>& sensors)
{
    if (sensors.isEmpty())
        return {};
    const QTimeZone zone = period.start.timeZone();
    const auto at = [&zone](const SensorReading& reading) {
        return reading.timestamp.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    };
    QStringList names;
    for (const SensorWithReading& sensor : sensors)
        names.append(sensorName(sensor));
    // The prompt refers to a section named "Automated temperature monitoring" and tells the model
    // not to read a quiet manual fridge log as a gap when it is present. Changing these opening
    // words means changing the prompt as well.
    QStringList lines{
        QStringLiteral("Automated temperature monitoring (probes reporting around the clock; this is not a form anyone "
                       "fills in, so it never shows as a record above):"),
        counted(sensors.size(), "unit", "units") + QStringLiteral(" monitored: ") + names.join(QStringLiteral(", ")) +
            QLatin1Char('.')};
    for (const SensorWithReading& sensor : sensors) {
        QString state;
        // The order matters. The first two branches test for a reading before using it, the third
        // takes sensors with none at all, and so the last can use the reading without a check. It
        // covers any other status, such as a probe that has stopped reporting.
        if (sensor.status == SensorStatus::online && sensor.reading)
            state = QStringLiteral("latest ") + temperature(sensor.reading->temperature) + QStringLiteral(" at ") +
                    at(*sensor.reading) + QStringLiteral(", in range");
        else if (sensor.status == SensorStatus::outOfRange && sensor.reading)
            state = QStringLiteral("latest ") + temperature(sensor.reading->temperature) + QStringLiteral(" at ") +
                    at(*sensor.reading) + QStringLiteral(", OUTSIDE its range right now");
        else if (!sensor.reading)
            state = QStringLiteral("no reading in the last 24 hours");
        else
            state = QStringLiteral("no reading in the last 30 minutes (probe last reported ") +
                    temperature(sensor.reading->temperature) + QStringLiteral(" at ") + at(*sensor.reading) +
                    QLatin1Char(')');
        lines.append(QStringLiteral("- ") + sensorName(sensor) + QStringLiteral(" (set range ") +
                     temperature(sensor.config.thresholds.min) + QStringLiteral(" to ") +
                     temperature(sensor.config.thresholds.max) + QStringLiteral("): ") + state + QLatin1Char('.'));
    }
    // The period's end is the start of its last day, so comparing against it would lose that day's
    // alerts. For an end of 20 May 00:00 the limit is 21 May 00:00, itself excluded.
    const QDateTime after = localMidnight(period.end.date().addDays(1), zone);
    QList<FoodSafetyAlert> raised;
    for (const FoodSafetyAlert& alert : alerts)
        if (alert.startedAt >= period.start && alert.startedAt < after)
            raised.append(alert);
    // Newest first, so the cap below drops the oldest alerts. The total given above the list still
    // counts all that were raised.
    std::stable_sort(raised.begin(), raised.end(),
                     [](const FoodSafetyAlert& a, const FoodSafetyAlert& b) { return a.startedAt > b.startedAt; });
    if (raised.isEmpty()) {
        lines.append(QStringLiteral("Alerts raised by the monitoring in this period: none."));
        return joinedLines(lines);
    }
    lines.append(QStringLiteral("Alerts raised by the monitoring in this period: ") + QString::number(raised.size()) +
                 QLatin1Char('.'));
    for (qsizetype i = 0; i < std::min<qsizetype>(raised.size(), kAlertsShown); ++i) {
        const FoodSafetyAlert& alert = raised[i];
        QString line = QStringLiteral("- ") + isoDate(alert.startedAt.date()) + QLatin1Char(' ') + alert.unitName +
                       QStringLiteral(": ") + displayName(alert.alertType).toLower();
        // The extreme is printed only when it fits the kind of alert: the highest value for a high
        // alert, the lowest for a low one. Other kinds, or a missing value, get no figure.
        if (alert.alertType == AlertType::temperatureHigh && alert.maxTemp)
            line += QStringLiteral(" (reached ") + temperature(*alert.maxTemp) + QLatin1Char(')');
        else if (alert.alertType == AlertType::temperatureLow && alert.minTemp)
            line += QStringLiteral(" (fell to ") + temperature(*alert.minTemp) + QLatin1Char(')');
        switch (alert.status) {
        case AlertStatus::resolved: {
            line += QStringLiteral("; resolved");
            // Notes are quoted only for resolved alerts and only when they hold text, so no empty
            // quotation marks appear. They are free text, hence the cap.
            const QString notes = alert.resolutionNotes.value_or(QString()).trimmed();
            if (!notes.isEmpty())
                line += QStringLiteral(" (\"") + clip(notes, 120) + QStringLiteral("\")");
            break;
        }
        case AlertStatus::acknowledged:
            line += QStringLiteral("; acknowledged, not yet resolved");
            break;
        case AlertStatus::active:
            line += QStringLiteral("; still open");
            break;
        }
        lines.append(line + QLatin1Char('.'));
    }
    if (raised.size() > kAlertsShown)
        lines.append(QStringLiteral("- (") + QString::number(raised.size() - kAlertsShown) +
                     QStringLiteral(" more not listed here.)"));
    return joinedLines(lines);
}

// Puts an entry's answers on one line in the order of the form's elements. Answers whose id is no
// longer on the form are not shown, and unanswered fields are dropped by renderValue. An entry
// with nothing to show gives an empty string, which lets the caller print the date alone.
QString describeEntryValues(const FoodSafetyForm& form, const FormEntry& entry)
{
    QStringList parts;
    for (const FormElement& element : form.allElements()) {
        if (isMediaOrInfo(element.type))
            continue;
        if (const std::optional<QString> value = renderValue(element, entry.fieldValues.value(element.id)))
            parts.append(element.label + QStringLiteral(" \u2014 ") + *value);
    }
    // The cap applies to the joined line, not to single answers, so one long early answer can push
    // out the later ones.
    return clip(parts.join(QStringLiteral("; ")), 500);
}

}  // namespace brelvo
