/*
 * Shows an order's title, badge, fulfilment lines and rejection reason in a tinted box. The
 * constructor builds the fixed frame and hides it; setCart then decides whether the card is shown
 * and fills it. The tone chosen there is kept in m_tone and colours the icon, the texts and the
 * background in paintEvent. The text getters read back from the labels, so they report what was
 * last filled in.
 */
#include "features/pos/ui/orders/order_fulfilment_card.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/status_pill.h"
#include "core/theme/text_role.h"
#include "features/pos/model/fulfilment_text.h"
#include "features/pos/ui/orders/order_badge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace brelvo {

OrderFulfilmentCard::OrderFulfilmentCard(const QTimeZone& zone, QWidget* parent)
    : QWidget(parent),
      m_zone(zone),
      m_icon(new IconView(QIcon(), 16)),
      m_title(new QLabel),
      m_rejected(new QLabel)
{
    setObjectName(QStringLiteral("OrderFulfilmentCard"));
    auto* outer = new QVBoxLayout(this);
    // The 8 px on top keep the card off what is above it. paintEvent leaves the same 8 px
    // unpainted, so the two numbers change together.
    outer->setContentsMargins(0, 8, 0, 0);
    auto* box = new QVBoxLayout;
    box->setContentsMargins(12, 10, 12, 10);
    box->setSpacing(2);
    outer->addLayout(box);
    m_header = new QHBoxLayout;
    m_header->setSpacing(8);
    m_header->addWidget(m_icon);
    m_header->addWidget(m_title, 1);
    box->addLayout(m_header);
    m_details = new QVBoxLayout;
    // Needs the layout made just above, hence the optional, filled here. setCart uses it without a
    // test.
    m_detailLabels.emplace(m_details);
    m_details->setSpacing(2);
    box->addLayout(m_details);
    box->addSpacing(2);
    m_rejected->setObjectName(QStringLiteral("order-reject-reason"));
    m_rejected->setWordWrap(true);
    box->addWidget(m_rejected);
    hide();
}

void OrderFulfilmentCard::setCart(const Cart& cart)
{
    const bool shown = cart.source == OrderSource::online || cart.fulfilment.has_value();
    setVisible(shown);
    if (!shown)
        return;
    const std::optional<OrderBadge> badge = orderBadgeFor(cart);
    m_tone = badge ? badge->tone : StatusTone::neutral;
    const TextTone text = textToneOf(m_tone);
    m_icon->setIcon(posIcon(orderChannelIcon(cart), resolveStatusTone(m_tone, this)->ink));
    m_title->setText(cart.source == OrderSource::online ? QStringLiteral("Online order") : QStringLiteral("Order details"));
    setTextRole(m_title, TextRole::titleMedium, text, QFont::DemiBold);
    // Null on the first call or after an order without a badge, which delete allows. Deleting the
    // pill also takes it out of the header row.
    delete m_badge;
    m_badge = orderBadgePill(cart);
    if (m_badge)
        m_header->addWidget(m_badge);

    const QStringList lines = fulfilmentDetailLines(cart, m_zone);
    // The loop below pairs labels and lines by index, so it needs one label per line in the same
    // order, even for two lines with equal text.
    const QList<QLabel*> labels = m_detailLabels->set(distinctKeys(lines), [](const QString&) {
        auto* label = new QLabel;
        label->setWordWrap(true);
        return label;
    });
    for (qsizetype i = 0; i < lines.size(); ++i) {
        labels[i]->setText(lines[i]);
        setTextRole(labels[i], TextRole::bodyMedium, text);
    }
    // A missing reason and one of blanks alone both hide the line; "  too late " becomes
    // "Rejected: too late".
    const QString reason = cart.rejectReason.value_or(QString()).trimmed();
    m_rejected->setVisible(!reason.isEmpty());
    m_rejected->setText(reason.isEmpty() ? QString() : QStringLiteral("Rejected: ") + reason);
    setTextRole(m_rejected, TextRole::bodySmall, text);
    // Set after the text role, on top of the font the role left.
    QFont italic = m_rejected->font();
    italic.setItalic(true);
    m_rejected->setFont(italic);
    update();
}

QString OrderFulfilmentCard::title() const
{
    return m_title->text();
}

// Follows the layout, so the lines come in the order shown; an item that is not a label is passed
// over.
QStringList OrderFulfilmentCard::detailLines() const
{
    QStringList lines;
    for (int i = 0; i < m_details->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(m_details->itemAt(i)->widget()))
            lines.append(label->text());
    return lines;
}

QString OrderFulfilmentCard::rejectedLine() const
{
    // Asks for visibility relative to the card, so the answer holds even while the card itself is
    // not on screen.
    return m_rejected->isVisibleTo(this) ? m_rejected->text() : QString();
}

void OrderFulfilmentCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(resolveStatusTone(m_tone, this)->fill);
    painter.drawRoundedRect(QRectF(rect().adjusted(0, 8, 0, 0)), 8, 8);
}

}  // namespace brelvo
