#pragma once

// The print preview as other features open it: the till's printing menu and order payments, the
// payment page's receipt.

#include "features/pos/model/cart.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace brelvo {

class ProviderContainer;

enum class PrintType { receipt, docket };

// Pushes the preview of the cart's receipt or docket over the whole window of `context`;
// completes when it is closed, at once when `context` is gone. It reads the print setup, the
// cart printer and the e-mail queue of `container`.
QCoro::Task<void> showPrintPreview(QWidget* context, ProviderContainer& container, Cart cart,
                                   PrintType type = PrintType::receipt);

}  // namespace brelvo
