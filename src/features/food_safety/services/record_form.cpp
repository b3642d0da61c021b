/*
 * Settles which form a record is read against and names the checks that failed in it. formForEntry
 * picks the form, and its declarations supply the labels in failedDeclarationsFrom. Nothing is
 * stored between calls, and a missing form is an ordinary input that leaves elements empty and
 * labels as keys.
 */
#include "features/food_safety/services/record_form.h"

#include <QTimeZone>

namespace brelvo {

QList<FormElement> ReportBuilder::flattenElements(const std::optional<FoodSafetyForm>& form)
{
    return form ? form->allElements() : QList<FormElement>{};
}

std::optional<FoodSafetyForm> ReportBuilder::snapshotForm(const FormEntry& entry)
{
    if (!entry.formSnapshot)
        return std::nullopt;
    // An unreadable snapshot counts as a missing one, so formForEntry can fall back to the listed
    // form instead of one record breaking a whole report.
    try {
        return FoodSafetyForm::fromJson(*entry.formSnapshot, entry.submittedAt.timeZone());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<FoodSafetyForm> ReportBuilder::formForEntry(const FormEntry& entry,
                                                          const QHash<QString, FoodSafetyForm>& formsById)
{
    // The snapshot goes first so that a form changed since the filing does not alter how the old
    // record reads.
    if (std::optional<FoodSafetyForm> snapshot = snapshotForm(entry))
        return snapshot;
    const auto found = formsById.constFind(entry.formId);
    if (found == formsById.constEnd())
        return std::nullopt;
    return *found;
}

QList<FailedDeclaration> ReportBuilder::failedDeclarations(const FormEntry& entry,
                                                           const std::optional<FoodSafetyForm>& form)
{
    return failedDeclarationsFrom(entry.computedStatuses, form);
}

// Takes the statuses apart from the entry, so buildExceptions can also pass those that stood
// before an amendment.
QList<FailedDeclaration> ReportBuilder::failedDeclarationsFrom(const ComputedStatuses& statuses,
                                                               const std::optional<FoodSafetyForm>& form)
{
    QHash<QString, QString> labels;
    if (form)
        for (const ComputedStatusDeclaration& declaration : form->computedStatusDeclarations)
            labels.insert(declaration.id, declaration.label);
    QList<FailedDeclaration> failed;
    for (auto it = statuses.begin(); it != statuses.end(); ++it)
        if (it.value() == ComputedStatusValue::fail)
            failed.append({it.key(), labels.value(it.key(), it.key())});
    return failed;
}

}  // namespace brelvo
