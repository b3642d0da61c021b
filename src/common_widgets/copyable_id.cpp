/*
 * Draws an id by hand as one clickable line and copies it when the left button is released over
 * it. `text()` and `textFont()` feed both `sizeHint()` and `paintEvent()`, so the measured and the
 * drawn widths agree. Press and release set `m_pressed`, which the painting reads for its wash;
 * the release also fills the clipboard and shows a snack bar that a clock timer dismisses.
 */
#include "common_widgets/copyable_id.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/snack_bar.h"
#include "core/theme/text_role.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

namespace brelvo {

namespace {
constexpr int gap = 3;
constexpr qreal kTapRadius = 4;
}

CopyableId::CopyableId(const QString& id, const QString& label, QWidget* parent, Clock& clock)
    : QWidget(parent), m_id(id), m_label(label), m_clock(clock)
{
    setToolTip(QStringLiteral("Copy ") + label);
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(48, 48);   // a thumb's target, however short the id
}

QString CopyableId::text() const
{
    return QLatin1Char('#') + m_id;
}

QFont CopyableId::textFont() const
{
    return brelvo::textFont(TextRole::bodySmall, font());
}

QSize CopyableId::sizeHint() const
{
    const QFont font = textFont();
    const QFontMetrics metrics(font);
    const int icon = font.pixelSize() + 2;
    // With a 12 pixel font and text 50 wide, the icon is 14 and the width 4 + 50 + 3 + 14 + 4 =
    // 75. `paintEvent()` uses the same margins and gap, so they must change together.
    return {4 + metrics.horizontalAdvance(text()) + gap + icon + 4, std::max(metrics.height(), icon) + 4};
}

void CopyableId::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PosTokens& t = PosTokensContext::of(this);
    const QColor colour = t.inkMuted;
    if (m_pressed || underMouse()) {
        // The tap's shape: the whole id, rounded.
        QColor wash = t.ink;
        wash.setAlphaF(m_pressed ? 0.12f : 0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(QRectF(rect()), kTapRadius, kTapRadius);
    }
    painter.setFont(textFont());
    painter.setPen(colour);
    const QFontMetrics metrics(textFont());
    const int textWidth = metrics.horizontalAdvance(text());
    painter.drawText(QRect(4, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    // The copy icon: two overlapping sheets, the icon's size being the text's plus 2.
    const double size = textFont().pixelSize() + 2;
    const QRectF icon(4 + textWidth + gap, (height() - size) / 2, size, size);
    paintPosIcon(painter, PosIcon::copy, icon, colour);
}

void CopyableId::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    update();
}

void CopyableId::enterEvent(QEnterEvent*)
{
    // The wash depends on `underMouse()`, so entering and leaving each need a repaint.
    update();
}

void CopyableId::leaveEvent(QEvent*)
{
    update();
}

void CopyableId::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    update();
    // Releasing outside the widget cancels the copy; `m_pressed` is cleared before this test, so
    // the wash fades either way.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    QGuiApplication::clipboard()->setText(m_id);
    // One snack bar is made at the first copy and reused by later ones.
    if (!m_notice)
        m_notice = new SnackBar(window());
    m_notice->showMessage(m_label + QStringLiteral(" copied"));
    m_noticeTimer = m_clock.singleShot(noticeDuration, [notice = m_notice] { notice->dismiss(); });
}

}  // namespace brelvo
