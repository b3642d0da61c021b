#include "common_widgets/status_pill.h"

#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/status_icon.h"
#include "core/theme/text_role.h"

#include <QPainter>

namespace brelvo {

namespace {
constexpr int kPillIcon = 12;
constexpr int kPillGap = 4;
constexpr int kPadX = 8;
constexpr int kPadY = 4;
}  // namespace

std::shared_ptr<const StatusToneTokens> resolveStatusTone(StatusTone tone, const QWidget* context)
{
    return StatusToneX::solveFor(tone, PosTokensContext::of(context));
}

StatusPill::StatusPill(StatusTone tone, const QString& label, std::optional<StatusIcon> icon, QWidget* parent)
    : QWidget(parent), m_tone(tone), m_label(label), m_icon(icon)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

StatusIcon StatusPill::icon() const
{
    return m_icon.value_or(recipeOf(m_tone).icon);
}

QFont StatusPill::labelFont() const
{
    return textFont(TextRole::statusLabel, font());
}

QSize StatusPill::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    return {kPadX + kPillIcon + kPillGap + metrics.horizontalAdvance(m_label) + kPadX,
            std::max(kPillIcon, metrics.height()) + 2 * kPadY};
}

void StatusPill::paintEvent(QPaintEvent*)
{
    const auto colours = resolveStatusTone(m_tone, this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours->fill);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    const QRectF iconBox(kPadX, (height() - kPillIcon) / 2.0, kPillIcon, kPillIcon);
    paintStatusIcon(painter, icon(), iconBox, colours->text);
    painter.setPen(colours->text);
    painter.setFont(labelFont());
    painter.drawText(QRectF(iconBox.right() + kPillGap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

}  // namespace brelvo
