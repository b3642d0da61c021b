/*
 * Holds the single ordered list of feature modules and builds the screen registry from it. The
 * list order is the call order wherever callModules walks it, so moving an entry changes the
 * sequence of every such step. The modules are referred to by address and not owned here.
 */
#include "app/feature_modules.h"

#include "features/accounting/accounting_module.h"
#include "features/admin/admin_module.h"
#include "features/ai/ai_module.h"
#include "features/app_update/app_update_module.h"
#include "features/auth/auth_module.h"
#include "features/customers/customers_module.h"
#include "features/food_safety/food_safety_module.h"
#include "features/inventory/inventory_module.h"
#include "features/labels/labels_module.h"
#include "features/notifications/notifications_module.h"
#include "features/online/online_module.h"
#include "features/payments/payments_module.h"
#include "features/pos/pos_module.h"
#include "features/print/print_module.h"
#include "features/products/products_module.h"
#include "features/roster/roster_module.h"
#include "features/settings/settings_module.h"
#include "features/tables/tables_module.h"

namespace brelvo {

// The list is built on the first call and then shared, so the returned reference stays good until
// the process exits.
const FeatureModules& featureModules()
{
    // The till before the products: start-up keeps the current cart alive before the product ticker.
    static const FeatureModules modules{
        &settingsModule, &authModule,   &posModule,    &paymentsModule,   &productsModule, &inventoryModule,
        &printModule,    &tablesModule, &foodSafetyModule, &labelsModule, &aiModule,
        &accountingModule, &appUpdateModule, &customersModule,
        &notificationsModule,
        &onlineModule,
        &adminModule,
        &rosterModule,
    };
    return modules;
}

std::unique_ptr<ScreenRegistry> makeModuleScreenRegistry(ProviderContainer& container, const FeatureModules& modules)
{
    // The shell's own screens go in before any module's hook runs.
    std::unique_ptr<ScreenRegistry> registry = makeAppScreenRegistry(container);
    // callModules passes the same registry and container to each hook in turn and skips a module
    // whose registerScreens is null.
    callModules<&FeatureModule::registerScreens>(modules, *registry, container);
    return registry;
}

}  // namespace brelvo
