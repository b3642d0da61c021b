/*
 * Picks a product's tax rate: a rate set by its category wins, even 0, and the default covers the
 * rest.
 */
#include "tax_rates.h"

namespace brelvo {

double TaxRates::forProduct(const QString& categoryId) const
{
    const auto found = m_categories.constFind(categoryId);
    if (found != m_categories.cend() && found.value())
        return *found.value();
    return m_defaultRate;
}

}  // namespace brelvo
