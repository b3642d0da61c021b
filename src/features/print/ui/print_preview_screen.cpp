#include "features/print/ui/print_preview_screen.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/dialog_page.h"
#include "common_widgets/pos_icon.h"
#include "core/theme/text_role.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace brelvo {

PrintPreviewScreen::PrintPreviewScreen(Cart cart, PrintType type, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), m_cart(std::move(cart)), m_type(type)
{
    setObjectName(QStringLiteral("PrintPreviewScreen"));
    setProperty("fillsWindow", true);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QToolButton* back = nullptr;
    if (onBack) {
        back = new QToolButton;
        back->setObjectName(QStringLiteral("print-preview-back"));
        back->setIcon(posIcon(PosIcon::arrowBack, TextTone::barInk));
        back->setToolTip(QStringLiteral("Back"));
        connect(back, &QToolButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
    }
    column->addWidget(new AppBarFrame(back, QStringLiteral("Print Preview"), this));
    auto* what = new QLabel(m_type == PrintType::receipt ? QStringLiteral("Receipt") : QStringLiteral("Docket"));
    what->setObjectName(QStringLiteral("print-preview-type"));
    what->setAlignment(Qt::AlignCenter);
    setTextRole(what, TextRole::titleMedium, TextTone::muted);
    column->addWidget(what, 1);
}

QCoro::Task<void> showPrintPreview(QWidget* context, Cart cart, PrintType type)
{
    QPointer<QWidget> over = context ? context->window() : nullptr;
    if (!over)
        co_return;
    auto closing = std::make_shared<QPointer<QDialog>>();
    const DialogPage page(QStringLiteral("printPreview"), [cart = std::move(cart), type, closing]() -> QWidget* {
        return new PrintPreviewScreen(cart, type, [closing] {
            if (*closing)
                (*closing)->accept();
        });
    });
    QDialog* dialog = page.createRoute(over);
    *closing = dialog;
    co_await awaitDialog(dialog);
}

}  // namespace brelvo
