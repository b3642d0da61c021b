#include "common_widgets/error_message_widget.h"

#include "common_widgets/pos_tokens_context.h"

#include <QEvent>

namespace brelvo {

ErrorMessageWidget::ErrorMessageWidget(const QString& message, QWidget* parent) : QLabel(message, parent)
{
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    applyColour();
}

void ErrorMessageWidget::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        applyColour();
}

void ErrorMessageWidget::applyColour()
{
    setStyleSheet(QStringLiteral("color: %1; font-size: 22px; font-weight: 500;")
                      .arg(PosTokensContext::of(this).danger.name()));
}

}  // namespace brelvo
