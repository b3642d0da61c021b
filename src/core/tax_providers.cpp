/*
 * Builds the rates from a site, with the country's rate as default and the categories' optional
 * rates keyed by id.
 */
#include "tax_providers.h"

namespace brelvo {

TaxRates taxRatesFor(const std::optional<Site>& site)
{
    if (!site)
        return TaxRates();
    TaxRates::CategoryRates categories;
    for (const Category& category : site->categories)
        categories.insert(category.id, category.taxRate);
    return TaxRates(site->settings.country->taxRate, categories);
}

}  // namespace brelvo
