#include "features/pos/ui/cart/discount_dialog.h"

namespace brelvo {

QCoro::Task<std::optional<DiscountResult>> discountDialog(QWidget*, QList<double>, CurrencyFormatter, DiscountType,
                                                          std::optional<double>, QList<double>, double, bool)
{
    co_return std::nullopt;
}

}  // namespace brelvo
