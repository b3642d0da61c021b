#pragma once

// The catalogue rows' stock figures (features/products/services/catalogue_stock.h) over the
// shop's stock summaries and the account's stock items; the inventory module binds it.

#include "features/products/services/catalogue_stock.h"

namespace brelvo {

class ProviderContainer;

CatalogueStockWatch watchCatalogueStock(ProviderContainer& container, QString productId,
                                        std::function<void(const std::optional<CatalogueStockFigures>&)> shown);

}  // namespace brelvo
