#pragma once

// The print preview as other features open it: the till's printing menu and order payments, the
// payment page's receipt.

#include "features/pos/model/cart.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace brelvo {

enum class PrintType { receipt, docket };

// Pushes the preview of the cart's receipt or docket over the whole window of `context`;
// completes when it is closed, at once when `context` is gone.
QCoro::Task<void> showPrintPreview(QWidget* context, Cart cart, PrintType type = PrintType::receipt);

}  // namespace brelvo
