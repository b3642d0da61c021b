/*
 * Builds the report of a period from its records and the known forms. build keeps the records
 * whose covered day lies in the period, sorts them, tallies them by form and column, merges
 * same-named forms into rows, and lists unused active forms. It then hands the sorted records to
 * buildExceptions, which looks for corrective work that answers a failure. Days are compared and
 * used as map keys as local midnights in the one zone taken from `from`, so a key built any other
 * way would miss its cell.
 */
#include "features/food_safety/model/answer_text.h"
#include "features/food_safety/model/day_key.h"
#include "features/food_safety/services/record_form.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace brelvo {

namespace {

// Running counts of one form in one column. Tallies are first kept by form id, then absorbed into
// one per row when several ids share a name.
struct CellTally {
    int total = 0;
    int filed = 0;
    int drafts = 0;
    int exceptions = 0;
    QStringList entryIds;

    void add(EntryState state, const QString& entryId)
    {
        ++total;
        switch (state) {
        case EntryState::filed: ++filed; break;
        case EntryState::draft: ++drafts; break;
        case EntryState::exception: ++exceptions; break;
        }
        entryIds.append(entryId);
    }
    void absorb(const CellTally& other)
    {
        total += other.total;
        filed += other.filed;
        drafts += other.drafts;
        exceptions += other.exceptions;
        entryIds.append(other.entryIds);
    }
    AdherenceCell toCell(const QDateTime& start) const
    {
        AdherenceCell cell{start, total, drafts, exceptions, entryIds};
        // One record that is not a draft is enough for filed coverage: 3 records with 2 drafts
        // give filed, 3 with 3 give draft. An empty tally keeps the cell's default coverage.
        if (total > 0)
            cell.coverage = drafts == total ? CellCoverage::draft : CellCoverage::filed;
        return cell;
    }
};

// Orders by the time a record covers, not by when it was sent, so a late filing takes its place in
// the day it belongs to. The submission time only breaks ties.
bool earlierRecord(const FormEntry& a, const FormEntry& b)
{
    if (a.coveredAt() != b.coveredAt())
        return a.coveredAt() < b.coveredAt();
    return a.submittedAt < b.submittedAt;
}

// Asks the snapshot alone, not the listed form, because the question is whether the person filing
// could have linked a record at that time. Without a readable snapshot the answer is no.
bool snapshotHasPicker(const FormEntry& entry)
{
    const QList<FormElement> elements = ReportBuilder::flattenElements(ReportBuilder::snapshotForm(entry));
    return std::any_of(elements.begin(), elements.end(), [](const FormElement& e) { return e.type == FieldType::entryRef; });
}

// Works in two passes, because the corrective record usually comes after the failure it answers:
// links and same-day candidates must be complete before a failure is judged. `records` must be
// sorted earliest first, as the final ordering relies on it, and the integers kept in the maps are
// indexes into that list.
QList<ReportException> buildExceptions(const QList<FormEntry>& records,
                                       const QHash<QString, FoodSafetyForm>& formsById, const QTimeZone& zone)
{
    static const QRegularExpression correctiveForm(QStringLiteral("corrective"),
                                                   QRegularExpression::CaseInsensitiveOption);
    QHash<QString, QList<int>> linkersOf;   // target record id -> linking records
    QSet<int> linkers;
    QMap<QDateTime, QList<int>> sameDay;   // day -> unlinked corrective records
    // Filled once for each record, so its indexes match those of `records`.
    QList<std::optional<FoodSafetyForm>> formOf;
    for (int i = 0; i < records.size(); ++i) {
        const FormEntry& record = records[i];
        formOf.append(ReportBuilder::formForEntry(record, formsById));
        const QList<FormElement> elements = ReportBuilder::flattenElements(formOf[i]);
        for (const FormElement& element : elements) {
            if (element.type != FieldType::entryRef)
                continue;
            const QString target = answerText(record.fieldValues.value(element.id));
            // A picker left blank makes no link; its record can still become a same-day candidate
            // below.
            if (!target.isEmpty()) {
                linkersOf[target].append(i);
                linkers.insert(i);
            }
        }
        // Three signs mark corrective work: a record picker, a "triggered_by_form" element, or
        // "corrective" in the form's name in any letter case. The name stored on the record is
        // used only when no form was found.
        const bool corrective =
            std::any_of(elements.begin(), elements.end(),
                        [](const FormElement& e) {
                            return e.type == FieldType::entryRef || e.id == QLatin1String("triggered_by_form");
                        })
            || (formOf[i] ? formOf[i]->name : record.formName).contains(correctiveForm);
        // A record that names its target is kept out of the day's candidates, so it does not also
        // count for other failures of that day.
        if (corrective && !linkers.contains(i))
            sameDay[ReportBuilder::localDay(record.coveredAt(), zone)].append(i);
    }

    auto related = [&](int index, bool linked) {
        const FormEntry& other = records[index];
        // Prefers the form's present name and falls back to the one stored on the record when the
        // form is no longer listed.
        const auto current = formsById.constFind(other.formId);
        return RelatedRecord{current != formsById.constEnd() ? current->name : other.formName, other.coveredAt(),
                             linked};
    };

    QList<ReportException> built;
    for (int i = 0; i < records.size(); ++i) {
        const FormEntry& record = records[i];
        const EntryState state = ReportBuilder::entryState(record);
        const bool amendedFailure = std::any_of(record.amendments.begin(), record.amendments.end(),
                                                [](const EntryAmendment& a) { return a.hadFailure(); });
        // A failure that was amended away still belongs in the report, so a record passes if it
        // fails now or if an amendment replaced failing statuses.
        if (state != EntryState::exception && !amendedFailure)
            continue;
        const std::optional<FoodSafetyForm>& form = formOf[i];
        ReportException exception;
        exception.entryId = record.id;
        exception.formName = record.formName;
        exception.day = ReportBuilder::localDay(record.coveredAt(), zone);
        exception.recordedAt = record.coveredAt();
        if (record.isLate(zone))
            exception.filedLateAt = record.submittedAt;
        exception.verifiedBy = record.verifiedBy;
        exception.submittedByName = record.submittedByName;
        exception.correctiveAction = ReportBuilder::correctiveAction(record, form);

        const EntryAmendment* cleared = nullptr;
        // There is no break, so the last amendment in the list that had a failure wins. With a
        // record that still fails, `cleared` stays null and its current statuses are reported.
        if (state != EntryState::exception)
            for (const EntryAmendment& amendment : record.amendments)
                if (amendment.hadFailure())
                    cleared = &amendment;
        if (cleared) {
            exception.resolutionReason = cleared->reason;
            exception.failedDeclarations = ReportBuilder::failedDeclarationsFrom(cleared->statusesBefore, form);
        } else {
            exception.failedDeclarations = ReportBuilder::failedDeclarations(record, form);
        }

        const QList<int> linking = linkersOf.value(record.id);
        // Same-day candidates are only a fallback: one explicit link to this record makes them
        // irrelevant.
        const QList<int> dayRecords = linking.isEmpty() ? sameDay.value(exception.day) : QList<int>{};
        // Other records are offered only when the record itself does not say what was done.
        if (!exception.correctiveAction) {
            for (int index : linking)
                exception.relatedRecords.append(related(index, true));
            for (int index : dayRecords)
                exception.relatedRecords.append(related(index, false));
        }
        // A same-day record settles the failure only if its snapshot offered no picker. If it had
        // one and left it blank, the record is still shown as related with `linked` false, but the
        // failure stays unresolved.
        const bool sameDayResolves = std::any_of(dayRecords.begin(), dayRecords.end(),
                                                 [&](int index) { return !snapshotHasPicker(records[index]); });
        exception.unresolved = !exception.correctiveAction && !cleared && linking.isEmpty() && !sameDayResolves;
        built.append(exception);
    }
    // Reversing first makes the stable sort leave full ties latest first. Two failures covering
    // 09:00, submitted at 09:05 and 09:20, come out with the 09:20 one ahead. Unresolved failures
    // precede resolved ones whatever their time.
    std::reverse(built.begin(), built.end());
    std::stable_sort(built.begin(), built.end(), [](const ReportException& a, const ReportException& b) {
        if (a.unresolved != b.unresolved)
            return a.unresolved;
        return a.recordedAt > b.recordedAt;
    });
    return built;
}

}  // namespace

QDateTime ReportBuilder::localDay(const QDateTime& time, const QTimeZone& zone)
{
    // The zone is applied before the date is taken: 23:30 UTC on the 1st falls on the 2nd at
    // UTC+2.
    return localMidnight(time.toTimeZone(zone).date(), zone);
}

EntryState ReportBuilder::entryState(const FormEntry& entry)
{
    // Being incomplete outranks a failed status, so a draft with a failing check counts as a draft
    // and not as an exception.
    if (!entry.isComplete)
        return EntryState::draft;
    for (ComputedStatusValue value : entry.computedStatuses)
        if (value == ComputedStatusValue::fail)
            return EntryState::exception;
    return EntryState::filed;
}

QDateTime ReportBuilder::weekStart(const QDateTime& day)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so Wednesday moves by 1 - 3 = -2 days and
    // Sunday by -6. Moving the date rather than adding hours keeps the result at midnight across
    // clock changes.
    return localMidnight(day.date().addDays(1 - day.date().dayOfWeek()), day.timeZone());
}

QList<QDateTime> ReportBuilder::eachDay(const QDateTime& from, const QDateTime& to)
{
    QList<QDateTime> days;
    // Steps through dates, since a local day can last 23 or 25 hours.
    for (QDate date = from.date(); date <= to.date(); date = date.addDays(1))
        days.append(localMidnight(date, from.timeZone()));
    return days;
}

std::optional<CorrectiveAction> ReportBuilder::correctiveAction(const FormEntry& entry,
                                                                const std::optional<FoodSafetyForm>& form)
{
    static const QRegularExpression correctiveElement(QStringLiteral("corrective|action taken"),
                                                      QRegularExpression::CaseInsensitiveOption);
    const QList<FormElement> elements = flattenElements(form);
    // The flag is decided for the whole form: once one element is flagged, labels no longer count,
    // even if the flagged fields were left blank.
    const bool flagged = std::any_of(elements.begin(), elements.end(),
                                     [](const FormElement& e) { return e.isCorrectiveAction; });
    for (const FormElement& element : elements) {
        if (flagged ? !element.isCorrectiveAction : !element.label.contains(correctiveElement))
            continue;
        const QString text = answerText(entry.fieldValues.value(element.id)).trimmed();
        if (!text.isEmpty())
            return CorrectiveAction{element.label, text};
    }
    return std::nullopt;
}

FoodSafetyReport ReportBuilder::build(const QList<FormEntry>& entries, const QList<FoodSafetyForm>& forms,
                                      const QDateTime& from, const QDateTime& to)
{
    const QTimeZone zone = from.timeZone();
    const QDateTime first = localMidnight(from.date(), zone);
    // This is the start of the last day, yet that day is included in full, because the filter
    // compares days: a record of 23:50 has a day equal to `last`.
    const QDateTime last = localMidnight(to.date(), zone);

    FoodSafetyReport report;
    for (const FoodSafetyForm& form : forms)
        report.forms.insert(form.id, form);

    QList<FormEntry> records;
    for (const FormEntry& entry : entries) {
        const QDateTime day = localDay(entry.coveredAt(), zone);
        if (day >= first && day <= last)
            records.append(entry);
    }
    std::stable_sort(records.begin(), records.end(), earlierRecord);

    const QList<QDateTime> days = eachDay(first, last);
    // Must be set before columnOf is called, which reads it through the captured report.
    report.bucket = days.size() <= kMaxDayColumns ? ReportBucket::day : ReportBucket::week;
    auto columnOf = [&](const QDateTime& day) { return report.bucket == ReportBucket::day ? day : weekStart(day); };
    for (const QDateTime& day : days) {
        // Days come in ascending order, so comparing with the last column is enough to avoid
        // repeats. In weekly columns the first key can precede the period: one starting on a
        // Wednesday opens with the Monday two days before.
        const QDateTime key = columnOf(day);
        if (report.columns.isEmpty() || report.columns.last() != key)
            report.columns.append(key);
    }
    report.period = {first, last, int(days.size())};

    QStringList seen;
    QMap<QDateTime, QList<FormEntry>> byDay;
    QHash<QString, QMap<QDateTime, CellTally>> tallies;
    for (const FormEntry& record : records) {
        const EntryState state = entryState(record);
        if (state == EntryState::draft)
            ++report.totals.drafts;
        else if (state == EntryState::exception)
            ++report.totals.exceptions;
        // A list rather than a set, because the order of first appearance later decides which id
        // and name stand for a group.
        if (!seen.contains(record.formId))
            seen.append(record.formId);
        const QDateTime day = localDay(record.coveredAt(), zone);
        byDay[day].append(record);
        tallies[record.formId][columnOf(day)].add(state, record.id);
    }

    // Tries the listed form, then the name on the earliest record with that id, then the id
    // itself.
    auto nameOf = [&](const QString& id) {
        const auto form = report.forms.constFind(id);
        if (form != report.forms.constEnd())
            return form->name;
        for (const FormEntry& record : records)
            if (record.formId == id)
                return record.formName;
        return id;
    };

    QMap<QString, QStringList> groups;   // normalised name -> ids, first seen first
    // Ids whose names differ only in case or outer spaces share a row, so a form recreated under a
    // new id continues its old one. The map's key order also makes the rows alphabetical.
    for (const QString& id : seen)
        groups[nameOf(id).trimmed().toLower()].append(id);
    for (const QStringList& ids : groups) {
        // A listed form is preferred as the row's id; otherwise the id seen first stands in.
        const auto known = std::find_if(ids.begin(), ids.end(), [&](const QString& id) { return report.forms.contains(id); });
        AdherenceRow row;
        row.formId = known != ids.end() ? *known : ids.first();
        row.name = nameOf(row.formId);
        QMap<QDateTime, CellTally> merged;
        for (const QString& id : ids) {
            const QMap<QDateTime, CellTally>& own = tallies[id];
            for (auto it = own.begin(); it != own.end(); ++it)
                merged[it.key()].absorb(it.value());
        }
        // Walks the report's columns, not the tallies, so that rows line up; a column without
        // records gets a cell with zero counts.
        for (const QDateTime& column : report.columns)
            row.cells.append(merged.value(column).toCell(column));
        for (const CellTally& tally : merged)
            row.records += tally.total;
        report.rows.append(row);
    }

    QSet<QString> listed;
    for (const FoodSafetyForm& passed : forms) {
        // When `forms` repeats an id, the lookup gives the version inserted last, and `listed`
        // keeps it from appearing twice.
        const FoodSafetyForm& form = report.forms[passed.id];
        if (form.isActive && !seen.contains(form.id) && !listed.contains(form.id)) {
            listed.insert(form.id);
            report.dormantForms.append({form.id, form.name});
        }
    }
    std::stable_sort(report.dormantForms.begin(), report.dormantForms.end(),
                     [](const DormantForm& a, const DormantForm& b) { return a.name.toLower() < b.name.toLower(); });

    // Only records of the period are passed, so corrective work that covers a day outside it does
    // not resolve a failure here.
    report.exceptions = buildExceptions(records, report.forms, zone);

    report.totals.records = int(records.size());
    report.totals.formsWithRecords = int(seen.size());
    report.totals.daysWithRecords = int(byDay.size());
    report.totals.unresolvedExceptions = int(std::count_if(report.exceptions.begin(), report.exceptions.end(),
                                                           [](const ReportException& e) { return e.unresolved; }));
    // Walks the map backwards to put the latest day first, while records within a day stay
    // earliest first. The step back precedes the read because end() holds no element.
    for (auto it = byDay.end(); it != byDay.begin();) {
        --it;
        report.days.append({it.key(), it.value()});
    }
    return report;
}

}  // namespace brelvo
