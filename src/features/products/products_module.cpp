/*
 * Connects the products feature to the rest of the program through one table of functions. They
 * open the local repository, supply the photo reader, keep the refresh ticker listened to,
 * register the cached repository for sync and register the screens. They share state through the
 * provider container and the lists passed in, and this code keeps none of its own. Several of the
 * callbacks hold a reference to the container, so it must outlive them.
 */
#include "features/products/products_module.h"

#include "common_widgets/product_image.h"
#include "core/sync/sync_coordinator.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/data/products_local_repository.h"
#include "features/products/services/product_media_service.h"
#include "features/products/ui/catalog/import/product_import_screen.h"
#include "features/products/ui/catalog/menu_import/menu_import_screen.h"
#include "features/products/ui/catalog/products_screen.h"
#include "features/products/ui/edit/product_edit_screen.h"
#include "layout/app_menu_button.h"
#include "layout/route_page.h"
#include "layout/shell_links_for.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

#include <memory>

namespace brelvo {

namespace {

// As a coroutine it keeps its reference parameters across the wait, so the database, clock and
// list must live until the task ends. The binding is added only after the repository has opened;
// if opening throws, the list is left as it was.
QCoro::Task<void> openProductLists(DocumentDatabase& database, const Clock& clock, std::vector<Override>& bindings)
{
    std::shared_ptr<ProductsLocalRepository> products = co_await ProductsLocalRepository::makeDefault(database, clock);
    bindings.push_back(productsLocalRepositoryProvider.overrideWithValue(std::move(products)));
}

// Every picture reads stored photos through the one media service and its cache.
void addProductOverrides(std::vector<Override>& overrides)
{
    // The inner function outlives this callback, so it captures the container and not `ref`. It
    // looks up the media service on each fetch instead of holding on to one instance.
    overrides.push_back(storedPhotoReadProvider.overrideWith([](Ref& ref) {
        return StoredPhotoRead([&container = ref.container()](QString key) {
            return container.read(productMediaServiceProvider).fetchBytes(std::move(key));
        });
    }));
}

// The callback ignores the values: the point is to have a listener on the ticker, and what listen
// returns is handed to `kept` to be held there.
void keepProductsRefreshing(ProviderContainer& container, KeptAlive& kept)
{
    kept.push_back(container.listen(productsRefreshTickerProvider, [](const auto&) {}));
}

// The registration goes into `kept` too, so its lifetime is in the hands of the caller that owns
// that list.
void registerProductEntityType(ProviderContainer& container, SyncCoordinator& coordinator, KeptAlive& kept)
{
    // Each shop switch yields a new repository, registered again in the place of the old one.
    kept.push_back(registerListenedRepository(container, coordinator, ProductsCachedRepository::entityType,
                                              productsCachedRepositoryProvider));
}

// "products" opens the catalogue; "products/add" a blank product, "products/:id/edit" the stored one;
// "products/import" and "products/menu-import" the two imports.
void registerProductScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    // The builders run later, when a screen is asked for, and each call makes a new widget.
    registrar.registerScreen(screens::productsScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new ProductsScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::productEditScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 // A missing argument reads as empty text, which becomes nullopt
                                 // below and opens a blank product; "products/42/edit" would pass
                                 // "42" on.
                                 const QString id = request.arguments.value(QStringLiteral("productId")).toString();
                                 auto* screen = new ProductEditScreen(
                                     container, id.isEmpty() ? std::nullopt : std::optional<QString>(id),
                                     &AppMenuButton::leadingFor, parent);
                                 // Back asks before a changed product is left.
                                 if (RoutePage* page = RoutePage::of(parent))
                                     page->setPopGuard([screen = QPointer<ProductEditScreen>(screen)] {
                                         // The guard belongs to the page and may be called after
                                         // the screen is gone. QPointer is then null and leaving
                                         // is allowed; a plain pointer would dangle.
                                         return !screen || screen->mayClose();
                                     });
                                 return screen;
                             });
    registrar.registerScreen(screens::productImportScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new ProductImportScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    // The shell links are worked out each time the screen is built, not once at registration.
    registrar.registerScreen(screens::menuImportScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new MenuImportScreen(container, shellLinksFor(container), parent);
                             });
}

}  // namespace

// Holds only function addresses, so defining it opens and registers nothing. The named
// initialisers must stay in the order in which FeatureModule declares its fields.
const FeatureModule productsModule{
    .openLocalRepositories = &openProductLists,
    .addOverrides = &addProductOverrides,
    .keepAlive = &keepProductsRefreshing,
    .registerEntityTypes = &registerProductEntityType,
    .registerScreens = &registerProductScreens,
};

}  // namespace brelvo
