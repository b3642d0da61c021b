/*
 * Lays the text out as child labels and paints the icon straight onto the widget, in a strip the
 * layout leaves free. The constructor sets the labels' text roles from the tone, while the fill,
 * outline and icon colour are solved again at each paint for the theme context the widget is in.
 */
#include "common_widgets/status_banner.h"

#include "common_widgets/status_icon.h"
#include "common_widgets/status_pill.h"
#include "core/theme/text_role.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace brelvo {

namespace {
constexpr int kIcon = 18;
constexpr int kPad = 12;
}  // namespace

StatusBanner::StatusBanner(StatusTone tone, const QString& message, StatusBannerOptions options, QWidget* parent)
    : QWidget(parent), m_tone(tone), m_icon(options.icon), m_glyph(options.glyph), m_message(new QLabel(message))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    // The left margin is 12 + 18 + 10 = 40 px: padding, the painted icon and a gap, so the text
    // never runs under the icon.
    row->setContentsMargins(kPad + kIcon + 10, kPad, kPad, kPad);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (options.title) {
        m_title = new QLabel(*options.title);
        m_title->setWordWrap(true);
        setTextRole(m_title, TextRole::statusTitle, textToneOf(tone));
        column->addWidget(m_title);
        column->addSpacing(4);
    }
    m_message->setWordWrap(true);
    setTextRole(m_message, TextRole::statusMessage, textToneOf(tone));
    if (options.selectable)
        m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(m_message);
    row->addLayout(column, 1);
}

// An icon given in the options wins over the tone's own. A glyph replaces both when painting but
// is not reported here.
StatusIcon StatusBanner::icon() const
{
    return m_icon.value_or(recipeOf(m_tone).icon);
}

void StatusBanner::paintEvent(QPaintEvent*)
{
    const auto colours = resolveStatusTone(m_tone, this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colours->ink, 1));
    painter.setBrush(colours->fill);
    // Half a pixel in on each side keeps the 1 px outline inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // Top-aligned with the first line of text.
    const int firstLine = (m_title ? m_title : m_message)->geometry().top();
    const QRectF box(kPad, firstLine, kIcon, kIcon);
    if (m_glyph)
        paintPosIcon(painter, *m_glyph, box, colours->ink);
    else
        paintStatusIcon(painter, icon(), box, colours->ink);
}

}  // namespace brelvo
