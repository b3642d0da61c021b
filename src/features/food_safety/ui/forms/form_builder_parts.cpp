#include "features/food_safety/ui/forms/form_builder_parts.h"

#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/small_controls.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace brelvo {

QLabel* formText(const QString& text, TextRole role, TextTone tone)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextRole(label, role, tone);
    return label;
}

QWidget* captioned(const QString& caption, QWidget* box, const std::optional<QString>& under)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(formText(caption, TextRole::labelLarge, TextTone::muted));
    column->addWidget(box);
    if (under)
        column->addWidget(noteLabel(*under));
    return holder;
}

RuledCard::RuledCard(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap))
{
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
}

void RuledCard::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tokens.rule, 1));
    painter.setBrush(tokens.surface);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void RuledCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
    else
        QWidget::mouseReleaseEvent(event);
}

}  // namespace brelvo
