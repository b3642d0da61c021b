#pragma once

// Asks for a discount as a percent or an amount, for a line or for the whole cart. The dialog
// changes nothing itself: the caller acts on the answer.

#include "features/pos/model/cart_enums.h"
#include "utils/currency_formatter.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace brelvo {

struct DiscountResult {
    std::optional<double> discount{};   // none: no discount
    DiscountType discType = DiscountType::percent;

    bool operator==(const DiscountResult&) const = default;
};

// None when cancelled or dismissed. A percent answer is never above 100. The rounding buttons
// show only with `showRounding`, in amount mode and for a total above zero.
QCoro::Task<std::optional<DiscountResult>> discountDialog(QWidget* context, QList<double> amountPresets,
                                                          CurrencyFormatter format, DiscountType discType,
                                                          std::optional<double> discount, QList<double> percentPresets,
                                                          double total, bool showRounding = false);

}  // namespace brelvo
