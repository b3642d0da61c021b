#pragma once

// The receiving page: the deliveries still being received as cards, the recently received ones
// below, and "Receive delivery", which starts one after its supplier is picked, added or skipped.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/inventory/model/purchase.h"

#include <QFrame>
#include <QTimeZone>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AsyncDataViewBase;
class CurrencyFormatter;
class StockRowList;
struct StockRowLook;

// "Delivery" for a delivery without a supplier name.
QString deliveryTitle(const Purchase& delivery);
// An ISO-8601 stamp in the shop's time zone by the one date format; the stored text when it does
// not parse, or `unreadable` when given.
QString deliveryTime(const QString& stamp, const QTimeZone& zone, const std::optional<QString>& unreadable = std::nullopt);
StockRowLook receivedDeliveryRow(const Purchase& delivery, const CurrencyFormatter& money, const QTimeZone& zone);

// One delivery being received: what it is, "Continue" and its discard menu.
class DeliveryCard : public QFrame {
    Q_OBJECT
public:
    DeliveryCard(const QString& id, std::function<void()> open, std::function<void()> discard);
    void setDelivery(const Purchase& delivery, const CurrencyFormatter& money, const QTimeZone& zone);
    QLabel* title() const { return m_title; }
    QLabel* subtitle() const { return m_subtitle; }
    QPushButton* continueButton() const { return m_continue; }
    QToolButton* menuButton() const { return m_menu; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QPushButton* m_continue = nullptr;
    QToolButton* m_menu = nullptr;
    std::function<void()> m_open;
};

class DeliveriesListBody : public QWidget {
    Q_OBJECT
public:
    DeliveriesListBody(ProviderContainer& container, std::function<void(const QString&)> open,
                       std::function<void(const Purchase&)> discard);
    void setData(const QList<Purchase>& open);

    DeliveryCard* card(const QString& id) const { return m_cards.widget(id); }
    StockRowList* received() const { return m_received; }
    QLabel* empty() const { return m_empty; }

private:
    void redraw();

    ProviderContainer& m_container;
    std::function<void(const QString&)> m_open;
    std::function<void(const Purchase&)> m_discard;
    QList<Purchase> m_openDeliveries;
    QLabel* m_empty = nullptr;
    QVBoxLayout* m_cardColumn = nullptr;
    KeyedWidgets<DeliveryCard> m_cards;
    QWidget* m_receivedHeading = nullptr;
    StockRowList* m_received = nullptr;
    ProviderConsumer m_consumer;
};

class ReceiveScreen : public QWidget {
    Q_OBJECT
public:
    ReceiveScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent = nullptr);

    DeliveriesListBody* body() const;
    QWidget* fab() const { return m_fab; }
    // Pulling the list down.
    void refresh();
    // "Receive delivery".
    void receiveDelivery();
    void open(const QString& id);
    void discard(const Purchase& delivery);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> runReceive();
    QCoro::Task<void> runDiscard(Purchase delivery);

    ProviderContainer& m_container;
    AsyncDataViewBase* m_view = nullptr;
    QWidget* m_fab = nullptr;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

// Asks, then discards the delivery; "Discarding a delivery needs a connection" over `screen` when
// that fails. Whether it went; `alive` is the screen's token.
QCoro::Task<bool> askAndDiscard(QWidget* screen, ProviderContainer& container, Purchase delivery, CancellationToken alive);

// The supplier sheet: the name picked or typed, the empty text for none, or none when dismissed.
QCoro::Task<std::optional<QString>> showReceiveDeliverySheet(QWidget* screen, QStringList names);

}  // namespace brelvo
