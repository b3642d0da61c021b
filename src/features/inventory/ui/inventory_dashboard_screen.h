#pragma once

// The inventory's home: what needs doing about stock today (the work list), the getting-started
// steps of a shop new to it, the doors to the other stock screens and what the stock is worth.
// It computes nothing about stock itself; it hands what it has loaded to `WorkListService`.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/shell_links.h"
#include "features/inventory/services/stock/work_list_service.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <any>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class CurrencyFormatter;
class StockMoney;
class StockRowList;
struct StockRowLook;

// "A, B, C", or the first three and " and 2 more".
QString workNamesText(const QStringList& names);
// The title of the not-counted row: "3 not counted in 28 days, 2 never".
QString notCountedTitle(const WorkItem& item, double countEveryDays);
StockRowLook workRowLook(const WorkItem& item, const SiteSettings& settings);
// "12 tracked · worth $1,234.50 excl. GST".
QString inventoryFooting(const QList<StockItem>& items, const QList<StockSummary>& summaries, const QString& siteId,
                         const StockMoney& money, const CurrencyFormatter& currency);
// The window of ledger movements the oldest receipts are read from: twice the longest shelf life
// and two days, back from now; none when no item has a shelf life.
std::optional<std::pair<QDateTime, QDateTime>> oldestReceiptsWindow(const QList<StockItem>& items, const QDateTime& nowUtc);

class InventoryDashboardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int shownRows = 6;

    InventoryDashboardScreen(ProviderContainer& container, ShellLinks links, QWidget* parent = nullptr);

    StockRowList* workRows() const { return m_workRows; }
    QPushButton* showAllButton() const { return m_showAll; }
    QLabel* nothingToDo() const { return m_nothingToDo; }
    QWidget* whyCard() const { return m_why; }
    QWidget* startCard() const { return m_start; }
    QWidget* notReadYet() const { return m_notReadYet; }
    QLabel* notReadYetText() const { return m_notReadText; }
    QLabel* footing() const { return m_footing; }
    QPushButton* door(const QString& routeName) const;
    QToolButton* refreshButton() const { return m_refresh; }
    bool refreshing() const { return m_refreshing; }
    const QHash<QString, QDateTime>& oldestReceipts() const { return m_oldest; }
    const WorkList& workList() const { return m_workList; }

    // The app bar's button: reads the summaries and items again; a second press while one runs
    // does nothing.
    void refresh();

private:
    void setupBar(QVBoxLayout* outer);
    void setupBody(QVBoxLayout* outer);
    void setupStart(QVBoxLayout* column);
    void setupWork(QVBoxLayout* column);
    void setupNotReadYet(QVBoxLayout* column);
    void watchStock();
    void redraw();
    void redrawWork();
    void openWork(const WorkItem& item);
    void openRoute(const QString& name, const QMap<QString, QString>& path = {}, std::any extra = {});
    QCoro::Task<void> loadOldestReceipts(QList<StockItem> items, QList<StockSummary> summaries, QString siteId);
    QCoro::Task<void> runRefresh();
    QWidget* buildWhyCard();
    QWidget* buildDoors();

    ProviderContainer& m_container;
    ShellLinks m_links;
    bool m_refreshing = false;
    bool m_showingAll = false;
    QHash<QString, QDateTime> m_oldest;
    bool m_oldestRequested = false;
    WorkList m_workList;

    QToolButton* m_refresh = nullptr;
    QWidget* m_refreshSpinner = nullptr;
    QWidget* m_why = nullptr;
    QWidget* m_start = nullptr;
    QVBoxLayout* m_startRows = nullptr;
    std::unique_ptr<KeyedWidgets<QPushButton>> m_startSteps;
    QWidget* m_work = nullptr;
    QLabel* m_nothingToDo = nullptr;
    StockRowList* m_workRows = nullptr;
    QPushButton* m_showAll = nullptr;
    QWidget* m_notReadYet = nullptr;
    QLabel* m_notReadText = nullptr;
    QWidget* m_notReadSpinner = nullptr;
    QHash<QString, QPushButton*> m_doors;
    QLabel* m_footing = nullptr;
    QList<WorkItem> m_shownItems;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
