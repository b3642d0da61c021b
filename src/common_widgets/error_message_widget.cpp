/*
 * Lets the message wrap and be selected with the mouse, so a long error fits and can be copied.
 */
#include "common_widgets/error_message_widget.h"

#include "core/theme/text_role.h"

namespace brelvo {

ErrorMessageWidget::ErrorMessageWidget(const QString& message, QWidget* parent) : QLabel(message, parent)
{
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextRole(this, TextRole::titleLarge, TextTone::danger, QFont::Medium);
}

}  // namespace brelvo
