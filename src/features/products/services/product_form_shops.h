#pragma once

// What the product form reads of the shop and its account: the current shop, whether it sells
// online, and for an account of several shops its catalogue rule and shops. Each input counts as
// its plain value (no shop, false, `own`, no shops) while it loads or when it cannot be read.

#include "base/di/provider.h"
#include "features/products/data/catalogue_rule.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

struct ProductFormShops {
    std::optional<QString> siteId;
    std::optional<QString> siteName;  // none while the shop loads
    bool selfOrder = false;
    bool multipleSites = false;
    // For one shop alone: `own` and no shops.
    CatalogueMode mode = CatalogueMode::own;
    QList<Site> accountSites;
    QList<Site> siblingSites;

    bool operator==(const ProductFormShops&) const = default;
};

ProductFormShops productFormShops(Ref& ref);
inline const Provider<ProductFormShops> productFormShopsProvider{AutoDispose, &productFormShops};

}  // namespace brelvo
