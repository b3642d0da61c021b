#pragma once

#include "features/products/model/product.h"

#include <algorithm>

namespace brelvo {

struct RecipeResolver {
    // The product is sold straight from its own stock item: its recipe is one line that uses
    // the product itself.
    static bool isSelfLine(const Product& product)
    {
        return product.consumes.size() == 1 && product.consumes.front().stockItemId == product.id;
    }
};

}  // namespace brelvo
