/*
 * Paints icon glyphs, rounded cards and tinted pills straight onto the widget, without child
 * labels. A colour is kept as a function of the theme's tokens and called inside the paint, so a
 * repaint is enough to pick up a new theme; an empty fill, glyph or pill colour falls back to a
 * token. The look setters store the new values and ask for a repaint. A card with an action takes
 * the press and runs the action on release.
 */
#include "features/food_safety/ui/widgets/tone_glyph.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/oklch.h"
#include "core/theme/text_role.h"

#include <QMouseEvent>
#include <QPainter>

namespace brelvo {

void setMonospace(QWidget* widget)
{
    QFont mono = widget->font();
    mono.setFamily(QStringLiteral("monospace"));
    // The hint lets Qt pick another fixed-width face where no family is called "monospace".
    mono.setStyleHint(QFont::Monospace);
    widget->setFont(mono);
}

ToneGlyph::ToneGlyph(char16_t glyph, int size, TokenColour colour, QWidget* parent)
    : QWidget(parent), m_glyph(glyph), m_colour(std::move(colour))
{
    setFixedSize(size, size);
    // Clicks fall through to the widget beneath, so a glyph laid on a tappable card does not
    // swallow the tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ToneGlyph::setGlyph(char16_t glyph, TokenColour colour)
{
    m_glyph = glyph;
    m_colour = std::move(colour);
    update();
}

void ToneGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(iconFont(std::min(width(), height())));
    painter.setPen(m_colour ? m_colour(PosTokensContext::of(this)) : PosTokensContext::of(this).ink);
    painter.drawText(rect(), Qt::AlignCenter, QString(QChar(m_glyph)));
}

ToneCard::ToneCard(TokenColour fill, std::optional<TokenColour> outline, double outlineWidth, int radius,
                   QWidget* parent)
    : QFrame(parent),
      m_fill(std::move(fill)),
      m_outline(std::move(outline)),
      m_outlineWidth(outlineWidth),
      m_radius(radius)
{
}

void ToneCard::setLook(TokenColour fill, std::optional<TokenColour> outline)
{
    m_fill = std::move(fill);
    m_outline = std::move(outline);
    update();
}

void ToneCard::setOnTap(std::function<void()> onTap)
{
    // An empty function turns tapping off again and brings the arrow cursor back.
    m_onTap = std::move(onTap);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ToneCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PosTokens& tokens = PosTokensContext::of(this);
    // A pen is centred on its path, so half its width would fall outside the widget and be
    // clipped: a 1.5 outline moves the box in by 0.75.
    const double inset = m_outline ? m_outlineWidth / 2 : 0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setBrush(m_fill ? m_fill(tokens) : tokens.surface);
    if (m_outline)
        painter.setPen(QPen((*m_outline)(tokens), m_outlineWidth));
    else
        painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(box, m_radius, m_radius);
}

void ToneCard::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press makes the release come to this card; without an action the press goes on
    // to the parent.
    if (m_onTap && event->button() == Qt::LeftButton)
        event->accept();
    else
        QFrame::mousePressEvent(event);
}

void ToneCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the card drops the tap.
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        const auto onTap = m_onTap;  // the tap may replace the card
        // No member may be touched after this call, hence the return straight after it.
        onTap();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

TintPill::TintPill(const QString& text, TokenColour colour, std::optional<char16_t> glyph, int radius, QWidget* parent)
    : QWidget(parent), m_text(text), m_colour(std::move(colour)), m_glyph(glyph), m_radius(radius)
{
    setProperty("paintsOwnText", true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void TintPill::setLook(const QString& text, TokenColour colour)
{
    m_text = text;
    m_colour = std::move(colour);
    setAccessibleName(text);
    // The fixed size policy holds the pill to its size hint, so a longer text needs the layout to
    // ask again.
    updateGeometry();
    update();
}

QFont TintPill::labelFont() const
{
    return textFont(TextRole::statusLabel, font());
}

QSize TintPill::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    const int glyph = m_glyph ? 12 + 2 : 0;
    // With a glyph and a text 40 wide: 7 + 14 + 40 + 7 = 68; without the glyph, 54.
    return {7 + glyph + metrics.horizontalAdvance(m_text) + 7, std::max(12, metrics.height()) + 4};
}

void TintPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PosTokens& tokens = PosTokensContext::of(this);
    const QColor colour = m_colour ? m_colour(tokens) : tokens.inkMuted;
    QColor fill = colour;
    fill.setAlphaF(0.12);
    QColor edge = colour;
    edge.setAlphaF(0.4);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    // Only glyph and text take this adjusted ink; fill and edge keep the colour as given.
    const QColor ink = readableOn(Oklch::fromColor(colour), tokens.surface, 4.5);
    painter.setPen(ink);
    int left = 7;
    if (m_glyph) {
        painter.setFont(iconFont(12));
        painter.drawText(QRectF(left, 0, 12, height()), Qt::AlignCenter, QString(QChar(*m_glyph)));
        left += 14;
    }
    painter.setFont(labelFont());
    // Ending 6 from the right, not 7, leaves the text one spare pixel: at 68 wide with a glyph, 68
    // - 21 - 6 = 41 for a text of 40.
    painter.drawText(QRectF(left, 0, width() - left - 6, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

}  // namespace brelvo
