/*
 * Draws the connection mark, a dot or an Offline pill, and opens the detail dialog on a left
 * click. Changes arrive through the connectivity watch or, when a look ends by time, through a
 * timer. Both call refresh, which stores the next indicator in m_shown and asks for a repaint only
 * when it looks different. Sizing and painting take the state from m_shown, not from m_view.
 */
#include "common_widgets/connectivity_dot.h"

#include "common_widgets/connectivity_detail_dialog.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/status_icon.h"
#include "base/clock_provider.h"
#include "core/app_tasks.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/sync/sync_now.h"
#include "core/theme/text_role.h"

#include <QMouseEvent>
#include <QPainter>

namespace brelvo {

namespace {
constexpr qreal kDot = 14;
constexpr qreal kRing = 2.5;
constexpr qreal kBadgeOffset = 8;
constexpr int kPillHeight = 24;
constexpr int kTarget = 48;   // the mark stays small; the tap lands on the whole square
}  // namespace

ConnectivityDot::ConnectivityDot(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_consumer(container), m_clock(container.read(clockProvider))
{
    setObjectName(QStringLiteral("connectivity-dot"));
    setCursor(Qt::PointingHandCursor);
    watchConnectivity(m_consumer, m_view, [this] { refresh(); });
}

void ConnectivityDot::refresh()
{
    ConnectivityIndicator next = ConnectivityIndicator::of(m_view.state, m_view.pending, m_clock.now());
    // The running timer belongs to the previous indicator. Cancelling it first leaves at most one
    // waiting, however many changes arrive.
    m_lookTimer.cancel();
    // The checking look ends by time alone, so the mark asks to be drawn again when it does.
    if (next.changesIn)
        m_lookTimer = m_clock.singleShot(*next.changesIn, [this] { refresh(); });
    // Most changes of the queue leave the mark as it is: it is drawn again only when it changed.
    const bool looksTheSame = next.looksLike(m_shown);
    // The comparison has to come before this move, which replaces the old indicator.
    m_shown = std::move(next);
    if (looksTheSame)
        return;
    setToolTip(m_shown.tooltip);
    // The pill and the dot differ in width, so the layout must ask sizeHint again.
    updateGeometry();
    update();
}

QSize ConnectivityDot::sizeHint() const
{
    if (m_shown.look == ConnectivityIndicator::Look::offline) {
        const QFont bold = textFont(TextRole::indicatorLabel, font());
        // Of the 44, paintEvent uses 30 left of the text for icon and gaps and 8 to its right,
        // which leaves 6 spare. A text 50 wide gives 94.
        return {QFontMetrics(bold).horizontalAdvance(QStringLiteral("Offline")) + 44, kTarget};
    }
    return {kTarget, kTarget};
}

void ConnectivityDot::paintEvent(QPaintEvent*)
{
    const PosTokens& t = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_shown.look == ConnectivityIndicator::Look::offline) {
        // Centred in the taller tap area: at height 48 the pill runs from y 12 to 36.
        const QRectF pill(0, (height() - kPillHeight) / 2.0, width(), kPillHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(t.dangerOnBar());
        painter.drawRoundedRect(pill, kPillHeight / 2.0, kPillHeight / 2.0);
        const QColor onDanger = t.bar;
        paintStatusIcon(painter, StatusIcon::cloudOff, QRectF(pill.left() + 8, pill.top() + 4, 16, 16), onDanger);
        painter.setFont(textFont(TextRole::indicatorLabel, font()));
        painter.setPen(onDanger);
        painter.drawText(pill.adjusted(30, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Offline"));
        return;
    }
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QColor warn = t.warnOnBar();
    // The pen is centred on the dot's edge, so with radius 7 and width 2.5 the ring reaches 8.25
    // from the centre. It depends on waiting sends alone, so an online dot can have one too.
    painter.setPen(m_shown.waiting > 0 ? QPen(warn, kRing) : Qt::NoPen);
    painter.setBrush(m_shown.look == ConnectivityIndicator::Look::online ? t.successOnBar() : warn);
    painter.drawEllipse(centre, kDot / 2, kDot / 2);
    if (!m_shown.badge)
        return;
    const QFont bold = textFont(TextRole::indicatorBadge, font());
    painter.setFont(bold);
    const QFontMetricsF metrics(bold);
    const qreal h = metrics.height();
    // Never narrower than it is high, so a short text gets a circle. At height 12, a text 5 wide
    // gives 12 and one 14 wide gives 20.
    const qreal w = std::max(h, metrics.horizontalAdvance(*m_shown.badge) + 6);
    const QRectF badge(centre.x() + kBadgeOffset - w / 2, centre.y() - kBadgeOffset - h / 2, w, h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(warn);
    painter.drawRoundedRect(badge, h / 2, h / 2);
    painter.setPen(t.bar);
    painter.drawText(badge, Qt::AlignCenter, *m_shown.badge);
}

void ConnectivityDot::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    ProviderContainer& container = m_consumer.container();
    // The recheck is handed to the app's tasks and not awaited, so the dialog opens at once and
    // follows the outcome through its own watch.
    container.read(appTasksProvider).start(container.read(connectivityServiceProvider.notifier()).recheck());
    emit detailsRequested();
    auto* details = new ConnectivityDetailDialog(container, syncNowStepsFor(container), window());
    // open returns without waiting and no pointer is kept here, so the dialog has to delete itself
    // on closing.
    details->setAttribute(Qt::WA_DeleteOnClose);
    details->open();
}

}  // namespace brelvo
