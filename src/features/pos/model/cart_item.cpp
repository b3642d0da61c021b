#include "cart_item.h"

#include <cmath>

namespace brelvo {

QString CartItem::quantityAsString() const
{
    if (!quantity)
        return {};
    if (std::trunc(*quantity) == *quantity)
        return QString::number(*quantity, 'f', 0);
    return QString::number(*quantity, 'f', 3);
}

}  // namespace brelvo
