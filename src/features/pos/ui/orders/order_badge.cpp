/*
 * Derives from a cart the badge, the channel icon and the avatar that stand for it. Pill and
 * avatar both ask orderBadgeFor, so their tones agree wherever there is a badge. The avatar stores
 * the results in setCart and paints from them alone, so a changed cart shows only after another
 * setCart.
 */
#include "features/pos/ui/orders/order_badge.h"

#include "common_widgets/status_pill.h"
#include "features/pos/ui/orders/order_rows.h"

#include <QPainter>

namespace brelvo {

// The first match wins, so the order of the tests is the rule: a completed online order that was
// fully refunded reads "Refunded", and an accepted one with money still owing reads "Accepted",
// not "Unpaid".
std::optional<OrderBadge> orderBadgeFor(const Cart& cart)
{
    if (cart.isFullyRefunded())
        return OrderBadge{StatusTone::neutral, QStringLiteral("Refunded"), PosIcon::undo};
    if (cart.isPartlyRefunded())
        return OrderBadge{StatusTone::actionRequired, QStringLiteral("Part refunded"), PosIcon::undo};
    if (cart.source == OrderSource::online && cart.status) {
        // Each case returns. Only a sale without an online status, or a value outside these cases,
        // gets as far as the balance.
        switch (*cart.status) {
        case OrderStatus::submitted: return OrderBadge{StatusTone::actionRequired, QStringLiteral("New"), PosIcon::fiberNew};
        case OrderStatus::accepted: return OrderBadge{StatusTone::actionRequired, QStringLiteral("Accepted"), PosIcon::check};
        case OrderStatus::rejected: return OrderBadge{StatusTone::fail, QStringLiteral("Rejected"), PosIcon::cancel};
        case OrderStatus::preparing:
            return OrderBadge{StatusTone::actionRequired, QStringLiteral("Preparing"), PosIcon::hourglass};
        case OrderStatus::ready: return OrderBadge{StatusTone::actionRequired, QStringLiteral("Ready"), PosIcon::shoppingBag};
        case OrderStatus::completed: return OrderBadge{StatusTone::pass, QStringLiteral("Complete"), PosIcon::checkCircle};
        case OrderStatus::cancelled: return OrderBadge{StatusTone::neutral, QStringLiteral("Cancelled"), PosIcon::block};
        }
    }
    // Positive is owed by the customer, negative is owed to them: 12.50 gives "Unpaid", -5 gives
    // "Refund due", 0 no badge.
    const double balance = cart.totalBalance();
    if (balance > 0)
        return OrderBadge{StatusTone::actionRequired, QStringLiteral("Unpaid"), PosIcon::payments};
    if (balance < 0)
        return OrderBadge{StatusTone::actionRequired, QStringLiteral("Refund due"), PosIcon::undo};
    return std::nullopt;
}

PosIcon orderChannelIcon(const Cart& cart)
{
    if (!cart.fulfilment)
        return PosIcon::pointOfSale;
    switch (cart.fulfilment->type) {
    case FulfilmentType::delivery: return PosIcon::localShipping;
    case FulfilmentType::dineIn: return PosIcon::tableRestaurant;
    case FulfilmentType::pickup: return PosIcon::localMall;
    }
    // Reached only by a type outside the cases above.
    return PosIcon::pointOfSale;
}

// May return null, which the caller has to test. Without a parent, the pill belongs to the caller
// until a layout takes it.
StatusPill* orderBadgePill(const Cart& cart, QWidget* parent)
{
    const std::optional<OrderBadge> badge = orderBadgeFor(cart);
    if (!badge)
        return nullptr;
    auto* pill = new StatusPill(badge->tone, badge->label, badge->icon, parent);
    pill->setObjectName(QStringLiteral("order-badge"));
    return pill;
}

OrderAvatar::OrderAvatar(const Cart& cart, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OrderAvatar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCart(cart);
}

void OrderAvatar::setCart(const Cart& cart)
{
    const std::optional<OrderBadge> badge = orderBadgeFor(cart);
    // An order without a badge is settled, so its avatar takes the pass tone; the fulfilment card
    // uses neutral there.
    m_tone = badge ? badge->tone : StatusTone::pass;
    m_icon = orderChannelIcon(cart);
    m_online = cart.source == OrderSource::online;
    update();
}

void OrderAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The circle's box is 2 * 20 = 40 px from the top left corner, within a size hint of 42.
    paintOrderAvatar(painter, QRectF(0, 0, 2 * radius, 2 * radius), m_tone, m_icon, m_online, this);
}

}  // namespace brelvo
