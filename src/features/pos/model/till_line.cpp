/*
 * Builds a complete cart line from a shelf item and prices it as the last step.
 */
#include "features/pos/model/till_line.h"

namespace brelvo {

CartItem tillLine(const ShelfItem& item, const std::optional<Site>& site, QString id)
{
    const Product& product = item.product;
    CartItem line{.id = std::move(id),
                  .productId = product.id,
                  .categoryId = product.categoryId,
                  .productType = product.type,
                  .name = item.name,
                  .basePrice = item.price,
                  .discountType = DiscountType::percent,
                  .quantity = 1};
    if (site) {
        // A product without a category asks with an empty id. Name and percent are copied into the
        // line.
        for (const Adjustment& adjustment : site->adjustmentsForCategory(product.categoryId.value_or(QString())))
            line.adjustments.push_back(CartItemAdjustment{.name = adjustment.name, .percent = adjustment.percent});
    }
    if (item.variant) {
        line.variantId = item.variant->id;
        line.variantLabel = item.variant->label();
    }
    // The total is computed from the line itself, so this must follow every other assignment.
    line.price = line.totalPrice();
    return line;
}

}  // namespace brelvo
