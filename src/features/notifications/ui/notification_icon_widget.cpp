/*
 * Draws a bell button with a count badge and runs the given callback on a click. Each value from
 * the pending count provider goes through setCount, which stores it, sets the tooltip and asks for
 * a repaint; paintEvent then derives the badge's colour, text and width from the stored count. An
 * unknown count and a zero look alike on the bell and differ only in the tooltip.
 */
#include "features/notifications/ui/notification_icon_widget.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"
#include "features/notifications/services/audit_events_provider.h"
#include "utils/string_extensions.h"

#include <QPainter>

namespace brelvo {

namespace {

constexpr int kBellBadgeHeight = 16;
constexpr char16_t kBellGlyph = 0xe7f4;   // the icon font's "notifications"

}  // namespace

NotificationIconWidget::NotificationIconWidget(ProviderContainer& container, std::function<void()> onOpen,
                                               QWidget* parent)
    : QToolButton(parent), m_consumer(container)
{
    setObjectName(QStringLiteral("NotificationIconWidget"));
    setAutoRaise(true);
    setMinimumSize(48, 48);
    setAccessibleName(QStringLiteral("Audit viewer"));
    connect(this, &QToolButton::clicked, this, [onOpen = std::move(onOpen)] {
        if (onOpen)
            onOpen();
    });
    m_consumer.watch(pendingSyncCountProvider, [this](const AsyncValue<int>& value) {
        // The error is checked first, so a value still held beside it is not shown as current.
        const int* count = value.hasError() ? nullptr : value.valueOrNull();
        setCount(count ? std::optional(*count) : std::nullopt);
    });
}

void NotificationIconWidget::setCount(std::optional<int> count)
{
    m_count = count;
    if (!count)
        setToolTip(QString());
    else if (*count == 0)
        setToolTip(QStringLiteral("Audit viewer"));
    else
        setToolTip(countOf(*count, QStringLiteral("event")) + QStringLiteral(" pending sync"));
    updateGeometry();
    update();
}

NotificationIconWidget::Badge NotificationIconWidget::badge() const
{
    // Unknown, zero and negative counts give no badge. A count of 10 is still a warning; 11 is the
    // first danger.
    if (!m_count || *m_count <= 0)
        return Badge::none;
    return *m_count > kDangerAbove ? Badge::danger : Badge::warning;
}

QString NotificationIconWidget::badgeText() const
{
    return m_count ? QString::number(*m_count) : QString();
}

QSize NotificationIconWidget::sizeHint() const
{
    return {48, 48};
}

void NotificationIconWidget::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so the bell and badge lie over the button's own background.
    QToolButton::paintEvent(event);
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(tokens.barInk);
    painter.setFont(iconFont(24));
    painter.drawText(QRectF(12, 12, 24, 24), Qt::AlignCenter, QString(QChar(kBellGlyph)));
    if (badge() == Badge::none)
        return;
    // Not scaled with the system text size: the badge is fixed.
    const QFont small = textFont(TextRole::menuBadge, font());
    const int textWidth = QFontMetrics(small).horizontalAdvance(badgeText());
    const qreal width = std::max<qreal>(kBellBadgeHeight, textWidth + 8);
    // The badge starts at x 26 until it grows too wide, then moves left to keep 2 pixels free on
    // the right. On a 48 pixel button, a text 16 wide gives a width of 24 and x = min(22, 26) =
    // 22.
    const QRectF box(std::min<qreal>(this->width() - width - 2, 26), 4, width, kBellBadgeHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badge() == Badge::danger ? tokens.dangerOnBar() : tokens.warnOnBar());
    painter.drawRoundedRect(box, kBellBadgeHeight / 2.0, kBellBadgeHeight / 2.0);
    painter.setFont(small);
    painter.setPen(tokens.bar);
    painter.drawText(box, Qt::AlignCenter, badgeText());
}

}  // namespace brelvo
