#pragma once

// Seating the current cart at a table, joining it to the table's open order, taking it off its
// table, and the note of the table's other open orders. Every change goes through the cart
// service; the table data come from the tables' providers.

#include "base/async/task_scope.h"
#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "features/pos/model/cart.h"
#include "features/pos/services/cart_panel_view.h"
#include "features/tables/model/table_bill.h"

#include <QCoro/QCoroTask>
#include <QToolButton>
#include <QWidget>

class QLabel;

#include <optional>

namespace brelvo {

class CurrencyFormatter;

// The header's table control for the current cart: "Select table" as an icon without a
// table, "Table <name>" with one; either starts table selection.
class CartTableControl : public QToolButton {
    Q_OBJECT
public:
    explicit CartTableControl(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void showCart(const std::optional<Cart>& cart);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    std::optional<QString> m_tableId;
    TaskScope m_tasks;
};

// For the footer, above Send and Pay: how many other open orders the current cart's table has
// and what they owe, "cart-other-orders" (`cartOtherOrdersViewProvider`); a tap opens the
// oldest. Hidden when there are none.
class CartOtherOrdersNote : public QWidget {
    Q_OBJECT
public:
    explicit CartOtherOrdersNote(ProviderContainer& container, QWidget* parent = nullptr);

    QString text() const;
    // The note for `others` at `table`, none when there are no others.
    static std::optional<QString> textFor(const RestaurantTable& table, const QList<Cart>& others,
                                          const CurrencyFormatter& money);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showView(const CartOtherOrdersView& view);
    QCoro::Task<void> openOldest(QString id);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    CartOtherOrdersView m_view;
    QLabel* m_text;
    TaskScope m_tasks;
};

// Table selection for the current cart, from `panel`: the chosen table is set, or, when it has
// an open order the cart may go with, staff are asked whether to open or join it.
QCoro::Task<void> selectCartTable(QWidget* panel, ProviderContainer& container, std::optional<QString> currentTableId);

// "Remove from table" of the panel's actions menu: asks, then takes `cart` off its table.
QCoro::Task<void> removeCartFromTable(QWidget* panel, ProviderContainer& container, Cart cart);

}  // namespace brelvo
