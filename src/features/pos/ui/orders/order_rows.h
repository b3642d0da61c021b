#pragma once

// One row of the orders list as data, its model and the delegate that paints it: the list holds a
// day of orders, so rows are painted as they scroll into view, never built as widgets.

#include "common_widgets/keyed_list_model.h"
#include "features/pos/model/cart.h"
#include "features/pos/ui/orders/order_badge.h"

#include <QStyledItemDelegate>
#include <QTimeZone>

#include <optional>

namespace brelvo {

class CurrencyFormatter;

struct OrderRowLook {
    Cart order{};
    QString title{};    // the customer, or "Online order" / "Walk-in sale"
    QString total{};
    QString when{};     // "9:05 am", then " · " and the items
    std::optional<QString> fulfilment{};
    std::optional<QString> balance{};   // "Owing $12.50" or "Refund $3.00"
    bool refund = false;
    std::optional<OrderBadge> badge{};
    StatusTone avatarTone = StatusTone::pass;
    PosIcon channel = PosIcon::pointOfSale;

    static OrderRowLook of(const Cart& order, const CurrencyFormatter& money, const QTimeZone& zone);
    bool operator==(const OrderRowLook&) const = default;
};

class OrderRowsModel : public KeyedListModel<OrderRowLook> {
public:
    OrderRowsModel() : KeyedListModel([](const OrderRowLook& row) { return row.order.id; }) {}
    QVariant data(const QModelIndex& index, int role) const override;
};

class OrderRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int cardRadius = 12;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The avatar, for rows and widgets alike: the channel icon on a wash of the tone's ink, with a
// globe on the lower right edge for a web order. `box` is the circle's square.
void paintOrderAvatar(QPainter& painter, const QRectF& box, StatusTone tone, PosIcon channel, bool online,
                      const QWidget* context);

}  // namespace brelvo
