/*
 * Connects the inventory to the application through a table of functions, `inventoryModule`,
 * defined at the end. The functions bind the local stores, fill hooks that the product and
 * food-safety features declare, register entity types for sync, queue leftovers, start refreshers
 * and register screens. They meet in one ProviderContainer: stores and hooks go in as overrides,
 * and later steps read or listen to providers from it. Listeners, hooks and screen factories hold
 * that container by reference, so it has to outlive them. Subscriptions go into the caller's
 * `kept` list, which decides how long they last.
 */
#include "features/inventory/inventory_module.h"

#include "base/di/settled.h"
#include "core/app_tasks.h"
#include "core/sync/sync_coordinator.h"
#include "core/session/current_session.h"
#include "features/food_safety/services/form_supplier_list.h"
#include "features/inventory/services/stock/catalogue_stock_watch.h"
#include "features/inventory/services/counts/count_providers.h"
#include "features/inventory/services/inventory_refresher.h"
#include "features/inventory/services/receiving/purchase_providers.h"
#include "features/inventory/services/stock/product_stock_link.h"
#include "features/inventory/services/stock/stock_posting_service.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/services/suppliers/supplier_providers.h"
#include "features/food_safety/ui/form_field_hooks.h"
#include "features/inventory/ui/costing/ingredients_section.h"
#include "features/inventory/ui/stock/log_wastage_dialog.h"
#include "features/inventory/ui/widgets/stock_item_picker.h"
#include "features/inventory/ui/stock/stock_section.h"
#include "features/inventory/ui/stock/expiring_screen.h"
#include "features/inventory/ui/costing/freight_screen.h"
#include "features/inventory/ui/inventory_dashboard_screen.h"
#include "features/inventory/ui/counts/count_session_screen.h"
#include "features/inventory/ui/counts/counts_screen.h"
#include "features/inventory/ui/widgets/desktop_attachment_picker.h"
#include "features/inventory/ui/widgets/device_photo_camera.h"
#include "features/inventory/ui/inventory_setup_screen.h"
#include "features/inventory/ui/costing/menu_margin_screen.h"
#include "features/inventory/ui/suppliers/supplier_screen.h"
#include "features/inventory/ui/stock/stock_list_screen.h"
#include "features/inventory/ui/stock/stock_locations_screen.h"
#include "features/inventory/ui/receiving/receive_screen.h"
#include "features/inventory/ui/receiving/receive_session_screen.h"
#include "features/inventory/ui/receiving/receiving_link.h"
#include "features/inventory/ui/suppliers/suppliers_screen.h"
#include "features/products/ui/edit/product_edit_hooks.h"
#include "layout/app_menu_button.h"
#include "layout/shell_links_for.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

#include <QPointer>

#include <memory>

namespace brelvo {

namespace {

// Each store is built here, over the same database, and bound as a finished value, so all readers
// of one provider share one instance. The clock goes unnamed because none of these stores takes
// it.
void createInventoryStores(DocumentDatabase& database, const Clock&, std::vector<Override>& bindings)
{
    bindings.push_back(
        stockItemsLocalRepositoryProvider.overrideWithValue(std::make_shared<StockItemsLocalRepository>(database)));
    bindings.push_back(stockSummariesLocalRepositoryProvider.overrideWithValue(
        std::make_shared<StockSummariesLocalRepository>(database)));
    bindings.push_back(
        inventoryMetaRepositoryProvider.overrideWithValue(std::make_shared<InventoryMetaRepository>(database)));
    bindings.push_back(
        suppliersLocalRepositoryProvider.overrideWithValue(std::make_shared<SuppliersLocalRepository>(database)));
    bindings.push_back(
        purchasesLocalRepositoryProvider.overrideWithValue(std::make_shared<PurchasesLocalRepository>(database)));
    bindings.push_back(countSessionsLocalRepositoryProvider.overrideWithValue(
        std::make_shared<CountSessionsLocalRepository>(database)));
}

// Pairs each entity type's key with the provider of the repository that syncs it. A provider is
// passed and not a repository, so that a later instance can be picked up. What each call returns
// has to stay in `kept` for as long as the registration should follow its provider.
void registerInventoryEntityTypes(ProviderContainer& container, SyncCoordinator& coordinator, KeptAlive& kept)
{
    // A site switch yields a new stock item repository, registered again in the place of the old.
    kept.push_back(registerListenedRepository(container, coordinator, StockItemsCachedRepository::kEntityType,
                                              stockItemsCachedRepositoryProvider));
    kept.push_back(registerListenedRepository(container, coordinator, SuppliersRepository::kEntityType,
                                              suppliersRepositoryProvider));
    kept.push_back(registerListenedRepository(container, coordinator, StockMovementSyncRepository::kEntityType,
                                              stockMovementSyncRepositoryProvider));
    kept.push_back(
        registerListenedRepository(container, coordinator, PurchaseSync::kEntityType, purchaseSyncProvider));
    kept.push_back(registerListenedRepository(container, coordinator, CountSessionSync::kEntityType,
                                              countSessionSyncProvider));
}

// Deliveries and stocktakes an earlier version left marked unsent go through the queue again.
void queueInventoryLeftovers(ProviderContainer& container)
{
    // Both calls hand their task to the app tasks and go on without waiting, so nothing may assume
    // that the leftovers are queued once this function returns, nor that deliveries are queued
    // before stocktakes.
    container.read(appTasksProvider).start(container.read(purchasesRepositoryProvider).queueLeftovers());
    container.read(appTasksProvider).start(container.read(countSessionsRepositoryProvider).queueLeftovers());
}

// Shared by the two paths in `startInventoryRefreshers`. The service is looked up at each call and
// not kept, so the call reaches the one the container holds at that moment.
void resumeStockPostings(ProviderContainer& container)
{
    container.read(stockPostingServiceProvider).startResume();
}

// Postings a crash or a failure cut short are finished once a site is current; the refresher
// keeps the shop's stock, summaries and suppliers fresh from then on.
void startInventoryRefreshers(ProviderContainer& container, KeptAlive& kept)
{
    // The callback is empty because the value is of no interest here. The subscription itself
    // keeps the refresher in use, for as long as `kept` holds it.
    kept.push_back(container.listen(inventoryRefresherProvider, [](const auto&) {}));
    // An empty id means that no site is current, so there is nothing to resume. A switch from one
    // site to another comes through here too and resumes again.
    kept.push_back(container.listen(currentSiteIdProvider, [&container](const std::optional<QString>& siteId) {
        if (siteId)
            resumeStockPostings(container);
    }));
    // Covers a site that is already current when this step runs, without relying on the listener
    // being called for it.
    if (container.read(currentSiteIdProvider))
        resumeStockPostings(container);
}

// The picker lists the items as they load; a list that cannot be read offers only a new one.
QCoro::Task<std::optional<ProductStockItem>> pickStockItemFrom(ProviderContainer& container, QWidget* context)
{
    // The widget can be destroyed while the list loads. A QPointer turns null when that happens,
    // where a plain pointer would be left dangling.
    QPointer<QWidget> from = context;
    QList<StockItem> items;
    try {
        // Waits for the list to finish loading. A failed load arrives here as an exception.
        items = co_await settledValue(container, stockItemsListFutureProvider);
    } catch (...) {
        // C++ allows no `co_await` inside a catch block, so the handler only empties the list and
        // the picker is opened further down, on the same path as after a good load.
        items = {};
    }
    // With the widget gone there is nothing to open the picker over, so the result is the same as
    // when the user picks nothing.
    if (!from)
        co_return std::nullopt;
    // Nothing suspends between the check above and this call, so the pointer is still valid when
    // it is passed.
    const std::optional<StockItem> picked = co_await pickStockItem(container, from.data(), std::move(items));
    if (!picked)
        co_return std::nullopt;
    // The product feature handles stock items as ProductStockItem. `held` wraps the picked record
    // in one, and the wastage hook below gets the record back out with `recordOf`.
    co_return InventoryProductStock::held(*picked);
}

// The product form reads and writes the product's stock here, and opens the wastage dialog and
// the stock item picker; the catalogue's rows read their stock figures here.
// A supplier typed on a food-safety form joins the supplier list when the record is filed.
class InventoryFormSupplierList : public FormSupplierList {
public:
    // Takes the container by reference and copies nothing from it, so each method sees the
    // repositories and lists as they are when it is called.
    explicit InventoryFormSupplierList(ProviderContainer& container) : m_container(container) {}
    // The name is a value parameter because a coroutine keeps its own copy of those across a
    // suspension. A reference could outlive the caller's string.
    QCoro::Task<QString> findOrCreate(QString name) override
    {
        const Supplier supplier = co_await m_container.read(suppliersRepositoryProvider).findOrCreate(name);
        // The form gets the name as the supplier's record has it and not the text that was typed,
        // so the form and the supplier list agree on the spelling.
        co_return supplier.name;
    }
    // Gives the caller something to hold without knowing its type. A shared_ptr<void> still
    // destroys the object as what it was made as, so when the last copy is dropped the
    // subscription is properly destroyed.
    std::shared_ptr<void> keepLoading() override
    {
        return std::make_shared<ProviderSubscription>(m_container.listen(suppliersListFutureProvider, [](const auto&) {}));
    }
    // Answers at once from what has been loaded and never waits. The result is empty while there
    // is no value yet, so a form that wants names should hold the result of `keepLoading` first.
    // An empty list can therefore mean either no suppliers or none loaded.
    QStringList loadedNames() const override
    {
        QStringList names;
        // The pointer is null as long as the list has no value. Archived suppliers are left out:
        // with A, B archived and C loaded, the names are A and C, in the list's order.
        if (const QList<Supplier>* suppliers = m_container.read(suppliersListFutureProvider).valueOrNull())
            for (const Supplier& supplier : *suppliers)
                if (!supplier.archived)
                    names.append(supplier.name);
        return names;
    }

private:
    // Not owned. The override below passes the container its own Ref belongs to.
    ProviderContainer& m_container;
};

// Fills each hook with a builder that gets a Ref. Some builders return an object behind a
// base-class pointer, others a callable. The callables capture the container and not `ref`,
// because `ref` is a parameter of the builder and the callable runs after the builder has
// returned.
void addInventoryOverrides(std::vector<Override>& overrides)
{
    // The pointer is converted to the base class explicitly because a lambda takes its return type
    // from its return statement, and the provider's value is a pointer to FormSupplierList, not to
    // the derived class.
    overrides.push_back(formSupplierListProvider.overrideWith([](Ref& ref) {
        return std::shared_ptr<FormSupplierList>(std::make_shared<InventoryFormSupplierList>(ref.container()));
    }));
    // The supplier page's certificates are chosen with the desktop's file chooser.
    overrides.push_back(attachmentPickerProvider.overrideWith(
        [](Ref&) { return std::shared_ptr<AttachmentPicker>(std::make_shared<DesktopAttachmentPicker>()); }));
    // ... and photographed with the device's camera.
    overrides.push_back(photoCameraProvider.overrideWith(
        [](Ref&) { return std::shared_ptr<PhotoCamera>(std::make_shared<DevicePhotoCamera>()); }));
    // A food-safety form's supplier field picks one of the suppliers or names a new one.
    overrides.push_back(formFieldHooksProvider.overrideWith([](Ref&) {
        // Starts from the defaults and replaces a single entry, so the other form fields keep
        // their default behaviour.
        FormFieldHooks hooks = FormFieldHooks::defaults();
        // The return type is spelled out because the body returns a SupplierPickField pointer
        // while the hook deals in plain widgets.
        hooks.supplierPickField = [](ProviderContainer& container, SupplierFieldInputs inputs, QWidget* parent) -> QWidget* {
            // Copies the inputs over member by member between two separate structs. A member added
            // to SupplierFieldInputs reaches the widget only if it is added here as well.
            return new SupplierPickField(container,
                                         SupplierPickFieldInputs{.value = std::move(inputs.value),
                                                                 .onChanged = std::move(inputs.onChanged),
                                                                 .label = std::move(inputs.label),
                                                                 .error = std::move(inputs.error),
                                                                 .key = std::move(inputs.key)},
                                         parent);
        };
        return hooks;
    }));
    // The same object type serves the form's reads and writes, and its static `held` and
    // `recordOf` are what the picker and wastage hooks use to convert items.
    overrides.push_back(productStockProvider.overrideWith([](Ref& ref) {
        return std::shared_ptr<ProductStock>(std::make_shared<InventoryProductStock>(ref.container()));
    }));
    overrides.push_back(logWastageDialogProvider.overrideWith([](Ref& ref) {
        // Item and product are both optional, and the dialog gets whichever the caller has.
        // Without an item `record` stays empty and is passed on like that.
        return OpenLogWastage([&container = ref.container()](QWidget* context, std::optional<ProductStockItem> item,
                                                             std::optional<Product> product) {
            std::optional<StockItem> record;
            if (item)
                record = InventoryProductStock::recordOf(*item);
            // The hook is a plain call that returns nothing, while the dialog is a task that lasts
            // until it is closed. The app tasks run it, so the caller does not wait for the
            // result.
            container.read(appTasksProvider)
                .start(showLogWastageDialog(container, context, std::move(record), std::move(product)));
        });
    }));
    // The section's inputs arrive by value and are moved on. The container is added here, so the
    // product form can ask for the section without supplying one.
    overrides.push_back(ingredientsSectionProvider.overrideWith([](Ref& ref) {
        return MakeIngredientsSection([&container = ref.container()](IngredientsSectionInputs inputs) {
            return makeIngredientsSection(container, std::move(inputs));
        });
    }));
    overrides.push_back(stockSectionProvider.overrideWith([](Ref& ref) {
        return MakeStockSection([&container = ref.container()](StockSectionInputs inputs) {
            return makeStockSection(container, std::move(inputs));
        });
    }));
    // This lambda is not a coroutine: it passes on the task of `pickStockItemFrom`, whose frame
    // has its own copies of the parameters. The wait therefore does not depend on the lambda still
    // existing.
    overrides.push_back(pickStockItemProvider.overrideWith([](Ref& ref) {
        return PickStockItem([&container = ref.container()](QWidget* context) {
            return pickStockItemFrom(container, context);
        });
    }));
    // What `watchCatalogueStock` returns goes back to the caller unchanged. `shown` takes an
    // optional, so a row must be able to draw itself without figures.
    overrides.push_back(watchCatalogueStockProvider.overrideWith([](Ref& ref) {
        return WatchCatalogueStock(
            [&container = ref.container()](QString productId,
                                           std::function<void(const std::optional<CatalogueStockFigures>&)> shown) {
                return watchCatalogueStock(container, std::move(productId), std::move(shown));
            });
    }));
}

// Registers a factory for each screen name. A factory creates a new widget under `parent`, which
// by Qt's rules deletes its children. Arguments are looked up by text key, so the keys must match
// those the routes use. A missing one gives an invalid QVariant, which reads as "" or false.
void registerInventoryScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    registrar.registerScreen(screens::inventoryDashboardScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 // The dashboard is given the shell's links, where the other
                                 // screens registered here get `AppMenuButton::leadingFor`.
                                 return new InventoryDashboardScreen(container, shellLinksFor(container), parent);
                             });
    registrar.registerScreen(screens::menuMarginScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 // The route passes the stock item's id only when it was given one.
                                 const QVariant itemId = request.arguments.value(QStringLiteral("productId"));
                                 // Checking validity keeps a missing argument apart from an empty
                                 // one: no argument gives nullopt, "abc" gives "abc", and "" stays
                                 // a given but empty id.
                                 return new MenuMarginScreen(container, &AppMenuButton::leadingFor,
                                                             itemId.isValid() ? std::optional(itemId.toString())
                                                                              : std::nullopt,
                                                             parent);
                             });
    registrar.registerScreen(screens::stockListScreen,
                             [&container](const ScreenRequest& request, const RouteState& state, QWidget* parent) -> QWidget* {
                                 // The match is exact and case-sensitive. A missing facet, an
                                 // unknown one or "Ingredients" with a capital all show the whole
                                 // list.
                                 const StockFacet facet = request.arguments.value("facet").toString() == "ingredients"
                                                              ? StockFacet::ingredients
                                                              : StockFacet::all;
                                 // Null when the route carries no preset. The preset is copied
                                 // into the optional below, so the screen does not hold a pointer
                                 // into the route's state.
                                 const StockListPreset* preset = state.attachedAs<StockListPreset>();
                                 return new StockListScreen(container, &AppMenuButton::leadingFor, facet,
                                                            preset ? std::optional(*preset) : std::nullopt, parent);
                             });
    registrar.registerScreen(screens::stockLocationsScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new StockLocationsScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::expiringScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new ExpiringScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::freightScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new FreightScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::receiveScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new ReceiveScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::receiveSessionScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 // Without a "deliveryId" the screen is still created and gets an
                                 // empty id.
                                 return new ReceiveSessionScreen(container, request.arguments.value("deliveryId").toString(),
                                                                 &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::inventorySetupScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new InventorySetupScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::supplierScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 auto* screen = new SupplierScreen(container, request.arguments.value("supplierId").toString(),
                                                                   false, &AppMenuButton::leadingFor, parent);
                                 // The screen is also the connection's context object, so Qt drops
                                 // the connection when the screen is destroyed.
                                 QObject::connect(screen, &SupplierScreen::closed, screen, [&container] {
                                     // The router is read when the page closes and not when it is
                                     // built.
                                     Router& router = container.read(appRouterProvider);
                                     // If this page is the first on the stack there is nothing to
                                     // go back to, so closing it leaves the route as it is.
                                     if (router.canPop())
                                         router.pop();
                                 });
                                 return screen;
                             });
    registrar.registerScreen(screens::countsScreen,
                             [&container](const ScreenRequest&, const RouteState& state, QWidget* parent) -> QWidget* {
                                 // The attached kind is optional. Without one the screen gets
                                 // nullopt and not a default kind, so it can tell that none was
                                 // asked for.
                                 const CountScopeKind* kind = state.attachedAs<CountScopeKind>();
                                 return new CountsScreen(container, &AppMenuButton::leadingFor,
                                                         kind ? std::optional(*kind) : std::nullopt, parent);
                             });
    registrar.registerScreen(screens::countSessionScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new CountSessionScreen(container, request.arguments.value("countId").toString(),
                                                               &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::suppliersScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 // A route without "foodSafety" reads as false and opens the
                                 // ordinary list.
                                 return new SuppliersScreen(container, request.arguments.value("foodSafety").toBool(),
                                                            &AppMenuButton::leadingFor, parent);
                             });
}

}  // namespace

// Designated initializers must follow the order in which FeatureModule declares its members, and a
// member left out gets its default. A const at namespace scope is private to its source file
// unless it was declared extern before, so the module's own header has to stay included here.
const FeatureModule inventoryModule{
    .createStoreRepositories = &createInventoryStores,
    .addOverrides = &addInventoryOverrides,
    .registerEntityTypes = &registerInventoryEntityTypes,
    .queueLeftovers = &queueInventoryLeftovers,
    .startRefreshers = &startInventoryRefreshers,
    .registerScreens = &registerInventoryScreens,
};

}  // namespace brelvo
