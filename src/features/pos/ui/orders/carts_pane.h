#pragma once

// The day's orders of the current site: the day bar with its printing menu, the filter chips and
// the rows. The list stays on screen through reloads and failed refreshes, with a strip saying
// why it may be old.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/pos/model/orders_filter.h"
#include "features/pos/services/carts_list_providers.h"
#include "features/pos/services/carts_pane_view.h"

#include <QDateTime>
#include <QHash>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class OrderRowsModel;
class PosChip;

class CartsPane : public QWidget {
    Q_OBJECT
public:
    using Shows = CartsPaneShows;

    CartsPane(ProviderContainer& container, std::function<void(const Cart&)> onOrderTap, OrdersFilter filter,
              std::function<void(OrdersFilter)> onFilterTap, QWidget* parent = nullptr);
    ~CartsPane() override;

    void setFilter(OrdersFilter filter);
    OrdersFilter filter() const { return m_filter; }

    // What is on screen, for the page and its tests.
    Shows shows() const { return m_shows; }
    QString dayText() const;
    QString stripText() const;   // empty without a strip
    QString noticeText() const;  // the empty, offline or error notice
    QString chipText(OrdersFilter filter) const;
    const QList<Cart>& dayOrders() const { return m_orders ? *m_orders : m_none; }
    OrderRowsModel& rows() const { return *m_model; }
    QListView* list() const { return m_list; }
    QToolButton* printingButton() const { return m_printing; }
    QPushButton* todayButton() const { return m_today; }

    void stepDay(int days);
    void showToday();
    QCoro::Task<void> printPickList();
    QCoro::Task<void> printDeliveryList();

private:
    void setupDayBar(QVBoxLayout* column);
    void setupFilterChips(QVBoxLayout* column);
    void setupBody(QVBoxLayout* column);
    void followDay();
    void subscribe(const CartListStream& stream);
    void onOrders(const QList<Cart>& orders);
    void onFailure(std::exception_ptr error);
    void redraw();
    void redrawDayBar();
    QCoro::Task<void> pickDay();
    QCoro::Task<void> print(bool pickList);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    std::function<void(const Cart&)> m_onOrderTap;
    std::function<void(OrdersFilter)> m_onFilterTap;
    OrdersFilter m_filter;

    std::optional<OrdersRange> m_range;
    bool m_followed = false;
    ProviderSubscription m_watching;
    std::shared_ptr<void> m_listening;
    std::optional<QList<Cart>> m_orders;
    std::exception_ptr m_failure;
    const QList<Cart> m_none;
    Shows m_shows = Shows::loading;

    QToolButton* m_previous;
    QPushButton* m_day;
    QPushButton* m_today;
    QToolButton* m_next;
    QToolButton* m_printing;
    QHash<OrdersFilter, PosChip*> m_chips;
    QStackedWidget* m_body;
    QWidget* m_spinner;
    QWidget* m_offline;
    QLabel* m_error;
    QWidget* m_rowsPage;
    QWidget* m_offlineStrip;
    QWidget* m_staleStrip;
    QListView* m_list;
    std::unique_ptr<OrderRowsModel> m_model;
    QWidget* m_emptyPage;
    QLabel* m_emptyText;
    QLabel* m_emptyCount;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
