/*
 * Draws a clickable bar with the number of waiting online orders and opens them on a left click.
 * The constructor takes the present count and subscribes to the provider; later lists pass through
 * onList, which decides on the beep and shows or hides the bar. The size hint and the painting
 * both build on text() and boldFont(), so a change of wording or font belongs in those two and
 * reaches both.
 */
#include "features/pos/ui/orders/online_order_banner.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/session/current_site.h"
#include "core/theme/oklch.h"
#include "core/theme/text_role.h"
#include "features/pos/services/pending_online_orders_provider.h"
#include "routing/area_go_from.h"
#include "utils/beep_sound_manager.h"

#include <QMouseEvent>
#include <QPainter>

namespace brelvo {

namespace {
constexpr int kBannerPadX = 16;
constexpr int kBannerPadY = 8;
constexpr int kBannerChevron = 20;
constexpr int kBannerGap = 8;
constexpr int kBannerTarget = 48;   // the whole banner is the tap that opens the review
// Lies above U+FFFF, so it fills two UTF-16 units in a QString; that is why it is converted with
// fromUcs4 and its length is measured, not taken as 1.
constexpr char32_t kRedCircle = 0x1F534;

QString bannerReviewText()
{
    return QStringLiteral("Review");
}
}  // namespace

OnlineOrderBanner::OnlineOrderBanner(ProviderContainer& container, std::function<void()> onReview, QWidget* parent)
    : QWidget(parent), m_container(container), m_onReview(std::move(onReview))
{
    setObjectName(QStringLiteral("OnlineOrderBanner"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Sets the starting count without a sound, so orders already listed when the bar is built stay
    // quiet. With no list yet the start is 0, and a first list of 2 then counts as growth.
    const QList<Cart>* now = container.read(pendingOnlineOrdersProvider).latestValue();
    m_waiting = now ? static_cast<int>(now->size()) : 0;
    m_listening = container.listen(pendingOnlineOrdersProvider, [this](const AsyncValue<QList<Cart>>& value) {
        if (const QList<Cart>* list = value.valueOrNull())
            onList(static_cast<int>(list->size()));
    });
    setVisible(m_waiting > 0);
}

// Only a growing list sounds: an accept or a reject shortens it quietly.
void OnlineOrderBanner::onList(int count)
{
    // Only sizes are compared: 2 to 3 sounds, 3 to 2 does not, and one order leaving as another
    // comes keeps 2 at 2 and is silent.
    const int before = m_waiting;
    m_waiting = count;
    if (count > before) {
        // Two things can be absent, the provider's value and the site inside it; either one means
        // no sound. The setting is read at each growth, so a change to it applies from the next
        // one.
        const std::optional<Site>* site = m_container.read(currentSiteProvider).latestValue();
        if (site && *site && (*site)->settings.newOrderSoundAlert)
            m_container.read(beepSoundProvider).play();
    }
    setVisible(m_waiting > 0);
    // The width hint depends on the text, which changes with the count.
    updateGeometry();
    update();
}

QString OnlineOrderBanner::text() const
{
    return QString::fromUcs4(&kRedCircle, 1) + QStringLiteral(" %1 new online order%2").arg(m_waiting).arg(m_waiting == 1 ? "" : "s");
}

QFont OnlineOrderBanner::boldFont() const
{
    QFont bold = textFont(TextRole::bodyLarge, font());
    bold.setWeight(QFont::Bold);
    return bold;
}

QSize OnlineOrderBanner::sizeHint() const
{
    const QFontMetrics metrics(boldFont());
    // The height is at least 48: a 20 px line needs 2 * 8 + 20 = 36 and still gets 48, and only a
    // line above 32 px makes the bar taller.
    return {2 * kBannerPadX + metrics.horizontalAdvance(text()) + kBannerGap + metrics.horizontalAdvance(bannerReviewText()) + kBannerChevron,
            std::max(kBannerTarget, 2 * kBannerPadY + std::max(metrics.height(), kBannerChevron))};
}

QSize OnlineOrderBanner::minimumSizeHint() const
{
    // A width of 0 lets a narrow layout squeeze the bar; paintEvent then shortens the count with
    // an ellipsis.
    return {0, sizeHint().height()};
}

void OnlineOrderBanner::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    // Of the canvas and the ink, the one that reads better on the bar.
    const QColor ink = contrastRatio(tokens.canvas, tokens.danger) >= contrastRatio(tokens.ink, tokens.danger) ? tokens.canvas
                                                                                                      : tokens.ink;
    QPainter painter(this);
    painter.fillRect(rect(), tokens.danger);
    QFont bold = boldFont();
    const QFontMetrics metrics(bold);
    const QRect inner = rect().adjusted(kBannerPadX, kBannerPadY, -kBannerPadX, -kBannerPadY);
    // Laid out from the right. QRect::right() is the last pixel inside, hence the + 1: in a 400 px
    // bar inner ends at 383 and the chevron covers 364 to 383.
    const QRect chevron(inner.right() - kBannerChevron + 1, inner.center().y() - kBannerChevron / 2, kBannerChevron, kBannerChevron);
    QFont underlined = bold;
    underlined.setUnderline(true);
    const int reviewWidth = QFontMetrics(underlined).horizontalAdvance(bannerReviewText());
    const QRect review(chevron.left() - reviewWidth, inner.top(), reviewWidth, inner.height());
    painter.setPen(ink);
    painter.setFont(bold);
    // Takes what the review word leaves, less the gap; the floor of 0 covers a bar too narrow for
    // both.
    QRect count(inner.left(), inner.top(), std::max(0, review.left() - kBannerGap - inner.left()), inner.height());
    QString shown = text();
    // Without a colour emoji font the red circle is drawn by hand.
    if (!metrics.inFontUcs4(kRedCircle)) {
        const int size = metrics.ascent() * 3 / 4;
        const QRectF dot(count.left(), count.center().y() - size / 2.0, size, size);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ink, 1.5));
        painter.setBrush(QColor(0xE5, 0x39, 0x35));
        painter.drawEllipse(dot);
        painter.restore();
        // Cuts off the whole emoji, both units, and leaves the blank that follows it.
        shown = shown.mid(QString::fromUcs4(&kRedCircle, 1).size());
        count.setLeft(int(dot.right()));   // the text's own blank follows the dot
    }
    painter.drawText(count, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(shown, Qt::ElideRight, count.width()));
    painter.setFont(underlined);
    painter.drawText(review, Qt::AlignCenter, bannerReviewText());
    paintPosIcon(painter, PosIcon::chevronRight, chevron, ink);
}

void OnlineOrderBanner::mousePressEvent(QMouseEvent* event)
{
    event->accept();  // so that the release comes here
}

void OnlineOrderBanner::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the bar does nothing, so a press can be called off by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        handleReview();
}

void OnlineOrderBanner::handleReview()
{
    if (m_onReview) {
        m_onReview();
        return;
    }
    m_container.read(areaGoFromProvider)(this, QStringLiteral("carts"), {},
                                         {{QStringLiteral("filter"), QStringLiteral("new-online")}});
}

}  // namespace brelvo
