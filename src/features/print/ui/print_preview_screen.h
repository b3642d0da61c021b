#pragma once

// The preview of one cart's receipt or docket, with its print, PDF and e-mail actions. For now
// the screen only names itself; the captured print is drawn here once previews are built.

#include "features/pos/model/cart.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QLabel;

namespace brelvo {

enum class PrintType { receipt, docket };

class PrintPreviewScreen : public QWidget {
    Q_OBJECT
public:
    // `onBack` closes the screen; without it the screen shows no way back.
    PrintPreviewScreen(Cart cart, PrintType type = PrintType::receipt, std::function<void()> onBack = {},
                       QWidget* parent = nullptr);

    const Cart& cart() const { return m_cart; }
    PrintType printType() const { return m_type; }

private:
    Cart m_cart;
    PrintType m_type;
};

// Pushes the preview over the whole window of `context`; completes when it is closed, at once
// when `context` is gone.
QCoro::Task<void> showPrintPreview(QWidget* context, Cart cart, PrintType type = PrintType::receipt);

}  // namespace brelvo
