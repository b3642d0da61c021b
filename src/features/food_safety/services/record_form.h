#pragma once

// Which form a filed record followed and which of its checks failed, under which labels: what
// the form service, the entry summaries and the reports all ask of a record. Pure.

#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/food_safety_report.h"
#include "features/food_safety/model/form_entry.h"

#include <QHash>
#include <QList>

#include <optional>

namespace brelvo {

struct ReportBuilder {
    // Every element of every section, in order; none without a form.
    static QList<FormElement> flattenElements(const std::optional<FoodSafetyForm>& form);
    // The form as the record was filed on: its readable snapshot, else the form of its id.
    static std::optional<FoodSafetyForm> formForEntry(const FormEntry& entry,
                                                      const QHash<QString, FoodSafetyForm>& formsById);
    // The record's failed checks, labelled as the form declares them (else by their key).
    static QList<FailedDeclaration> failedDeclarations(const FormEntry& entry, const std::optional<FoodSafetyForm>& form);
    static QList<FailedDeclaration> failedDeclarationsFrom(const ComputedStatuses& statuses,
                                                           const std::optional<FoodSafetyForm>& form);
};

}  // namespace brelvo
