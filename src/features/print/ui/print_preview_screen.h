#pragma once

// The preview of one cart's receipt or docket, with its print, PDF and e-mail actions. For now
// the screen only names itself; the captured print is drawn here once previews are built.

#include "features/pos/model/cart.h"
#include "features/print/ui/print_preview_hooks.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace brelvo {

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

}  // namespace brelvo
