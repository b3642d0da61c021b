#pragma once

// What the till reads of the tables: whether the floor plans hold a table, and the small state
// of the way between the tables view and the till.

#include "core/session/current_site.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider.h"
#include "features/settings/model/site.h"
#include "features/settings/services/register_providers.h"
#include "features/tables/services/layouts_list_provider.h"

#include <QString>

#include <optional>

namespace brelvo {

// Whether any floor plan of the shop has a table; no while the plans load.
bool layoutsHoldATable(const AsyncValue<LayoutsSnapshot>& layouts);
inline const Provider<bool> shopHasTablesProvider{
    AutoDispose, [](Ref& ref) { return layoutsHoldATable(ref.watch(layoutsListProvider)); }};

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
