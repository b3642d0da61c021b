#pragma once

// The selling screen of a shop with tables: the floor plan with what each table owes or that a
// new online order waits there; a tap opens the table's panel, from which staff start, join or
// pay its orders.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/pos/model/cart.h"
#include "features/tables/model/layout.h"
#include "features/tables/services/layouts_list_provider.h"
#include "features/tables/ui/layout_plan_view.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QAction;
class QLabel;
class QPushButton;
class QToolButton;

namespace brelvo {

class AppBarFrame;
class AsyncDataViewBase;
class Clock;
class PosChip;
class TablesFloor;

class TablesViewScreen : public QWidget {
    Q_OBJECT
public:
    // `leading` gives the app bar's menu button for this screen; none leaves it out.
    explicit TablesViewScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                              QWidget* parent = nullptr);
    ~TablesViewScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    QPushButton* sellButton() const { return m_sell; }
    // The register's menu; none on a device whose site has no register.
    QToolButton* registerMenu() const;
    // Its one entry, "<register> opens on Tables".
    QAction* opensOnTablesEntry() const { return m_opensOnTables; }
    AsyncDataViewBase* plans() const { return m_plans; }
    // What the plan list shows; none until it has a value.
    TablesFloor* floor() const;

    // Opens the table's panel, as a tap on it does.
    void openTable(const RestaurantTable& table);
    // Pays the order as the panel's Pay does: the order made the till's current cart and read
    // afresh, then its payment started for what it owes then.
    QCoro::Task<void> pay(Cart cart);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void sell();
    void showRegister();
    void switchOpensOnTables();
    void showOrders();
    void reopenAfterFrame();
    void reopenTable();

    ProviderContainer& m_container;
    AppBarFrame* m_bar;
    QPushButton* m_sell;
    QToolButton* m_registerMenu;
    QAction* m_registerAction;
    QAction* m_opensOnTables;
    AsyncDataViewBase* m_plans;
    bool m_landed = false;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

// The plans with tables, one shown at a time with its chips, and the legend under it.
class TablesFloor : public QWidget {
    Q_OBJECT
public:
    TablesFloor(Clock& clock, std::function<void(const RestaurantTable&)> onTableTap, QWidget* parent = nullptr);

    void setData(const LayoutsSnapshot& snapshot);
    // What each table shows, and whether today's orders are known yet.
    void setBadges(QHash<QString, PlanBadge> badges);
    void setLegend(bool checking, int tablesInUse);

    // Shows the plan at `index` among the plans with tables; the first when there is none there.
    void showPlan(qsizetype index);
    qsizetype shownPlan() const { return m_shown; }
    const QList<Layout>& plansWithTables() const { return m_plans; }
    // The plan's chip, none with fewer than two plans.
    PosChip* planChip(qsizetype index) const;
    // None while no plan has tables.
    LayoutPlanView* planView() const { return m_view; }
    QLabel* legendCount() const { return m_count; }

private:
    void showShown();

    Clock& m_clock;
    std::function<void(const RestaurantTable&)> m_onTableTap;
    QList<Layout> m_plans;
    qsizetype m_shown = 0;
    QHash<QString, PlanBadge> m_badges;
    QWidget* m_chips = nullptr;
    QList<PosChip*> m_chipButtons;
    QWidget* m_empty;
    LayoutPlanView* m_view = nullptr;
    QWidget* m_legend;
    QWidget* m_checking;
    QLabel* m_count;
};

}  // namespace brelvo
