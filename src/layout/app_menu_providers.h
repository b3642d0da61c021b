#pragma once

#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider.h"
#include "features/food_safety/services/forms_due_today_provider.h"
#include "features/pos/services/pending_online_orders_provider.h"
#include "features/tables/services/shop_has_tables_provider.h"
#include "layout/app_menu_contents.h"

#include <QHash>

#include <memory>

namespace brelvo {

// The group the user opened, "" once they closed one, none until they touch a group. Shared by the
// menus of every page for the life of the process.
class OpenMenuGroupNotifier : public Notifier<std::optional<QString>> {
public:
    void set(std::optional<QString> groupId) { setState(std::move(groupId)); }

protected:
    std::optional<QString> build(Ref&) override { return std::nullopt; }
};

inline const NotifierProvider<OpenMenuGroupNotifier> openMenuGroupProvider;

// Where each menu was scrolled to; a new site starts every menu at the top.
struct MenuScrollStore {
    QHash<QString, int> positions;
};

inline const Provider<MenuScrollStore> menuScrollProvider{[](Ref& ref) {
    ref.watch(currentSiteIdProvider);
    return std::make_unique<MenuScrollStore>();
}};

// What the menu's contents depend on, gathered from the areas that know.
inline const Provider<MenuInputs> menuInputsProvider{[](Ref& ref) {
    MenuInputs inputs;
    // No site loaded: the till's home and no features; no user: a single site.
    if (const std::optional<Site>* site = ref.watch(currentSiteProvider).valueOrNull(); site && *site) {
        inputs.homeSubtree = (*site)->opensOnFoodSafety() ? Subtree::foodSafety : Subtree::sales;
        inputs.selfOrder = (*site)->selfOrdering();
    }
    if (const std::optional<AppUser>* user = ref.watch(currentUserProvider).valueOrNull(); user && *user)
        inputs.multipleSites = (*user)->sites.size() > 1;
    inputs.shopHasTables = ref.watch(shopHasTablesProvider);
    if (const QList<Cart>* pending = ref.watch(pendingOnlineOrdersProvider).valueOrNull())
        inputs.pendingOnlineOrders = static_cast<int>(pending->size());
    if (const QList<FormDueToday>* forms = ref.watch(formsDueTodayProvider).valueOrNull())
        inputs.formsDueToday = *forms;
    return inputs;
}};

}  // namespace brelvo
