#pragma once

// What the forms hub shows of its reads: the forms section's one body (loading, the starter set
// being added or failing, a failure, nothing to show, or the cards sorted by name with their
// drafts) and, unless a filter is on, the newest records with the form and category of each.

#include "base/di/async_value.h"
#include "base/di/provider_container.h"
#include "core/connectivity/failure_after_lead.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/form_due_today.h"
#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/services/entry_summaries.h"
#include "features/food_safety/services/form_service.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <optional>

namespace brelvo {

inline const QString kUngroupedCategory = QStringLiteral("__ungrouped__");

// The forms that pass the category (none, the ungrouped marker or an id) and the query (trimmed,
// any case, in the name), in their given order.
inline QList<FoodSafetyForm> filterForms(const QList<FoodSafetyForm>& forms, const std::optional<QString>& category,
                                         const QSet<QString>& categoryIds, const QString& query)
{
    const QString needle = query.trimmed().toLower();
    QList<FoodSafetyForm> kept;
    for (const FoodSafetyForm& form : forms) {
        if (!needle.isEmpty() && !form.name.toLower().contains(needle))
            continue;
        if (category) {
            const bool ungrouped = !form.categoryId || !categoryIds.contains(*form.categoryId);
            if (*category == kUngroupedCategory ? !ungrouped : form.categoryId != *category)
                continue;
        }
        kept.append(form);
    }
    return kept;
}

struct FormsListView {
    enum class Forms { loading, seeding, error, seedError, empty, list };
    enum class Recent { hidden, loading, error, empty, list };
    struct Card {
        FoodSafetyForm form;
        std::optional<FormCategory> category{};
        bool hasDraft = false;
        std::optional<DraftInProgress> inProgress{};
        bool operator==(const Card&) const = default;
    };
    struct Record {
        FormEntry record;
        std::optional<FoodSafetyForm> form{};
        std::optional<FormCategory> category{};
        bool operator==(const Record&) const = default;
    };

    bool filtering = false;  // a query or a category: today's forms and the records step aside
    Forms forms = Forms::loading;
    QString formsMessage{};  // the failure's sentence or the empty card's words
    QString heading{};       // "All forms" or "Results" over the cards and the empty card
    QList<Card> cards{};
    Recent recent = Recent::loading;
    QString recentMessage{};  // the failure's sentence
    QList<Record> records{};

    // What the screen knows besides the reads: the search, the chosen chip and the starter set's run.
    struct Asked {
        QString query;
        std::optional<QString> category;
        bool seeding = false;
        bool seedFailed = false;
    };
    static FormsListView of(const AsyncValue<QList<FoodSafetyForm>>& forms, const QList<FormCategory>* categories,
                            const QSet<QString>* drafts, const QHash<QString, DraftInProgress>* inProgress,
                            const AsyncValue<QList<FormEntry>>& recent, const Asked& asked)
    {
        FormsListView view;
        view.filtering = !asked.query.trimmed().isEmpty() || asked.category.has_value();
        readForms(view, forms, categories, drafts, inProgress, asked);
        readRecent(view, recent, forms.latestValue(), categories);
        return view;
    }
    // From the forms', categories', drafts' and records' providers.
    static FormsListView read(ProviderContainer& container, const Asked& asked)
    {
        // Copied: a read of another provider may move what an earlier read answered.
        const AsyncValue<QList<FoodSafetyForm>> forms = container.read(formsProvider);
        const AsyncValue<QList<FormCategory>> categories = container.read(formCategoriesProvider);
        const AsyncValue<QSet<QString>> drafts = container.read(formIdsWithDraftProvider);
        const AsyncValue<QHash<QString, DraftInProgress>> inProgress = container.read(formsInProgressProvider);
        const AsyncValue<QList<FormEntry>> recent = container.read(recentFormEntriesProvider);
        return of(forms, categories.latestValue(), drafts.latestValue(), inProgress.latestValue(), recent, asked);
    }
    bool operator==(const FormsListView&) const = default;

private:
    static void readForms(FormsListView& view, const AsyncValue<QList<FoodSafetyForm>>& value,
                          const QList<FormCategory>* categoryList, const QSet<QString>* drafts,
                          const QHash<QString, DraftInProgress>* inProgress, const Asked& asked)
    {
        if (value.isLoading() && !value.latestValue()) {
            view.forms = asked.seeding ? Forms::seeding : Forms::loading;
            return;
        }
        if (value.hasError()) {
            view.forms = Forms::error;
            view.formsMessage = failureAfterLead(QStringLiteral("Error loading forms: "), value.error());
            return;
        }
        const QList<FoodSafetyForm>& forms = *value.latestValue();
        if (forms.isEmpty() && asked.seeding) {
            view.forms = Forms::seeding;
            return;
        }
        if (forms.isEmpty() && asked.seedFailed) {
            view.forms = Forms::seedError;
            return;
        }
        view.heading = view.filtering ? QStringLiteral("Results") : QStringLiteral("All forms");
        QHash<QString, FormCategory> categories;
        QSet<QString> ids;
        if (categoryList)
            for (const FormCategory& category : *categoryList) {
                categories.insert(category.id, category);
                ids.insert(category.id);
            }
        QList<FoodSafetyForm> shown = filterForms(forms, asked.category, ids, asked.query);
        std::stable_sort(shown.begin(), shown.end(), [](const FoodSafetyForm& a, const FoodSafetyForm& b) {
            return a.name.toLower() < b.name.toLower();
        });
        if (shown.isEmpty()) {
            view.forms = Forms::empty;
            view.formsMessage =
                view.filtering ? QStringLiteral("No forms match your filter") : QStringLiteral("No forms available");
            return;
        }
        view.forms = Forms::list;
        for (const FoodSafetyForm& form : shown) {
            Card card{.form = form, .hasDraft = drafts && drafts->contains(form.id)};
            if (form.categoryId && categories.contains(*form.categoryId))
                card.category = categories.value(*form.categoryId);
            if (inProgress && inProgress->contains(form.id))
                card.inProgress = inProgress->value(form.id);
            view.cards.append(std::move(card));
        }
    }
    static void readRecent(FormsListView& view, const AsyncValue<QList<FormEntry>>& value,
                           const QList<FoodSafetyForm>* forms, const QList<FormCategory>* categories)
    {
        if (view.filtering) {
            view.recent = Recent::hidden;
        } else if (value.isLoading() && !value.latestValue()) {
            view.recent = Recent::loading;
        } else if (value.hasError()) {
            view.recent = Recent::error;
            view.recentMessage = failureAfterLead(QStringLiteral("Error loading records: "), value.error());
        } else if (value.latestValue()->isEmpty()) {
            view.recent = Recent::empty;
        } else {
            view.recent = Recent::list;
            for (const FormEntry& record : *value.latestValue()) {
                Record shown{.record = record};
                if (forms)
                    for (const FoodSafetyForm& candidate : *forms)
                        if (candidate.id == record.formId)
                            shown.form = candidate;
                if (shown.form && shown.form->categoryId && categories)
                    for (const FormCategory& category : *categories)
                        if (category.id == *shown.form->categoryId)
                            shown.category = category;
                view.records.append(std::move(shown));
            }
        }
    }
};

}  // namespace brelvo
