#pragma once

// The current shop's tax arithmetic, rebuilt whenever its site record changes; without a
// loaded site every rate is 0 and amounts pass unchanged.

#include "core/session/current_site.h"
#include "core/stock_money.h"
#include "core/tax_rates.h"

namespace brelvo {

TaxRates taxRatesFor(const std::optional<Site>& site);

inline const Provider<TaxRates> taxRatesProvider{[](Ref& ref) {
    const std::optional<Site>* site = ref.watch(currentSiteProvider).valueOrNull();
    return taxRatesFor(site ? *site : std::nullopt);
}};

inline const Provider<StockMoney> stockMoneyProvider{[](Ref& ref) {
    const TaxRates& rates = ref.watch(taxRatesProvider);
    const std::optional<Site>* site = ref.watch(currentSiteProvider).valueOrNull();
    if (!site || !*site)
        return StockMoney();
    const SiteSettings& settings = (*site)->settings;
    return StockMoney(settings.stockPricesIncludeTax, settings.taxLabel, rates);
}};

}  // namespace brelvo
