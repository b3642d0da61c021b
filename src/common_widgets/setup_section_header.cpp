#include "common_widgets/setup_section_header.h"

#include "common_widgets/pos_tokens_context.h"

#include <QEvent>

namespace brelvo {

SetupSectionHeader::SetupSectionHeader(const QString& title, QWidget* parent) : QLabel(title, parent)
{
    setContentsMargins(16, 16, 16, 8);
    applyColour();
}

void SetupSectionHeader::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        applyColour();
}

void SetupSectionHeader::applyColour()
{
    setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 500;")
                      .arg(PosTokensContext::of(this).accent.name()));
}

}  // namespace brelvo
