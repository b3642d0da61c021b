/*
 * Runs the catalogue's writes as coroutines that may outlive the controller. The batch actions
 * pick their products, wrap one repository call in a lambda and hand both to writeEach, which
 * moves the state from busy to idle or failed, counts the finished writes and has the lists read
 * again. quickAdd takes the same steps by itself because it answers with the product. All of them
 * rely on the container that build keeps, and check a cancellation token after waiting before they
 * touch the controller again.
 */
#include "features/products/services/products_catalog_controller.h"

#include "base/di/settled.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/services/catalogue_view.h"
#include "features/products/services/product_media_service.h"
#include "utils/id_gen.h"

#include <cmath>

namespace brelvo {

std::optional<double> quickAddPrice(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

CatalogueControllerState ProductsCatalogController::build(Ref& ref)
{
    m_container = &ref.container();
    return {};
}

void ProductsCatalogController::refreshLists()
{
    // Search results are held apart from the full list, so both have to be invalidated or one
    // would go on showing the products as they were.
    productsListSearchProvider.invalidateAll(*m_container);
    m_container->invalidate(productsListFutureProvider);
}

// Must be entered while the controller is alive. Both arguments are taken by value so that they
// live in this coroutine until the last write ends: the lambdas passed as write are coroutines
// themselves and reach their captures through the stored closure.
QCoro::Task<int> ProductsCatalogController::writeEach(QList<Product> products, Write write)
{
    // The screens may go while the writes run, and this controller with them: the writes go on,
    // but nothing of the controller is touched after that.
    const CancellationToken alive = ref().cancellationToken();
    setState({CatalogueControllerState::Kind::busy, {}});
    int done = 0;
    std::exception_ptr failure;
    try {
        for (const Product& product : products) {
            // A throw leaves the loop before the count goes up: if the third of five products
            // fails, the answer is 2 and the last two are not tried.
            co_await write(product);
            ++done;
        }
    } catch (...) {
        // Kept for the state below. When the controller has gone by then, the failure is dropped
        // and only the count tells of it.
        failure = std::current_exception();
    }
    if (alive) {
        setState(failure ? CatalogueControllerState{CatalogueControllerState::Kind::failed, failure}
                         : CatalogueControllerState{});
        refreshLists();
    }
    co_return done;
}

QCoro::Task<std::optional<Product>> ProductsCatalogController::quickAdd(QString categoryId, QString name,
                                                                        QString priceText)
{
    const CancellationToken alive = ref().cancellationToken();
    ProviderContainer& container = *m_container;
    Product product;
    product.id = idGen14();
    product.name = name.trimmed();
    product.categoryId = categoryId;
    // Text that is no number does not stop the add: the product is then stored without a price.
    product.price = quickAddPrice(priceText);
    setState({CatalogueControllerState::Kind::busy, {}});
    std::exception_ptr failure;
    try {
        // A new id: a create, which an account that shares its catalogue turns into a shared product.
        co_await container.read(productsCachedRepositoryProvider).upsertProduct(product);
    } catch (...) {
        failure = std::current_exception();
    }
    // With the controller gone the answer is none even if the write succeeded, and neither state
    // nor lists are touched.
    if (!alive)
        co_return std::nullopt;
    if (failure) {
        setState({CatalogueControllerState::Kind::failed, failure});
        co_return std::nullopt;
    }
    setState({});
    refreshLists();
    co_return product;
}

QCoro::Task<int> ProductsCatalogController::setCategory(QList<Product> products, QString categoryId)
{
    ProductsCachedRepository& repository = m_container->read(productsCachedRepositoryProvider);
    co_return co_await writeEach(std::move(products), [&repository, categoryId](Product product) -> QCoro::Task<void> {
        co_await repository.upsertProduct(
            product.copyWith({.categoryId = [&] { return std::optional<QString>(categoryId); }}));
    });
}

QCoro::Task<int> ProductsCatalogController::setVisibleOnline(QList<Product> products)
{
    // The lambda below captures this reference and the services, not the controller, because its
    // writes may still run after the controller is gone.
    ProviderContainer& container = *m_container;
    const QString siteId = container.read(currentSiteIdProvider).value_or(QString());
    ProductMediaService& media = container.read(productMediaServiceProvider);
    ProductsCachedRepository& repository = container.read(productsCachedRepositoryProvider);
    QList<Product> listable;
    // Filtered before writeEach, so the count covers listable products only: five products with
    // two sold in sizes give at most 3.
    for (const Product& product : products)
        if (!product.hasSizes())
            listable.append(product);
    co_return co_await writeEach(
        std::move(listable), [&container, &media, &repository, siteId](Product product) -> QCoro::Task<void> {
            // The product's present pictures and no orphans. Without a current site this stands as
            // it is, and the write below changes only the visibility.
            PublishedMedia published{product.webImgKeys, {}, product.thumbB64};
            if (!siteId.isEmpty())
                published = co_await media.reconcilePublished(product.imageKeys, product.imageKeys, product.id,
                                                              product.webImgKeys, siteId, product.thumbB64, true);
            co_await repository.upsertProduct(product.copyWith({
                .webImgKeys = published.keys,
                .thumbB64 = [&] { return published.thumb; },
                .visibleToCustomer = true,
            }));
            // Only after the write: if that throws, this line is not reached and the stored
            // product keeps the pictures it may still refer to.
            deleteProductObjectsLater(container, published.orphans);
        });
}

QCoro::Task<int> ProductsCatalogController::deleteAll(QList<Product> products)
{
    ProviderContainer& container = *m_container;
    ProductsCachedRepository& repository = container.read(productsCachedRepositoryProvider);
    co_return co_await writeEach(std::move(products), [&container, &repository](Product product) -> QCoro::Task<void> {
        // Goes first for the same reason: a failed delete throws, and the pictures of a product
        // that still exists are left alone.
        co_await repository.deleteProduct(product);
        // Its published pictures go; its own photos stay in storage.
        deleteProductObjectsLater(container, product.webImgKeys);
    });
}

QCoro::Task<QList<Product>> ProductsCatalogController::privateProducts()
{
    const QList<Product> all = co_await settledValue(*m_container, productsListFutureProvider);
    QList<Product> own;
    for (const Product& product : all)
        if (isShopPrivate(product))
            own.append(product);
    co_return own;
}

QCoro::Task<int> ProductsCatalogController::shareAllPrivateProducts()
{
    const CancellationToken alive = ref().cancellationToken();
    ProviderContainer& container = *m_container;
    QList<Site> sites;
    try {
        sites = co_await settledValue(container, accountSitesProvider);
    } catch (...) {
        // Without the account's shops nothing is shared, and nothing was asked to be.
    }
    // With fewer than two shops there is no other shop to share with. A failed read above leaves
    // the list empty and ends here too.
    if (sites.size() < 2 || !alive)
        co_return 0;
    QStringList siteIds;
    for (const Site& site : sites)
        siteIds.append(site.id);
    QList<Product> products;
    try {
        // Unlike the read of the shops, a failure here is shown as failed. The state is not busy
        // during either read; writeEach sets that later.
        products = co_await privateProducts();
    } catch (...) {
        if (alive)
            setState({CatalogueControllerState::Kind::failed, std::current_exception()});
        co_return 0;
    }
    // Asked again because the controller may have gone during the second read, and writeEach uses
    // its token and state at once.
    if (!alive)
        co_return 0;
    ProductsCachedRepository& repository = container.read(productsCachedRepositoryProvider);
    co_return co_await writeEach(products, [&repository, siteIds](Product product) -> QCoro::Task<void> {
        co_await repository.shareProduct(product, siteIds);
    });
}

}  // namespace brelvo
