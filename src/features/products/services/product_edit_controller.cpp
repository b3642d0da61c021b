/*
 * Saves, deletes and copies products, and decides what happens to the shops that carry them.
 * `upsertProduct` settles the published pictures first, builds the product from the form, then
 * passes it to `saveWithAvailability`, which changes the sharing before it writes the product. The
 * controller's state goes to busy at the start and through `settle` at the end, so failures appear
 * in the state and are not thrown to the caller. The controller can be gone by the time a wait
 * ends, so each operation takes a token and the container beforehand and checks the token before
 * touching state.
 */
#include "features/products/services/product_edit_controller.h"

#include "features/products/data/products_cached_repository.h"
#include "features/products/services/product_media_service.h"
#include "features/products/services/product_validator.h"
#include "utils/id_gen.h"

#include <QSet>

#include <algorithm>

namespace brelvo {

namespace {

// Drops the lines in which a product uses itself as a stock item. Kept in a copy, such a line
// would still name the original and draw on its stock.
QList<Consumption> withoutSelfLine(const QList<Consumption>& lines, const QString& productId)
{
    QList<Consumption> kept;
    for (const Consumption& line : lines)
        if (line.stockItemId != productId)
            kept.append(line);
    return kept;
}

// Works through nested groups, so options at every depth get new ids. `productId` stays the
// original product's id all the way down, since that is the id the self lines hold.
QList<ProductOption> copyOptionsWithNewIds(const QList<ProductOption>& groups, const QString& productId,
                                           RandomSource& random)
{
    QList<ProductOption> copies;
    for (const ProductOption& group : groups) {
        ProductOption copy = group;
        copy.id = idGen14(random);
        copy.consumes = withoutSelfLine(group.consumes, productId);
        copy.options = copyOptionsWithNewIds(group.options, productId, random);
        copies.append(copy);
    }
    return copies;
}

}  // namespace

// Starts from an empty product, so a field not set here keeps its default. Barcode, pictures and
// sites are among those left out: `deleteProduct` removes a product's published pictures, and a
// copy sharing their keys would lose them with the original.
Product copyProductWithNewIds(const Product& product, RandomSource& random)
{
    Product copy;
    copy.id = idGen14(random);
    copy.name = product.name + QStringLiteral(" (Copy)");
    copy.description = product.description;
    copy.categoryId = product.categoryId;
    copy.price = product.price;
    copy.costPrice = product.costPrice;
    copy.type = product.type;
    copy.webName = product.webName;
    copy.webDescription = product.webDescription;
    copy.variantDims = product.variantDims;
    copy.course = product.course;
    copy.options = copyOptionsWithNewIds(product.options, product.id, random);
    copy.consumes = withoutSelfLine(product.consumes, product.id);
    for (const ProductVariant& size : product.variants) {
        // Unlike the product, a size is copied whole and then corrected, so a new field on
        // ProductVariant comes along unless it is reset here, as the barcode is.
        ProductVariant fresh = size;
        fresh.id = QLatin1Char('v') + idGen8(random);
        fresh.barcode = std::nullopt;
        copy.variants.append(fresh);
    }
    return copy;
}

// No `siteIds` means the product should not be shared; a list, even an empty one, means that it
// should.
CarriedChange carriedChangeOf(const Product& loaded, const std::optional<QStringList>& siteIds)
{
    const bool shared = loaded.sites.has_value();
    if (shared && !siteIds)
        return CarriedChange::unshare;
    if (!shared && siteIds)
        return CarriedChange::share;
    if (shared && siteIds) {
        const QStringList carried = loaded.carriedSiteIds();
        // Compared as sets, so order and repeats don't matter: A, B against B, A is `none`, while
        // A, B against A, C is `recarry`.
        const QSet<QString> before(carried.begin(), carried.end());
        const QSet<QString> after(siteIds->begin(), siteIds->end());
        return before == after ? CarriedChange::none : CarriedChange::recarry;
    }
    return CarriedChange::none;
}

// A shop already carrying the product keeps its whole entry, a new one starts at the product's
// price, and the typed prices go on top. Say A had 5 and B had 6, the product now costs 7, the
// shops are B and C, and B is typed as 6.50: the result is B at 6.50 and C at 7, with A gone.
QMap<QString, ProductSiteEntry> siteEntriesFor(const Product& toSave, const Product& loaded, const QStringList& siteIds,
                                               const QMap<QString, std::optional<double>>& otherShopPrices)
{
    QMap<QString, ProductSiteEntry> entries;
    for (const QString& siteId : siteIds) {
        if (loaded.sites && loaded.sites->contains(siteId)) {
            entries.insert(siteId, loaded.sites->value(siteId));
            continue;
        }
        ProductSiteEntry fresh;
        fresh.price = toSave.price;
        entries.insert(siteId, fresh);
    }
    // The `contains` check comes first because `entries[...]` would otherwise add a shop that
    // doesn't carry the product. A typed price may be empty, which clears that shop's price.
    for (auto it = otherShopPrices.begin(); it != otherShopPrices.end(); ++it)
        if (entries.contains(it.key()))
            entries[it.key()].price = it.value();
    return entries;
}

// Picks out the typed prices that differ from what the shop had, so untouched ones aren't reported
// as changes. If B had 6, then 6.50 is reported and 6 is not. An empty price differs from any
// number.
ShopPrices changedShopPrices(const Product& loaded, const QMap<QString, ProductSiteEntry>& carried,
                              const ShopPrices& otherShopPrices)
{
    ShopPrices changed;
    for (auto price = otherShopPrices.cbegin(); price != otherShopPrices.cend(); ++price) {
        if (!carried.contains(price.key()))
            continue;
        // A shop the save starts carrying was given the product's price as it was loaded.
        const std::optional<double> before = loaded.sites && loaded.sites->contains(price.key())
                                                 ? loaded.sites->value(price.key()).price
                                                 : loaded.price;
        if (price.value() != before)
            changed.insert(price.key(), price.value());
    }
    return changed;
}

// `carriedSiteIds` has two layers: an empty outer one leaves the sharing alone, while an empty
// inner one stops it. The arguments are taken by value because they are used after waits; the
// repository is a reference and has to outlive the task. An exception from the sharing step leaves
// before the product is written.
QCoro::Task<Product> saveWithAvailability(ProductsCachedRepository& repository, Product product, Product loaded,
                                          std::optional<std::optional<QStringList>> carriedSiteIds,
                                          QMap<QString, std::optional<double>> otherShopPrices,
                                          std::function<void(const Product&)> carried)
{
    ShopPrices changedPrices;
    if (carriedSiteIds) {
        const std::optional<QStringList>& siteIds = *carriedSiteIds;
        const CarriedChange change = carriedChangeOf(loaded, siteIds);
        switch (change) {
        case CarriedChange::unshare:
            co_await repository.unshareProduct(loaded);
            // The product to be written still has the old entries from `loaded`, so they are
            // cleared to match the unsharing just done.
            product.sites = std::nullopt;
            break;
        case CarriedChange::share:
            // `siteIds` is certain to be set here and for `recarry`, as `carriedChangeOf` returns
            // those two only when it is.
            co_await repository.shareProduct(loaded, *siteIds);
            break;
        case CarriedChange::recarry:
            co_await repository.setCarriedSites(loaded, *siteIds);
            break;
        case CarriedChange::none:
            break;
        }
        // The caller hears of the move before the product is written, so it knows the new sharing
        // even if that write then fails. Nothing is reported when the product can't be fetched.
        if (change != CarriedChange::none && carried)
            if (const std::optional<Product> moved = co_await repository.fetchProduct(loaded.id))
                carried(*moved);
        // Runs for `none` as well, because a shop's price can change while the list of shops stays
        // the same.
        if (siteIds) {
            product.sites = siteEntriesFor(product, loaded, *siteIds, otherShopPrices);
            changedPrices = changedShopPrices(loaded, *product.sites, otherShopPrices);
        }
    }
    co_await repository.upsertProduct(product, false, changedPrices);
    co_return product;
}

// Sets the container pointer that the other methods rely on.
ProductEditState ProductEditController::build(Ref& ref)
{
    m_container = &ref.container();
    return {};
}

// No failure means back to the default state. Once the token has been cancelled nothing is
// touched, as the controller may no longer exist.
void ProductEditController::settle(const CancellationToken& alive, std::exception_ptr failure)
{
    if (!alive)
        return;
    setState(failure ? ProductEditState{ProductEditState::Kind::failed, failure} : ProductEditState{});
}

// Reads a member, so it may only be called while the controller is alive.
void ProductEditController::refreshAfter(const QString& productId)
{
    productsListSearchProvider.invalidateAll(*m_container);
    m_container->invalidate(productFutureProvider(productId));
}

// Returns the product as written, or nothing on failure. The result is returned even if the
// controller has gone, but the state change, the picture clean-up and the refresh are then
// skipped.
QCoro::Task<std::optional<Product>> ProductEditController::upsertProduct(ProductUpsert input)
{
    // The screens may go while the write runs, and this controller with them.
    const CancellationToken alive = ref().cancellationToken();
    ProviderContainer& container = *m_container;
    ProductsCachedRepository& repository = container.read(productsCachedRepositoryProvider);
    // Refers into `input`, which the coroutine keeps by value, so it stays valid across the waits.
    const Product& loaded = input.loaded;
    const std::optional<double> price = parseFormNumber(input.price);
    const std::optional<double> costPrice = parseFormNumber(input.costPrice);
    // A product sold in sizes is never listed online.
    const bool sized = std::any_of(input.variants.begin(), input.variants.end(),
                                   [](const ProductVariant& size) { return size.active; });
    const bool listed = input.visibleToCustomer && !sized;

    // Starts from the pictures as loaded, so a save without a site id writes the same keys and
    // thumbnail back and has no orphans.
    PublishedMedia published{loaded.webImgKeys, {}, loaded.thumbB64};
    std::exception_ptr failure;
    std::optional<Product> written;
    try {
        if (!input.siteId.isEmpty()) {
            setState({ProductEditState::Kind::busy, {}});
            published = co_await container.read(productMediaServiceProvider)
                            .reconcilePublished(input.imageKeys, loaded.imageKeys, loaded.id, loaded.webImgKeys,
                                                input.siteId, loaded.thumbB64, listed);
        }
        // Built after the pictures are settled because it needs their final keys and thumbnail.
        // Starting from `loaded` carries over what the form doesn't hold, such as the id. `type`
        // is passed as empty whatever was loaded.
        Product toSave = loaded.copyWith({
            .name = input.name,
            .description = [&] { return std::optional<QString>(input.description); },
            .categoryId = [&] { return std::optional<QString>(input.categoryId); },
            .price = [&] { return price; },
            .costPrice = [&] { return costPrice; },
            .barcode = [&] { return std::optional<QString>(input.barcode); },
            .type = [] { return std::optional<ProductType>(); },
            .options = input.options,
            .imageKeys = input.imageKeys,
            .webImgKeys = published.keys,
            .thumbB64 = [&] { return published.thumb; },
            .webName = [&] { return std::optional<QString>(input.webName); },
            .webDescription = [&] { return std::optional<QString>(input.webDescription); },
            .visibleToCustomer = listed,
            .consumes = input.consumes,
            .variantDims = input.variantDims,
            .variants = input.variants,
            .course = [&] { return input.course; },
        });
        // The picture step above may have waited, so the token is checked again before the state
        // is set.
        if (alive)
            setState({ProductEditState::Kind::busy, {}});
        written = co_await saveWithAvailability(repository, std::move(toSave), loaded, input.carriedSiteIds,
                                                input.otherShopPrices, input.carried);
    } catch (...) {
        failure = std::current_exception();
        written = std::nullopt;
    }
    settle(alive, failure);
    if (alive && written) {
        // Orphans go only after the write has succeeded; until then the stored product may still
        // point to them.
        deleteProductObjectsLater(container, published.orphans);
        refreshAfter(written->id);
    }
    co_return written;
}

// True means the delete went through, even if the controller has gone meanwhile; a failure is left
// in the state.
QCoro::Task<bool> ProductEditController::deleteProduct(Product product)
{
    const CancellationToken alive = ref().cancellationToken();
    ProviderContainer& container = *m_container;
    setState({ProductEditState::Kind::busy, {}});
    std::exception_ptr failure;
    try {
        co_await container.read(productsCachedRepositoryProvider).deleteProduct(product);
    } catch (...) {
        failure = std::current_exception();
    }
    settle(alive, failure);
    if (alive && !failure) {
        // Its published pictures go; its photos stay in storage.
        deleteProductObjectsLater(container, product.webImgKeys);
        refreshAfter(product.id);
    }
    co_return !failure;
}

// Gives the new product's id so the caller can open it. The id comes back only if the write
// succeeded and the controller is still alive.
QCoro::Task<std::optional<QString>> ProductEditController::copyProduct(Product product)
{
    const CancellationToken alive = ref().cancellationToken();
    ProviderContainer& container = *m_container;
    const Product copy = copyProductWithNewIds(product);
    setState({ProductEditState::Kind::busy, {}});
    std::exception_ptr failure;
    try {
        co_await container.read(productsCachedRepositoryProvider).upsertProduct(copy);
    } catch (...) {
        failure = std::current_exception();
    }
    settle(alive, failure);
    if (!alive || failure)
        co_return std::nullopt;
    // Only the lists need refreshing: the copy's id is new, so no screen has loaded that product
    // yet.
    productsListSearchProvider.invalidateAll(container);
    co_return copy.id;
}

}  // namespace brelvo
