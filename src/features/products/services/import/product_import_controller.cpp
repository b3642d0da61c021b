/*
 * Runs an import as a chain of coroutines and reports how far it got. runImport() sets the running
 * state, adds the missing categories, awaits the caller's product step and then sets the final
 * state; a failure in either step ends up there as a value. The price list's step writes its rows
 * in batches sized by the time the last one took, and goes row by row when a batch fails. The run
 * may outlive its controller, so work after a wait goes through the container and the controller's
 * state is set only while it is alive.
 */
#include "features/products/services/import/product_import_controller.h"

#include "base/di/settled.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_site.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/model/product_field_changes.h"
#include "features/settings/services/site_service.h"
#include "utils/id_gen.h"
#include "utils/log_categories.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <QCoro/QCoroTimer>

namespace brelvo {

namespace {

// The time in milliseconds a batch should take; the first batch has no measurement yet and starts
// from the fixed size below.
constexpr qint64 kRowsTurnMs = 30;
constexpr qsizetype kFirstBatchRows = 32;
constexpr qsizetype kMaxBatchRows = 2000;

}  // namespace

QString categoryFailureText(const QString& name, std::exception_ptr error)
{
    return staffSentence(error, QStringLiteral("Couldn't create the category ") + name + QLatin1Char('.'), lcProducts());
}

QCoro::Task<QHash<QString, QString>> categoryIdsByKey(ProviderContainer& container,
                                                      std::function<QString(const QString&)> key)
{
    const std::optional<Site> site = co_await settledValue(container, currentSiteProvider);
    QHash<QString, QString> ids;
    // Without a site the result is empty. When two names share a key, the later category's id
    // replaces the earlier one.
    if (site)
        for (const Category& category : site->categories)
            ids.insert(key(category.name), category.id);
    co_return ids;
}

QCoro::Task<int> addMissingCategories(ProviderContainer& container, QStringList names,
                                      std::function<QString(const QString&)> key)
{
    SiteService& sites = container.read(siteServiceProvider);
    int added = 0;
    for (const QString& name : names) {
        // The site read is inside the try too, so its failure is also told as a failure to create
        // this category.
        try {
            // A category an earlier, stopped run added is there already: never a second one.
            const QHash<QString, QString> held = co_await categoryIdsByKey(container, key);
            if (held.contains(key(name)))
                continue;
            co_await sites.addCategory(name);
        } catch (...) {
            throw CategoryCreationException(categoryFailureText(name, std::current_exception()));
        }
        ++added;
    }
    co_return added;
}

void reloadProductLists(ProviderContainer& container)
{
    productsListSearchProvider.invalidateAll(container);
    container.invalidate(productsListFutureProvider);
}

ImportRunState ImportRunController::build(Ref& ref)
{
    // Kept so that runImport() can reach the container; the container has to outlive a run in
    // progress.
    m_container = &ref.container();
    return {};
}

QCoro::Task<bool> ImportRunController::runImport(
    QStringList newCategories, std::function<QString(const QString&)> key, CategoriesAdded& categories,
    std::function<QCoro::Task<void>(ProviderContainer&)> products)
{
    // The token and the container are taken before the first wait and live in the coroutine's
    // frame, so neither is looked up through a controller that may be gone by then.
    const CancellationToken alive = ref().cancellationToken();
    ProviderContainer& container = *m_container;
    setState({ImportRunState::Kind::running, {}});
    std::exception_ptr failure;
    try {
        // The inner try records the sentence for the caller and rethrows, which skips the product
        // step and still reaches the failed state below.
        try {
            categories.count = co_await addMissingCategories(container, newCategories, key);
        } catch (const CategoryCreationException& refused) {
            categories.failure = refused.text();
            throw;
        }
        co_await products(container);
    } catch (...) {
        failure = std::current_exception();
    }
    // Lists are reloaded after a failure as well, since rows before it may be saved.
    if (alive) {
        setState(failure ? ImportRunState{ImportRunState::Kind::failed, failure}
                         : ImportRunState{ImportRunState::Kind::done, {}});
        reloadProductLists(container);
    }
    co_return failure != nullptr;
}

QCoro::Task<ImportOutcome> ProductImportController::run(ImportPlan plan, DuplicatePolicy policy,
                                                        ImportProgress onProgress)
{
    ImportOutcome outcome;
    std::optional<int> line;
    const auto lowered = [](const QString& name) { return name.toLower(); };
    CategoriesAdded added;
    // The lambda captures this frame's locals by reference. That holds because run() awaits
    // runImport() right here, so the frame stays until the lambda's coroutine has ended.
    const bool stopped = co_await runImport(plan.newCategories, lowered, added,
                                                          [&](ProviderContainer& container) -> QCoro::Task<void> {
        // Read after the missing categories were added, so that their new ids are found too.
        const QHash<QString, QString> categories = co_await categoryIdsByKey(container, lowered);
        ProductsCachedRepository& repository = container.read(productsCachedRepositoryProvider);
        // Held by a local, so it is let go when this step ends, by a return or by a throw.
        const std::shared_ptr<void> listsOnceAtTheEnd = repository.holdListUpdates();
        const QList<ImportRow> rows = plan.valid();
        const auto writeOf = [&](const ImportRow& row) -> std::optional<ProductsCachedRepository::BatchWrite> {
            std::optional<QString> categoryId;
            if (row.category && categories.contains(row.category->toLower()))
                categoryId = categories.value(row.category->toLower());
            if (!row.existing) {
                Product product;
                // The id is made once, with the write. The row-by-row pass after a failed batch
                // reuses that write and so the same id.
                product.id = idGen14();
                product.name = row.name;
                product.categoryId = categoryId;
                product.description = row.description;
                product.price = row.price;
                product.costPrice = row.costPrice;
                product.barcode = row.barcode;
                return ProductsCachedRepository::BatchWrite{.created = product};
            }
            if (policy == DuplicatePolicy::skip)
                return std::nullopt;
            // Only what the row says: another device's change of the rest since the plan stands.
            return ProductsCachedRepository::BatchWrite{.productId = row.existing->id,
                                                        .changes = ProductFieldChanges{.name = row.name,
                                                                                       .description = row.description,
                                                                                       .categoryId = categoryId,
                                                                                       .price = row.price,
                                                                                       .costPrice = row.costPrice,
                                                                                       .barcode = row.barcode}};
        };
        const auto count = [&outcome](const std::optional<ProductsCachedRepository::BatchWrite>& write) {
            if (!write)
                ++outcome.skipped;
            else if (write->created)
                ++outcome.created;
            else
                ++outcome.updated;
        };
        // Rows are written a batch at a time, each batch one commit, sized to take about one turn
        // of the screen; between batches the screen draws.
        qsizetype batch = kFirstBatchRows;
        for (qsizetype at = 0; at < rows.size();) {
            const qsizetype end = std::min(rows.size(), at + batch);
            QElapsedTimer took;
            took.start();
            // One element for each row, none for a skipped one, so writes[i - at] belongs to
            // rows[i]; batchWrites holds just the real writes.
            QList<std::optional<ProductsCachedRepository::BatchWrite>> writes;
            QList<ProductsCachedRepository::BatchWrite> batchWrites;
            for (qsizetype i = at; i < end; ++i) {
                writes.append(writeOf(rows[i]));
                if (writes.last())
                    batchWrites.append(*writes.last());
            }
            // A flag, because co_await is not allowed inside a catch handler; the row-by-row pass
            // has to run after it.
            bool written = false;
            try {
                co_await repository.writeBatch(batchWrites);
                written = true;
            } catch (...) {
                // A row the batch could not take: its rows go one at a time, so the run stops at
                // that row with every row before it saved.
            }
            for (qsizetype i = at; i < end; ++i) {
                if (!written) {
                    // Set before the write and cleared after it: when the write throws, the line
                    // stays set and becomes stoppedAtLine.
                    line = rows[i].line;
                    if (const std::optional<ProductsCachedRepository::BatchWrite>& write = writes[i - at])
                        co_await repository.writeBatch({*write});
                    line.reset();
                }
                // Counted after the write, so a row that failed is in none of the totals.
                count(writes[i - at]);
            }
            at = end;
            // Skipped rows count as done here, so the last call reports the full number of rows.
            if (onProgress)
                onProgress(static_cast<int>(at), static_cast<int>(rows.size()));
            // At least 1, since a fast batch can measure 0 milliseconds and the next line divides
            // by it.
            const qint64 spent = std::max<qint64>(1, took.elapsed());
            // 32 rows in 10 ms make the next batch 32 * 30 / 10 = 96, in 60 ms 16. The lower bound
            // of 1 keeps the loop moving, as a batch of 0 would never advance.
            batch = std::clamp<qsizetype>(batch * kRowsTurnMs / spent, 1, kMaxBatchRows);
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        }
    });
    outcome.categoriesCreated = added.count;
    outcome.categoryFailure = added.failure;
    // Stays none when the failure did not come from a single row's write, for example when a
    // category could not be added.
    if (stopped)
        outcome.stoppedAtLine = line;
    co_return outcome;
}

}  // namespace brelvo
