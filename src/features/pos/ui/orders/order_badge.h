#pragma once

// How an order presents in a row or a panel: its status badge, its channel's icon and the
// round avatar of both, shared by the orders list and the cart panel.

#include "common_widgets/pos_icon.h"
#include "core/theme/status_tone.h"
#include "features/pos/model/cart.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace brelvo {

struct OrderBadge {
    StatusTone tone;
    QString label;
    PosIcon icon;

    bool operator==(const OrderBadge&) const = default;
};

// Refunds first, then a web order's status, then money owing either way; none when settled.
std::optional<OrderBadge> orderBadgeFor(const Cart& cart);
// Delivery, dine-in or pickup; the till's own sale without a fulfilment.
PosIcon orderChannelIcon(const Cart& cart);

class StatusPill;
// The badge as a pill; none without a badge.
StatusPill* orderBadgePill(const Cart& cart, QWidget* parent = nullptr);

// A round avatar of radius 20: the channel icon in the badge's ink on a wash of it, and a small
// globe on the edge for a web order.
class OrderAvatar : public QWidget {
    Q_OBJECT
public:
    static constexpr int radius = 20;

    explicit OrderAvatar(const Cart& cart, QWidget* parent = nullptr);
    void setCart(const Cart& cart);
    QSize sizeHint() const override { return {2 * radius + 2, 2 * radius + 2}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    StatusTone m_tone = StatusTone::pass;
    PosIcon m_icon = PosIcon::pointOfSale;
    bool m_online = false;
};

}  // namespace brelvo
