/*
 * Runs one save of the product form from checks to stock. Field rules and barcode lookups come
 * first and can stop it before anything is written; then the product is written through the edit
 * controller, and last its stock item, the items of its sizes and the opening quantity. Each
 * finished step is recorded in the form, so another Save after a partial failure repeats only what
 * is still open. The cancellation token is looked at after the awaits, and once it is cancelled
 * the form and the messages are left alone.
 */
#include "features/products/services/product_form_save.h"

#include "core/app_tasks.h"
#include "core/session/current_session.h"
#include "exceptions/duplicate_barcode.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/model/system_products.h"
#include "features/products/services/product_edit_controller.h"
#include "features/products/services/product_media_service.h"
#include "features/products/services/product_validator.h"

#include <QSet>

namespace brelvo {

namespace {

QString quoted(const QString& code)
{
    return QLatin1Char('"') + code + QLatin1Char('"');
}

QString valuesOf(const ProductVariant& size)
{
    return size.values.join(QStringLiteral(" · "));
}

// Another product or stock item carrying the code; `ownIds` are the product's own and its sizes'.
QCoro::Task<std::optional<QString>> codeTakenElsewhere(ProviderContainer& container, const QString& code,
                                                       const QString& productId, const QSet<QString>& ownIds)
{
    // The references held here must outlive the awaits; the callers await this at once, with the
    // values in their own frames or expression.
    const std::optional<Product> product =
        co_await container.read(productsCachedRepositoryProvider).fetchProduct(QStringLiteral("bc:") + code);
    if (product && product->id != productId) {
        // Names the size that carries the code when there is one, else the product as a whole.
        const std::optional<ShelfItem> shelf = shelfItemForBarcode(*product, code);
        co_return quoted(code) + QStringLiteral(" is already on ") + (shelf ? shelf->name : product->name)
            + QLatin1Char('.');
    }
    const std::optional<StockBarcodeOwner> item = co_await container.read(productStockProvider).fetchByBarcode(code);
    // A stock item under the product's own id or one of its sizes' ids is its own, so saving a
    // product again does not clash with itself.
    if (item && !ownIds.contains(item->itemId))
        co_return quoted(code) + QStringLiteral(" is already on ") + item->itemName + QLatin1Char('.');
    co_return std::nullopt;
}

QSet<QString> ownIdsOf(const Product& loaded, const QList<ProductVariant>& sizes)
{
    QSet<QString> ids{loaded.id};
    for (const ProductVariant& size : sizes)
        ids.insert(size.id);
    return ids;
}

// Save stays off from the first step until the last, whichever step ends it.
struct SavingMark {
    // Shared ownership keeps the form in being until the destructor has run, however long the save
    // waits.
    std::shared_ptr<ProductEditForm> form;
    CancellationToken alive;
    explicit SavingMark(std::shared_ptr<ProductEditForm> held, CancellationToken token)
        : form(std::move(held)), alive(std::move(token))
    {
        form->setSaving(true);
    }
    ~SavingMark()
    {
        // Runs on each way out, exceptions included, and before the awaiting caller goes on. The
        // form is not touched once the token is cancelled.
        if (alive)
            form->setSaving(false);
    }
};

// One stock write after the product: true once stored; else false, its failure told (a barcode
// clash by its own text, anything else by `otherwise`).
QCoro::Task<bool> storedOrTold(QCoro::Task<void> writing, QString otherwise, std::function<void(const QString&)> say)
{
    try {
        // A Task holds what its coroutine threw until it is awaited, so the await has to be inside
        // the try.
        co_await std::move(writing);
        co_return true;
    } catch (const DuplicateBarcode& clash) {
        say(clash.userMessage());
    } catch (...) {
        // Every other failure ends here too, so the caller gets false and can go on to its
        // remaining steps.
        say(otherwise);
    }
    co_return false;
}

}  // namespace

QCoro::Task<std::optional<QString>> sizeBarcodeProblem(ProviderContainer& container, Product loaded,
                                                       QList<ProductVariant> sizes)
{
    // Clashes between the product's own sizes are found first, as they need no lookup. "ABC1" on
    // one size and " abc1 " on another share the key "abc1", so the second is reported with both
    // sizes' values.
    QHash<QString, int> firstWith;  // lower-case code: the first size carrying it
    QStringList distinct;
    for (int i = 0; i < sizes.size(); ++i) {
        const QString code = sizes[i].barcode.value_or(QString()).trimmed();
        // Sizes without a barcode are passed over, so two of them do not clash.
        if (code.isEmpty())
            continue;
        const QString key = code.toLower();
        if (const auto earlier = firstWith.constFind(key); earlier != firstWith.constEnd())
            co_return quoted(sizes[i].barcode.value_or(QString())) + QStringLiteral(" is on both ")
                + valuesOf(sizes[*earlier]) + QStringLiteral(" and ") + valuesOf(sizes[i]) + QLatin1Char('.');
        firstWith.insert(key, i);
        // The lookups get the trimmed code in its own case; lower case serves only for the
        // comparison here.
        distinct.append(code);
    }
    const QSet<QString> ownIds = ownIdsOf(loaded, sizes);
    // One lookup after another, ending at the first code that is taken.
    for (const QString& code : distinct) {
        std::optional<QString> taken = co_await codeTakenElsewhere(container, code, loaded.id, ownIds);
        if (taken)
            co_return taken;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ownBarcodeProblem(ProviderContainer& container, Product loaded,
                                                      QList<ProductVariant> sizes, QString barcode)
{
    const QString code = barcode.trimmed();
    // No barcode is allowed and needs no lookup.
    if (code.isEmpty())
        co_return std::nullopt;
    co_return co_await codeTakenElsewhere(container, code, loaded.id, ownIdsOf(loaded, sizes));
}

QCoro::Task<ProductSaveOutcome> saveProductForm(ProviderContainer& container, std::shared_ptr<ProductEditForm> form,
                                                ProductSaveHooks hooks, CancellationToken alive)
{
    // Comes before the mark below. A second Save during a running one leaves here without a mark
    // of its own, so it cannot switch the first one's saving state off.
    if (form->saving())
        co_return ProductSaveOutcome::stopped;
    const SavingMark saving(form, alive);
    // Refers to hooks in this coroutine's frame, which lasts until the save ends. Nothing is said
    // once the screen has gone.
    const std::function<void(const QString&)> say = [&hooks, alive](const QString& text) {
        if (alive && hooks.say)
            hooks.say(text);
    };

    // 1-3: what is half typed, the sections with problems, the fields.
    if (hooks.commitTypedSizes)
        hooks.commitTypedSizes();
    const ProductFormShops fieldShops = container.read(productFormShopsProvider);
    const std::optional<bool> ingredients =
        hooks.ingredientsHaveError ? hooks.ingredientsHaveError() : std::optional<bool>();
    const QSet<ProductSection> marked = form->sectionsWithErrors(fieldShops, ingredients);
    // Also runs with an empty set when older marks are shown, to clear them; with nothing to mark
    // or clear it spares a redraw.
    if (!marked.isEmpty() || !form->sectionErrors().isEmpty())
        form->setSectionErrors(marked);
    if (!form->validate(fieldShops))
        co_return ProductSaveOutcome::stopped;

    // 4-7.
    ProductStock& stock = container.read(productStockProvider);
    // Taken now because setLoaded, below, replaces the product the list is measured against.
    const QStringList removedPhotos = form->removedPhotos();
    const QString name = form->text(ProductText::name).trimmed();
    // The stock item follows the product's name. Renaming marks it changed, so it passes the
    // barcode check below and is stored in the last part. An empty name never reaches the item.
    if (form->stockItem() && !name.isEmpty() && name != form->stockItem()->name)
        form->setStockItem(stock.renamed(*form->stockItem(), name), true);
    const std::optional<QString> siteId = container.read(currentSiteIdProvider);

    // 8-9: barcodes already in use stop the save before anything is written.
    if (form->stockItemChanged() && form->stockItem()) {
        try {
            co_await stock.assertBarcodesFree(*form->stockItem());
        } catch (const DuplicateBarcode& clash) {
            say(clash.userMessage());
            co_return ProductSaveOutcome::stopped;
        }
        // The screen may have closed during the wait; the same check follows the awaits below.
        if (!alive)
            co_return ProductSaveOutcome::stopped;
    }
    const std::optional<QString> sizeProblem = co_await sizeBarcodeProblem(container, form->loaded(), form->variants());
    if (!alive)
        co_return ProductSaveOutcome::stopped;
    if (sizeProblem) {
        // The mark is added to those already shown and opens the section where the code can be
        // changed.
        form->addSectionError(ProductSection::sizes);
        say(*sizeProblem);
        co_return ProductSaveOutcome::stopped;
    }
    // A second product with the same barcode could never be sold by scanning it.
    if (!form->hasSoldSizes()) {
        const std::optional<QString> ownProblem =
            co_await ownBarcodeProblem(container, form->loaded(), form->variants(), form->text(ProductText::barcode));
        if (!alive)
            co_return ProductSaveOutcome::stopped;
        if (ownProblem) {
            form->addSectionError(ProductSection::essentials);
            say(*ownProblem);
            co_return ProductSaveOutcome::stopped;
        }
    }

    // 10-11: the product.
    const ProductFormShops shops = container.read(productFormShopsProvider);
    // Copies the form's values at this moment, so typing during the write does not alter what is
    // sent. The shops were read again just above, because the lookups have waited since the fields
    // were checked.
    ProductUpsert upsert{
        .loaded = form->loaded(),
        .name = form->text(ProductText::name),
        .description = form->text(ProductText::description),
        .categoryId = form->text(ProductText::categoryId),
        .price = form->text(ProductText::price),
        .costPrice = form->text(ProductText::costPrice),
        .barcode = form->text(ProductText::barcode),
        .options = form->options(),
        .imageKeys = form->imageKeys(),
        .visibleToCustomer = form->visibleToCustomer(),
        .consumes = form->consumes(),
        .variantDims = form->variantDims(),
        .variants = form->variants(),
        .course = form->course(),
        .webName = form->text(ProductText::webName),
        .webDescription = form->text(ProductText::webDescription),
        .carriedSiteIds = form->carriedSiteIdsForSave(shops),
        .otherShopPrices = form->otherShopPricesForSave(shops),
        .siteId = siteId.value_or(QString()),
        // Shared (or unshared) already: a later failure must not send the next Save down the
        // same road again.
        .carried =
            [form, alive](const Product& moved) {
                if (alive)
                    form->setLoaded(moved);
            },
    };
    // The controller lives while a screen watches it; the form's screen does.
    std::optional<Product> written =
        co_await container.read(productEditControllerProvider.notifier()).upsertProduct(std::move(upsert));
    // None means the write failed. The controller's state carries that failure, so nothing is said
    // here.
    if (!alive || !written)
        co_return ProductSaveOutcome::stopped;
    // A second Save updates what this one wrote, with the shops it now carries.
    form->setLoaded(*written);
    // Only after the product is stored without them: a failed write keeps its photos. The
    // deletions are started and not awaited, so they do not decide the outcome.
    for (const QString& key : removedPhotos)
        container.read(appTasksProvider).start(container.read(productMediaServiceProvider).deleteObject(key));

    // 12: the stock, in order; the form closes only when all of it is stored.
    bool failed = false;
    // True when the stock item has nothing to store. The steps for sizes and the opening quantity
    // build on a stored item and are skipped while this is false.
    bool settled = !form->stockItemChanged();
    if (form->stockItemChanged() && form->stockItem()) {
        settled = co_await storedOrTold(stock.save(*form->stockItem()), QStringLiteral("Couldn't save stock settings"),
                                        say);
        if (!alive)
            co_return ProductSaveOutcome::partly;
        failed = !settled;
        // Takes the changed flag off, so a Save repeated after a later failure does not store the
        // item again.
        if (settled)
            form->setStockItem(form->stockItem(), false);
    }
    if (settled && form->stockItem() && siteId && form->hasSoldSizes()) {
        const QString trimmed = form->text(ProductText::name).trimmed();
        // The loaded product overlaid with what the form shows now; an empty name falls back to
        // the loaded one.
        const Product sized = form->loaded().copyWith({
            .name = trimmed.isEmpty() ? form->loaded().name : trimmed,
            .price = [&] { return parseFormNumber(form->text(ProductText::price)); },
            .costPrice = [&] { return parseFormNumber(form->text(ProductText::costPrice)); },
            .variantDims = form->variantDims(),
            .variants = form->variants(),
        });
        const bool stored = co_await storedOrTold(stock.ensureSizeItems(sized, *siteId, *form->stockItem()),
                                                  QStringLiteral("Couldn't set up stock for the sizes"), say);
        if (!alive)
            co_return ProductSaveOutcome::partly;
        // A failure here is remembered but does not keep the opening quantity below from being
        // posted.
        failed = failed || !stored;
    }
    if (form->openingQty() && *form->openingQty() != 0 && settled && form->stockItem() && siteId) {
        // The movement's id comes from the item's, so a retried post never counts twice.
        const bool stored = co_await storedOrTold(stock.postOpening(*form->stockItem(), *siteId, *form->openingQty()),
                                                  QStringLiteral("Couldn't record the opening quantity"), say);
        if (!alive)
            co_return ProductSaveOutcome::partly;
        // Cleared only once stored, so a repeated Save posts it after a failure and not after a
        // success. Clearing marks the form dirty, which resetDirty undoes when everything went
        // through.
        if (stored)
            form->setOpeningQty(std::nullopt);
        failed = failed || !stored;
    }
    // The form keeps its dirty mark, as part of the stock is still to be stored.
    if (failed)
        co_return ProductSaveOutcome::partly;
    // Silent by itself; the change is drawn when the saving mark goes at the end of this function.
    form->resetDirty();
    say(form->editing() ? QStringLiteral("Product updated") : QStringLiteral("Product added"));
    co_return ProductSaveOutcome::saved;
}

}  // namespace brelvo
