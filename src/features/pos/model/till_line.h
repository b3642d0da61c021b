#pragma once

#include "features/pos/model/cart_item.h"
#include "features/products/model/system_products.h"
#include "features/settings/model/site.h"

#include <QString>

#include <optional>

namespace brelvo {

// The line a product tap or a scan adds at once: quantity 1, no options, a percent line without
// discount, the site's adjustments for the product's category (none without a site) and its
// price already worked out.
CartItem tillLine(const ShelfItem& item, const std::optional<Site>& site, QString id);

}  // namespace brelvo
