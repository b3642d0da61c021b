/*
 * Writes the chosen lines of a menu plan to the products repository, one after another, inside a
 * body handed to runImport. Each product created is recorded in the shared plan, so a later run
 * over the same plan knows what is already there. The outcome gathers the counts, the category
 * result and the name at which the work stopped.
 */
#include "features/products/services/menu_import/menu_import_controller.h"

#include "features/products/data/products_cached_repository.h"

namespace brelvo::menu_import {

// `plan` is taken by value so the coroutine shares ownership across its suspensions. The body
// captures locals by reference, which holds because run awaits it before returning.
QCoro::Task<MenuImportOutcome> MenuImportController::run(std::shared_ptr<MenuImportPlan> plan,
                                                         ImportProgress onProgress)
{
    MenuImportOutcome outcome;
    std::optional<QString> noted;
    CategoriesAdded added;
    const bool stopped = co_await runImport(plan->newCategories(), &menuNameKey, added,
                                                          [&](ProviderContainer& container) -> QCoro::Task<void> {
        QHash<QString, QString> categories = plan->categoryIds;
        // Ids looked up now replace those the plan carried for the same key, and keys found only
        // in the plan remain.
        const QHash<QString, QString> held = co_await categoryIdsByKey(container, &menuNameKey);
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            categories.insert(it.key(), it.value());
        ProductsCachedRepository& repository = container.read(productsCachedRepositoryProvider);
        const QList<int> lines = plan->toSave();
        for (int i = 0; i < lines.size(); ++i) {
            // A copy, so the line stays the same across the awaits; what must last is written back
            // through `plan`.
            const MenuLine line = plan->lines[lines[i]];
            // Set before the write and cleared after it, so a write that fails leaves the name for
            // stoppedAt.
            noted = line.item.name;
            const QString key = menuNameKey(line.section);
            // A line with `saved` set was created earlier from this plan, so it is updated rather
            // than created twice.
            if (line.existing || line.saved) {
                // Only the prices: the rest of the product is as it stands, here or elsewhere.
                co_await repository.updateFields(line.existing ? line.existing->id : line.saved->id,
                                                 line.fieldChanges());
            } else {
                // An unknown section gives nullopt, not the empty id that value() alone would
                // return.
                const Product product =
                    line.toProduct(categories.contains(key) ? std::optional(categories.value(key)) : std::nullopt);
                co_await repository.upsertProduct(product);
                plan->lines[lines[i]].saved = product;
            }
            // A line saved before but without `existing` still counts as added.
            ++(line.existing ? outcome.changed : outcome.added);
            noted.reset();
            if (onProgress)
                onProgress(i + 1, static_cast<int>(lines.size()));
        }
    });
    outcome.categoriesAdded = added.count;
    outcome.categoryFailure = added.failure;
    if (stopped)
        outcome.stoppedAt = noted;
    co_return outcome;
}

}  // namespace brelvo::menu_import
