/*
 * Measures and paints a pill of icon and label through two static functions, so a delegate's
 * painted row and the widget get the same shape. The widget's size hint and paint event only pass
 * its own state to them. Colours are solved at paint time from the tone and the widget's theme
 * context.
 */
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

StatusPill::StatusPill(StatusTone tone, const QString& label, PosIcon glyph, QWidget* parent)
    : QWidget(parent), m_tone(tone), m_label(label), m_glyph(glyph)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Keeps the icon or glyph the pill already has; only an icon taken from the tone changes with it.
// The size policy is fixed, so a new label needs the layout to ask for the size hint again.
void StatusPill::setStatus(StatusTone tone, const QString& label)
{
    m_tone = tone;
    m_label = label;
    updateGeometry();
    update();
}

void StatusPill::setStatus(StatusTone tone, const QString& label, PosIcon glyph)
{
    m_glyph = glyph;
    setStatus(tone, label);
}

StatusIcon StatusPill::icon() const
{
    return m_icon.value_or(recipeOf(m_tone).icon);
}

QFont StatusPill::labelFont() const
{
    return textFont(TextRole::statusLabel, font());
}

// Takes the plain context font, as paint() does, and applies the label role itself. A label 40 px
// wide gives 8 + 12 + 4 + 40 + 8 = 72 px; a 16 px line gives a height of 24.
QSize StatusPill::sizeFor(const QString& label, const QFont& font)
{
    const QFontMetrics metrics(textFont(TextRole::statusLabel, font));
    return {kPadX + kPillIcon + kPillGap + metrics.horizontalAdvance(label) + kPadX,
            std::max(kPillIcon, metrics.height()) + 2 * kPadY};
}

QSize StatusPill::sizeHint() const
{
    return sizeFor(m_label, font());
}

void StatusPill::paint(QPainter& painter, const QRectF& box, const StatusToneTokens& colours, const QString& label,
                       const QFont& font, StatusIcon icon, std::optional<PosIcon> glyph)
{
    // The painter may be a delegate's, so its pen, brush, font and hints are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.fill);
    painter.drawRoundedRect(box, 12, 12);
    const QRectF iconBox(box.left() + kPadX, box.top() + (box.height() - kPillIcon) / 2.0, kPillIcon, kPillIcon);
    if (glyph)
        paintPosIcon(painter, *glyph, iconBox, colours.text);
    else
        paintStatusIcon(painter, icon, iconBox, colours.text);
    painter.setPen(colours.text);
    painter.setFont(textFont(TextRole::statusLabel, font));
    // The text area runs to the box's right edge, so in a box from sizeFor() the right padding is
    // spare room.
    painter.drawText(QRectF(iconBox.right() + kPillGap, box.top(), box.right() - iconBox.right() - kPillGap, box.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, label);
    painter.restore();
}

void StatusPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), *resolveStatusTone(m_tone, this), m_label, font(), icon(), m_glyph);
}

}  // namespace brelvo
