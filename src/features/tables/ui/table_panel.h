#pragma once

// What goes on at one table, opened from the tables view: its open orders, online orders
// waiting to be accepted and orders paid online, with the moves of table service: a new order
// here, adding to the table's tab, opening one of its orders and paying the oldest.

#include "base/async/cancellation_token.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/pos/model/cart.h"
#include "features/tables/model/table_bill.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class ProviderContainer;

// One order on the panel: its time, its lines, a title at the right and, when it has a tone, a
// border of that tone twice as wide as a card's own.
class TableOrderCard : public QWidget {
    Q_OBJECT
public:
    enum class Kind { waiting, open, paidOnline };

    // `narrow`: the time sits above the lines instead of beside them.
    TableOrderCard(Kind kind, const Cart& cart, const QString& title, const QString& time, bool narrow,
                   std::function<void()> onTap, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    const QString& cartId() const { return m_cartId; }
    QString title() const;
    QStringList lines() const;   // as shown, before any cut
    QString note() const;
    bool tappable() const { return bool(m_onTap); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void cutLines();

    Kind m_kind;
    QString m_cartId;
    std::function<void()> m_onTap;
    QStringList m_lineTexts;
    QList<QLabel*> m_lines;
    QLabel* m_title;
    QLabel* m_note = nullptr;
    QWidget* m_text;
};

class TablePanel : public QDialog {
    Q_OBJECT
public:
    // What the panel was closed for; the caller makes the move once it has closed.
    enum class Move { none, newOrder, openOrder, acceptOnline, pay };
    struct Choice {
        Move move = Move::none;
        std::optional<Cart> cart{};   // the order opened or paid
    };

    TablePanel(ProviderContainer& container, RestaurantTable table, QWidget* parent);

    const Choice& choice() const { return m_choice; }
    const RestaurantTable& table() const { return m_table; }

    QToolButton* closeButton() const { return m_close; }
    // "New order here" or "Add to order".
    QPushButton* orderButton() const { return m_order; }
    // None while the table has no open order.
    QPushButton* payButton() const { return m_pay; }
    QList<TableOrderCard*> cards() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Shown {
        bool checking = true;
        std::optional<TableStatus> status{};
        QList<Cart> waiting{};
        TableBill bill{};
        bool narrow = false;
        bool operator==(const Shown&) const = default;
    };

    // One order card as drawn; a card is built again only when this changes.
    struct CardLook {
        TableOrderCard::Kind kind = TableOrderCard::Kind::open;
        Cart cart;
        QString title;
        QString time;
        bool narrow = false;
        bool operator==(const CardLook&) const = default;
    };

    void setupHeader(QVBoxLayout* column);
    void setupBody(QVBoxLayout* column);
    void refresh();
    void present(const Shown& shown);
    TableOrderCard* card(const CardLook& look);
    void choose(Move move, std::optional<Cart> cart = std::nullopt);
    void fitToWindow();

    ProviderContainer& m_container;
    RestaurantTable m_table;
    std::optional<Shown> m_shown;
    Choice m_choice;
    QFrame* m_card;
    QLabel* m_line;
    QLabel* m_owes;
    QToolButton* m_close;
    QWidget* m_spinner;
    QLabel* m_free;
    std::optional<KeyedLooks<TableOrderCard, CardLook>> m_cards;
    QBoxLayout* m_buttons;
    QPushButton* m_order = nullptr;
    QPushButton* m_pay = nullptr;
    ProviderConsumer m_consumer;
};

// Opens the panel of `table` over `context`'s window and, once it has closed, makes the move it
// was closed for: a new order seated here, an order opened at the till, the orders screen for an
// online order, or `onPay` with the oldest open order. Completes when the move has been made;
// what the cart service throws passes on. Nothing moves once `cancel` (the screen's) is cancelled.
QCoro::Task<void> showTablePanel(QWidget* context, ProviderContainer& container, RestaurantTable table,
                                 std::function<QCoro::Task<void>(Cart)> onPay, CancellationToken cancel = {});

}  // namespace brelvo
