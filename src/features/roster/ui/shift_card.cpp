/*
 * Draws one shift as a rounded card and turns mouse input into a tap or a long press. A left press
 * starts a single-shot timer. If it runs out before the release, the long press fires and the
 * press is marked as held, so the release that follows does not also count as a tap. Painting and
 * sizeHint() share the insets, the bottom gap and the secondLine() rule, so a change to the layout
 * has to be made in both.
 */
#include "features/roster/ui/shift_card.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace brelvo {

namespace {
constexpr int kShiftCardInsetX = 6;
constexpr int kShiftCardInsetY = 5;
constexpr int kShiftCardRadius = 6;
constexpr int kShiftCardDraftIcon = 13;
constexpr char16_t kShiftCardEditNoteGlyph = 0xe745;   // the icon font's "edit note"
}  // namespace

ShiftCard::ShiftCard(Shift shift, std::function<void()> onTap, std::function<void()> onLongPress,
                     std::optional<QString> secondLine, QWidget* parent)
    : QWidget(parent), m_shift(std::move(shift)), m_onTap(std::move(onTap)), m_onLongPress(std::move(onLongPress)),
      m_secondLine(std::move(secondLine))
{
    // The id is read from m_shift, because the shift parameter has already been moved from.
    setObjectName(QStringLiteral("shift-card-") + m_shift.id);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_hold.setSingleShot(true);
    m_hold.setInterval(kLongPressMs);
    // m_held is set before the callback runs, so a release that arrives while the callback is
    // still at work is already known to be spent.
    connect(&m_hold, &QTimer::timeout, this, [this] {
        m_held = true;
        longPress();
    });
}

// A line given by the caller wins even when it is blank: it then hides the role instead of falling
// back to it. Blank text counts as none, but other text is returned untrimmed.
QString ShiftCard::secondLine() const
{
    const QString line = m_secondLine ? *m_secondLine : m_shift.role.value_or(QString());
    return line.trimmed().isEmpty() ? QString() : line;
}

QColor ShiftCard::surface() const
{
    // An open shift is tested first, so it stays transparent whatever its status.
    const PosTokens& t = PosTokensContext::of(this);
    if (m_shift.isOpen())
        return Qt::transparent;
    return m_shift.status == ShiftStatus::published ? t.accentWash : t.surface;
}

void ShiftCard::tap()
{
    // Calling an empty std::function throws, so a card made without a callback ignores the
    // gesture.
    if (m_onTap)
        m_onTap();
}

void ShiftCard::longPress()
{
    if (m_onLongPress)
        m_onLongPress();
}

QSize ShiftCard::sizeHint() const
{
    const QFontMetrics line(textFont(TextRole::bodySmall, font()));
    // With a line height of 16, one line needs 2 * 5 + 16 + 4 = 30 and is raised to 48; a second
    // line makes it 64.
    const int lines = secondLine().isEmpty() ? 1 : 2;
    // One line is never under a thumb's target; a second line adds its own height.
    return {120, std::max(48, 2 * kShiftCardInsetY + line.height() + kBottomGap) + (lines - 1) * line.height()};
}

void ShiftCard::paintEvent(QPaintEvent*)
{
    const PosTokens& t = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the outline on pixel centres so it draws sharp. The bottom also
    // gives up kBottomGap, which leaves a space below the card inside its own widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - kBottomGap);
    QPainterPath shape;
    shape.addRoundedRect(box, kShiftCardRadius, kShiftCardRadius);
    QColor fill = surface();
    // A transparent fill has no colour to darken, so a pressed open card takes the accent wash
    // instead.
    if (m_pressed)
        fill = fill.alpha() == 0 ? t.accentWash : fill.darker(104);
    painter.fillPath(shape, fill);
    painter.setPen(m_shift.isOpen() ? QPen(t.accent, 1.4) : QPen(t.rule, 1));
    painter.drawPath(shape);

    const QFont times = textFont(TextRole::bodySmall, font(), QFont::DemiBold);
    const QFontMetrics timeMetrics(times);
    const bool draft = m_shift.status != ShiftStatus::published;
    const int textWidth = width() - 2 * kShiftCardInsetX;
    // The mark's 13 pixels and a gap of 4 are taken off before the time is elided, so the mark
    // still fits beside a shortened time.
    const int iconRoom = draft ? kShiftCardDraftIcon + 4 : 0;
    const QString second = secondLine();
    // The lines sit in the middle of a card taller than they are.
    const int textHeight = (second.isEmpty() ? 1 : 2) * timeMetrics.height();
    // In a card 64 high with two lines of 16, the text starts at (64 - 4 - 32) / 2 = 14. The lower
    // bound keeps the top inset when the text is taller than the room.
    QRect line(kShiftCardInsetX, std::max(kShiftCardInsetY, (height() - kBottomGap - textHeight) / 2), textWidth,
               timeMetrics.height());
    painter.setFont(times);
    painter.setPen(t.ink);
    const QString timeText =
        timeMetrics.elidedText(m_shift.from + QLatin1Char('-') + m_shift.to, Qt::ElideRight, textWidth - iconRoom);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, timeText);
    if (draft) {
        // Measured from the elided text, so the mark sits right after what is really drawn.
        const int x = kShiftCardInsetX + timeMetrics.horizontalAdvance(timeText) + 4;
        painter.setFont(iconFont(kShiftCardDraftIcon));
        painter.setPen(t.inkMuted);
        painter.drawText(QRectF(x, line.center().y() - kShiftCardDraftIcon / 2.0, kShiftCardDraftIcon, kShiftCardDraftIcon), Qt::AlignCenter,
                         QString(QChar(kShiftCardEditNoteGlyph)));
    }
    if (!second.isEmpty()) {
        const QFont small = textFont(TextRole::bodySmall, font());
        const QFontMetrics metrics(small);
        painter.setFont(small);
        painter.setPen(t.inkMuted);
        // This moves the time's rectangle down by one line, so it must come after the draft mark,
        // which is centred on the first line.
        line.translate(0, line.height());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(second, Qt::ElideRight, textWidth));
    }
}

// Other buttons are accepted but start nothing. A left press clears m_held, so a long press left
// over from an earlier gesture cannot swallow this one.
void ShiftCard::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_held = false;
    m_hold.start();
    update();
}

void ShiftCard::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Stopping the timer first means that a release before kLongPressMs can no longer turn into a
    // long press.
    m_hold.stop();
    const bool wasPressed = std::exchange(m_pressed, false);
    update();
    // The tests run left to right, so m_held is used up only by a left release that had a press
    // before it.
    if (event->button() != Qt::LeftButton || !wasPressed || std::exchange(m_held, false))
        return;
    // Dragging off the card before letting go cancels the tap.
    if (rect().contains(event->position().toPoint()))
        tap();
}

}  // namespace brelvo
