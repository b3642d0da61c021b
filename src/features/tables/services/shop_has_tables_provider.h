#pragma once

// What the till reads of the tables. The floor plans are not kept yet, so the shop has no
// tables (unless a test binds some) and the till never opens on them.

#include "core/session/current_site.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider.h"
#include "features/settings/model/site.h"
#include "features/settings/services/register_providers.h"
#include "features/tables/model/restaurant_table.h"

#include <QList>

#include <QString>

#include <optional>

namespace brelvo {

// The tables of the shop's floor plans, plan by plan. None until the floor plans are kept.
inline const Provider<QList<RestaurantTable>> floorTablesProvider{[](Ref&) { return QList<RestaurantTable>(); }};

// Whether any floor layout of the shop has a table.
inline const Provider<bool> shopHasTablesProvider{[](Ref& ref) { return !ref.watch(floorTablesProvider).isEmpty(); }};

// The register this device sells on when the site has registers, else none.
inline const Provider<std::optional<Register>> registerOrNullProvider{
    AutoDispose, [](Ref& ref) -> std::optional<Register> {
        const std::optional<Site>* site = ref.watch(currentSiteProvider).latestValue();
        if (!site || !*site || (*site)->registers.isEmpty())
            return std::nullopt;
        return currentRegisterOf(*site, ref.watch(currentRegisterIdProvider));
    }};

// The shop has tables and this register is set to open on the tables view.
inline const Provider<bool> tillOpensOnTablesProvider{AutoDispose, [](Ref& ref) {
                                                          if (!ref.watch(shopHasTablesProvider))
                                                              return false;
                                                          const std::optional<Register> till =
                                                              ref.watch(registerOrNullProvider);
                                                          return till && till->opensOnTables;
                                                      }};

template <typename S>
class TablesStateNotifier : public Notifier<S> {
public:
    void set(S value) { this->setState(std::move(value)); }

protected:
    S build(Ref&) override { return S{}; }
};

// Set once the till has sent staff to the tables view (the tables view sets it too); false at first.
class LandedOnTables : public TablesStateNotifier<bool> {};
inline const NotifierProvider<LandedOnTables> landedOnTablesProvider;

// The table from whose view the current cart was opened, or none.
class OpenedFromTables : public TablesStateNotifier<std::optional<QString>> {};
inline const NotifierProvider<OpenedFromTables> openedFromTablesProvider;

}  // namespace brelvo
