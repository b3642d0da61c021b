#pragma once

// A customer's whole history, newest first, with filter chips and paging. Tapping an entry opens
// its order in the side panel: the till's own cart panel, line page and audit history, shown
// read-only for that order and never as the till's current sale.

#include "base/async/task_scope.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/pos_icon.h"
#include "features/customers/services/customers/customer_activity.h"
#include "features/pos/model/cart.h"
#include "features/pos/model/cart_item.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace brelvo {

class ActivityRow;
class AppBarFrame;
class MasterDetailPage;
class PosChip;
class SlidingPages;
template <typename Widget>
class KeyedWidgets;

// Which rows the list shows: the first `shown` of the events left by the filter, and whether the
// chips are offered (only when both ledgers have entries).
struct ActivityListLook {
    QList<ActivityEvent> rows;
    int remaining = 0;
    bool chips = false;

    static ActivityListLook of(const QList<ActivityEvent>& events, std::optional<ActivitySource> filter, int shown);
};

// The order chosen for the activity screen's side panel, or `kNoCart` for an entry without one;
// none (no panel) at first and again once no screen watches it.
class ActivitySelectedCart : public Notifier<std::optional<QString>> {
public:
    static inline const QString kNoCart = QStringLiteral("NO_CART");
    void select(std::optional<QString> orderId) { setState(std::move(orderId)); }

protected:
    std::optional<QString> build(Ref&) override { return std::nullopt; }
};
inline const NotifierProvider<ActivitySelectedCart> activitySelectedCartProvider{AutoDispose};

// The order an entry belongs to: a stamp entry's order, an account entry's unless it is an
// override; none when there is none.
std::optional<QString> activityOrderId(const ActivityEvent& event);

class CustomerActivityScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageRows = 40;
    // The side panel's pages, in the pager's order.
    enum class SidePanelRoute { cart, item, history };
    // What the side panel holds.
    enum class PanelShows { none, noOrder, loading, failed, notFound, order };

    CustomerActivityScreen(ProviderContainer& container, QString customerId,
                           std::function<QWidget*(QWidget*)> leading = {}, QWidget* parent = nullptr);
    ~CustomerActivityScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    MasterDetailPage* page() const { return m_page; }
    // "loading", "error", "empty" or "list".
    QString shownBody() const;
    QList<ActivityRow*> rows() const;
    QList<PosChip*> chips() const { return m_chips; }
    QPushButton* loadMoreButton() const { return m_more; }
    PanelShows panelShows() const { return m_panelShows; }
    SidePanelRoute sidePanelRoute() const { return m_route; }
    // The panel's content while an order is shown: its pager, and the page of each route.
    SlidingPages* pager() const { return m_pager; }
    QPushButton* retryButton() const { return m_retry; }
    const std::optional<Cart>& shownOrder() const { return m_order; }

    void setFilter(std::optional<ActivitySource> filter);
    void loadMore();
    // What a tap on the event's row does.
    void handleTapped(const ActivityEvent& event);
    void changeSidePanel(SidePanelRoute route);

private:
    void setupStates();
    void setupChips();
    void setupList();
    void showList();
    void selectionChanged(const std::optional<QString>& selected);
    QCoro::Task<void> openOrder(QString orderId);
    void showPanel();
    QWidget* messagePanel(PosIcon icon, const QString& heading, const QString& text, const QString& name);
    void openLine(const CartItem& line);
    void openHistory(const QString& orderId);

    ProviderContainer& m_container;
    QString m_customerId;
    int m_shown = kPageRows;
    std::optional<ActivitySource> m_filter;
    int m_selection = 0;   // a later tap wins over a read still running for an earlier one
    std::optional<Cart> m_order;
    std::exception_ptr m_orderFailure;
    PanelShows m_panelShows = PanelShows::none;
    std::optional<CartItem> m_line;
    std::optional<QString> m_historyOrderId;
    SidePanelRoute m_route = SidePanelRoute::cart;

    AppBarFrame* m_bar;
    QStackedWidget* m_bodies;
    QWidget* m_spinner;
    QLabel* m_message;
    QWidget* m_listPage;
    QWidget* m_chipRow;
    QList<PosChip*> m_chips;
    QVBoxLayout* m_rowsColumn;
    std::unique_ptr<KeyedWidgets<ActivityRow>> m_rows;
    QPushButton* m_more;
    MasterDetailPage* m_page;
    SlidingPages* m_pager = nullptr;
    QPushButton* m_retry = nullptr;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
