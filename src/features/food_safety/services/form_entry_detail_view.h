#pragma once

// What a record's page shows: the record as last read (or as handed over while it is read), the
// form it shows with and its status, the required fields a filed record left empty, and, when a
// check failed, the corrective actions filed against it and the form that files one.

#include "base/clock_provider.h"
#include "base/di/async_value.h"
#include "base/di/provider_container.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/model/form_status.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/record_form.h"
#include "features/food_safety/services/status_rules.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <optional>

namespace brelvo {

// The form a record shows with: its snapshot, else the loaded form of its id.
inline std::optional<FoodSafetyForm> resolveForm(const FormEntry& entry, const QList<FoodSafetyForm>& forms,
                                                 const QTimeZone& zone)
{
    if (entry.formSnapshot) {
        try {
            return FoodSafetyForm::fromJson(*entry.formSnapshot, zone);
        } catch (const std::exception&) {
            // An unreadable snapshot falls back to the live form.
        }
    }
    for (const FoodSafetyForm& form : forms)
        if (form.id == entry.formId)
            return form;
    return std::nullopt;
}

struct FormEntryDetailView {
    enum class Shown { loading, notFound, record };
    Shown shown = Shown::loading;
    std::optional<FormEntry> entry{};
    std::optional<FoodSafetyForm> form{};
    FormStatus status = FormStatus::pass;
    QList<FormElement> missing{};          // required fields a filed record left empty
    bool failed = false;                   // a check did not pass
    QStringList failedChecks{};            // by their labels
    QList<FormEntry> correctiveActions{};  // filed against it
    std::optional<QString> correctiveFormId{};

    // `forms` and `correctiveActions` are none while unread.
    static FormEntryDetailView of(const AsyncValue<std::optional<FormEntry>>& read,
                                  const std::optional<FormEntry>& handed, const QList<FoodSafetyForm>* forms,
                                  const QList<FormEntry>* correctiveActions, const QTimeZone& zone)
    {
        FormEntryDetailView view;
        if (const auto* found = read.latestValue(); found && *found)
            view.entry = **found;
        else if (handed)
            view.entry = handed;
        if (!view.entry) {
            view.shown = read.isLoading() ? Shown::loading : Shown::notFound;
            return view;
        }
        view.shown = Shown::record;
        const FormEntry& entry = *view.entry;
        view.form = resolveForm(entry, forms ? *forms : QList<FoodSafetyForm>{}, zone);
        view.status = !entry.isComplete ? FormStatus::actionRequired
                      : !view.form      ? FormStatus::pass
                                        : SectionStatusEvaluator::rollUpForm(view.form->sections, entry.fieldValues);
        if (entry.isComplete && view.form)
            for (const FormSection& section : view.form->sections)
                view.missing.append(SectionStatusEvaluator::missingRequired(section, entry.fieldValues));
        view.failed = std::any_of(entry.computedStatuses.begin(), entry.computedStatuses.end(),
                                  [](ComputedStatusValue value) { return value == ComputedStatusValue::fail; });
        if (!view.failed)
            return view;
        for (const FailedDeclaration& check : ReportBuilder::failedDeclarations(entry, view.form))
            view.failedChecks.append(check.label);
        if (correctiveActions)
            view.correctiveActions = *correctiveActions;
        if (forms)
            view.correctiveFormId = correctiveFormOf(*forms);
        return view;
    }
    // From the record's, the forms' and the corrective actions' providers; the last is read only
    // for a record with a failed check.
    static FormEntryDetailView read(ProviderContainer& container, const QString& entryId,
                                    const std::optional<FormEntry>& handed)
    {
        // Copied: a read of another provider may move what an earlier read answered.
        const QTimeZone zone = container.read(clockProvider).timeZone();
        const AsyncValue<std::optional<FormEntry>> looked = container.read(entryByIdProvider(entryId));
        std::optional<QList<FoodSafetyForm>> forms;
        if (const QList<FoodSafetyForm>* read = container.read(formsProvider).latestValue())
            forms = *read;
        FormEntryDetailView view = of(looked, handed, forms ? &*forms : nullptr, nullptr, zone);
        if (!view.failed)
            return view;
        std::optional<QList<FormEntry>> actions;
        if (const QList<FormEntry>* read = container.read(correctiveActionsForProvider(view.entry->id)).latestValue())
            actions = *read;
        return of(looked, handed, forms ? &*forms : nullptr, actions ? &*actions : nullptr, zone);
    }
    bool operator==(const FormEntryDetailView&) const = default;

private:
    // The starter set's corrective action form, else a form named for one.
    static std::optional<QString> correctiveFormOf(const QList<FoodSafetyForm>& forms)
    {
        for (const FoodSafetyForm& candidate : forms)
            if (candidate.examplesSourceId == QStringLiteral("tpl_corrective_action_v1"))
                return candidate.id;
        for (const FoodSafetyForm& candidate : forms)
            if (candidate.name.toLower().contains(QStringLiteral("corrective")))
                return candidate.id;
        return std::nullopt;
    }
};

}  // namespace brelvo
