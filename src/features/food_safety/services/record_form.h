#pragma once

// Which form a filed record followed and which of its checks failed, under which labels: what
// the form service, the entry summaries and the reports all ask of a record. Pure.

#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/food_safety_report.h"
#include "features/food_safety/model/form_entry.h"

#include <QHash>
#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include <optional>

namespace brelvo {

struct ReportBuilder {
    // Every element of every section, in order; none without a form.
    static QList<FormElement> flattenElements(const std::optional<FoodSafetyForm>& form);
    // The record's snapshot of its form; none when missing or unreadable.
    static std::optional<FoodSafetyForm> snapshotForm(const FormEntry& entry);
    // The form as the record was filed on: its readable snapshot, else the form of its id.
    static std::optional<FoodSafetyForm> formForEntry(const FormEntry& entry,
                                                      const QHash<QString, FoodSafetyForm>& formsById);
    // The record's failed checks, labelled as the form declares them (else by their key).
    static QList<FailedDeclaration> failedDeclarations(const FormEntry& entry, const std::optional<FoodSafetyForm>& form);
    static QList<FailedDeclaration> failedDeclarationsFrom(const ComputedStatuses& statuses,
                                                           const std::optional<FoodSafetyForm>& form);

    // The report of the calendar days of `from` to `to`; local means the zone of `from`.
    static FoodSafetyReport build(const QList<FormEntry>& entries, const QList<FoodSafetyForm>& forms,
                                  const QDateTime& from, const QDateTime& to);
    // Local midnight of the calendar day the time falls on in `zone`.
    static QDateTime localDay(const QDateTime& time, const QTimeZone& zone);
    static EntryState entryState(const FormEntry& entry);
    // The Monday of the day's week, built from the calendar.
    static QDateTime weekStart(const QDateTime& day);
    // Every day from the date of `from` to that of `to`; empty when `to` is earlier.
    static QList<QDateTime> eachDay(const QDateTime& from, const QDateTime& to);
    // The first filled field that says what was done: the flagged fields when the form flags
    // any, else those whose label speaks of a corrective action.
    static std::optional<CorrectiveAction> correctiveAction(const FormEntry& entry,
                                                            const std::optional<FoodSafetyForm>& form);
};

}  // namespace brelvo
