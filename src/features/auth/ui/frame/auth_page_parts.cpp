/*
 * Supplies the small building blocks from which a signed-out page is put together.
 * authPageColumn() sets up the frame and returns the column that the page then fills with the
 * labels and buttons made here. The label and button functions return plain Qt widgets that differ
 * only in role, alignment, property and first visibility, so the page places them and handles
 * their signals. AuthBadge and AuthToneBox paint themselves with theme colours looked up at each
 * paint.
 */
#include "features/auth/ui/frame/auth_page_parts.h"

#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/status_pill.h"
#include "core/theme/text_role.h"
#include "features/auth/ui/frame/auth_frame.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace brelvo {

// The nesting is page, outer layout, AuthScaffold, card, content, column. The page must have no
// layout yet, since a QWidget takes only one. The widgets made here start without a parent and are
// adopted as they are added, so the page ends up owning them all.
QVBoxLayout* authPageColumn(QWidget* page)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AuthScaffold(content));
    return column;
}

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

// Visibility follows whether there is a value, not whether it is empty: an empty string still
// shows a blank line, and only nullopt hides it. The line should already sit in a page, because
// showing a label without a parent opens it as a window.
void showAuthError(QLabel* line, const std::optional<QString>& text)
{
    line->setText(text.value_or(QString()));
    line->setVisible(text.has_value());
}

QLabel* authRequiredLine(QWidget* parent)
{
    auto* label = new QLabel(QObject::tr("Required"), parent);
    setTextRole(label, TextRole::bodySmall, TextTone::danger);
    label->hide();
    return label;
}

QPushButton* authTextButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setProperty("variant", QStringLiteral("text"));
    // In a QDialog a push button is auto-default and could take an Enter meant for the form.
    // Turning that off leaves Enter to the fields.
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
    // A repaint is enough, as the icon's box has the same size for each icon and the layout is not
    // affected.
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
    // Centred by halving the spare room: (56 - 28) / 2 puts the box at 14, 14.
    const QRectF box((width() - kIconSize) / 2.0, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    paintPosIcon(painter, m_icon, box, tokens.accent);
}

namespace {

constexpr int kToneBoxIcon = 18;
// sizeHint() and paintEvent() both lay the box out from these three values; a change made in only
// one of the two would cut the text short or leave a gap.
constexpr int kToneBoxPad = 12;
constexpr int kToneBoxGap = 8;

}  // namespace

AuthToneBox::AuthToneBox(StatusTone tone, PosIcon leading, const QString& text, std::optional<PosIcon> trailing,
                         QWidget* parent)
    : QAbstractButton(parent), m_tone(tone), m_leading(leading), m_trailing(trailing)
{
    setText(text);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The box can be reached with Tab, but a click does not take the focus from the field being
    // typed in.
    setFocusPolicy(Qt::TabFocus);
}

QSize AuthToneBox::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int icons = kToneBoxIcon + (m_trailing ? kToneBoxIcon + kToneBoxGap : 0);
    // With no trailing icon the width is 50 plus the text, and with one it is 76 plus the text.
    // The height is 42 for a font up to 18 high and grows with a taller one.
    return {2 * kToneBoxPad + icons + kToneBoxGap + metrics.horizontalAdvance(text()),
            2 * kToneBoxPad + std::max(kToneBoxIcon, metrics.height())};
}

void AuthToneBox::paintEvent(QPaintEvent*)
{
    const auto colours = resolveStatusTone(m_tone, this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colours->ink, hasFocus() ? 2 : 1));
    painter.setBrush(colours->fill);
    // The half-pixel inset puts the centre of a one-pixel outline on the pixel grid, so it stays
    // sharp and inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const qreal iconTop = (height() - kToneBoxIcon) / 2.0;
    paintPosIcon(painter, m_leading, QRectF(kToneBoxPad, iconTop, kToneBoxIcon, kToneBoxIcon), colours->ink);
    // The text starts at 38, after padding, icon and gap. In a box 300 wide that leaves 250 for
    // it, or 224 once the trailing icon has taken its 26.
    QRect textBox = rect().adjusted(kToneBoxPad + kToneBoxIcon + kToneBoxGap, 0, -kToneBoxPad, 0);
    if (m_trailing) {
        const QRectF end(width() - kToneBoxPad - kToneBoxIcon, iconTop, kToneBoxIcon, kToneBoxIcon);
        paintPosIcon(painter, *m_trailing, end, colours->ink);
        textBox.adjust(0, 0, -(kToneBoxIcon + kToneBoxGap), 0);
    }
    painter.setPen(colours->text);
    painter.setFont(font());
    // Cutting in the middle keeps both the start and the end of a long text readable.
    const QString shown = QFontMetrics(font()).elidedText(text(), Qt::ElideMiddle, textBox.width());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

}  // namespace brelvo
