#include "common_widgets/dialog_page.h"

#include "common_widgets/window_overlay.h"

#include <QVBoxLayout>

namespace brelvo {

namespace {

class DialogRoute : public QDialog {
public:
    using QDialog::QDialog;
    // Escape would dismiss it from outside its content, as a tap on a barrier would.
    void reject() override {}
};

}  // namespace

QDialog* DialogPage::createRoute(QWidget* over) const
{
    auto* dialog = new DialogRoute(over);
    dialog->setObjectName(m_name);
    dialog->setModal(true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(16, 16, 16, 16);
    QWidget* content = m_builder ? m_builder() : nullptr;
    if (content) {
        // Content that is a screen of its own (the lock screen) takes the whole window.
        if (content->property("fillsWindow").toBool())
            layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    }
    // Inside the window over a clear barrier; its reject() ignores taps on it.
    layInWindow(dialog, content, OverlayScrim::clear);
    return dialog;
}

}  // namespace brelvo
