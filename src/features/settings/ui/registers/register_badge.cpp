/*
 * Draws a register's name on a filled, rounded tag and works out how large that tag wants to be.
 * The static helpers hold the font, the size and the drawing, and the widget's own size hints and
 * paint event go through them, so a row that paints the tag itself gets the same look as the
 * widget.
 */
#include "features/settings/ui/registers/register_badge.h"

#include "core/theme/text_role.h"

#include <QFontMetrics>
#include <QPainter>

namespace brelvo {

namespace {

// Fixed colours: the badge reads the same in every theme, like the register screens' frames.
const QColor kBadgeFill(0x2A, 0x80, 0x68);
const QColor kBadgeText(0xF4, 0xFB, 0xF8);

QMargins badgePadding(RegisterBadge::Size size)
{
    return size == RegisterBadge::Size::small ? QMargins(8, 2, 8, 2) : QMargins(12, 4, 12, 4);
}

}  // namespace

RegisterBadge::RegisterBadge(QString name, Size size, QWidget* parent)
    : QWidget(parent), m_name(std::move(name)), m_size(size)
{
    setObjectName(QStringLiteral("register-badge"));
    // Maximum makes the size hint the widest a layout gives the badge; it may still shrink to
    // minimumSizeHint, where the name is cut.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setToolTip(m_name);
    setAccessibleName(m_name);
}

QFont RegisterBadge::font(Size size, const QFont& base)
{
    return textFont(size == Size::small ? TextRole::labelMedium : TextRole::labelLarge, base, QFont::Bold);
}

QSize RegisterBadge::naturalSize(const QString& name, Size size, const QFont& base)
{
    const QFontMetrics metrics(font(size, base));
    const QMargins pad = badgePadding(size);
    // The spare pixel leaves the text slightly more room than its advance: a small badge with a 50
    // pixel name is 50 + 8 + 8 + 1 = 67 wide, leaving 51 inside.
    return QSize(metrics.horizontalAdvance(name) + pad.left() + pad.right() + 1, metrics.height() + pad.top() + pad.bottom());
}

void RegisterBadge::paint(QPainter& painter, const QRect& box, const QString& name, Size size, const QFont& base)
{
    // The painter may belong to a caller that goes on drawing, so its pen, brush, font and render
    // hint are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBadgeFill);
    painter.drawRoundedRect(QRectF(box), 4, 4);
    const QFont shown = font(size, base);
    painter.setFont(shown);
    painter.setPen(kBadgeText);
    const QRect inner = box.marginsRemoved(badgePadding(size));
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(shown).elidedText(name, Qt::ElideRight, inner.width()));
    painter.restore();
}

QString RegisterBadge::shownName() const
{
    const QRect inner = rect().marginsRemoved(badgePadding(m_size));
    // QWidget::font() has to be qualified, because the static font(size, base) hides the inherited
    // one.
    return QFontMetrics(font(m_size, QWidget::font())).elidedText(m_name, Qt::ElideRight, inner.width());
}

QSize RegisterBadge::sizeHint() const
{
    return naturalSize(m_name, m_size, QWidget::font());
}

QSize RegisterBadge::minimumSizeHint() const
{
    const QSize natural = sizeHint();
    const QMargins pad = badgePadding(m_size);
    const int ellipsis = QFontMetrics(font(m_size, QWidget::font())).horizontalAdvance(QStringLiteral("W\u2026"));
    // Room for one wide letter and the ellipsis, but never more than the natural width, so a very
    // short name does not get a minimum above its size hint.
    return QSize(std::min(natural.width(), pad.left() + pad.right() + ellipsis), natural.height());
}

void RegisterBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QSize natural = sizeHint();
    // A widget taller than the tag centres it: at height 40 with a natural height of 24 the box
    // starts at y = 8. Extra width stays empty on the right.
    const QRect box(0, (height() - natural.height()) / 2, std::min(width(), natural.width()), natural.height());
    paint(painter, box, m_name, m_size, QWidget::font());
}

}  // namespace brelvo
