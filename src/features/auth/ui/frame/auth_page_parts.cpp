#include "features/auth/ui/frame/auth_page_parts.h"

#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"

#include <QLabel>
#include <QPainter>

namespace brelvo {

QLabel* authHeading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    setTextRole(label, TextRole::headlineSmall, TextTone::ink, QFont::DemiBold);
    return label;
}

QLabel* authLine(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    setTextRole(label, TextRole::bodyMedium, TextTone::muted);
    return label;
}

QLabel* authErrorLine(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    setTextRole(label, TextRole::bodyMedium, TextTone::danger);
    label->hide();
    return label;
}

void showAuthError(QLabel* line, const std::optional<QString>& text)
{
    line->setText(text.value_or(QString()));
    line->setVisible(text.has_value());
}

QPushButton* authTextButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setProperty("variant", QStringLiteral("text"));
    button->setAutoDefault(false);
    return button;
}

QPushButton* authOutlinedButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setAutoDefault(false);
    return button;
}

AuthBadge::AuthBadge(PosIcon icon, QWidget* parent) : QWidget(parent), m_icon(icon)
{
    setFixedSize(kDiameter, kDiameter);
}

void AuthBadge::setIcon(PosIcon icon)
{
    m_icon = icon;
    update();
}

void AuthBadge::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tokens.accentWash);
    painter.drawEllipse(QRectF(rect()));
    const QRectF box((width() - kIconSize) / 2.0, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    paintPosIcon(painter, m_icon, box, tokens.accent);
}

}  // namespace brelvo
