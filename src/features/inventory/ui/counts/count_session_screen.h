#pragma once

// One stocktake: counted item by item (typed, ticked, scanned, by the size grid or by voice),
// reviewed against the ledger, finished (one counted movement per difference) or voided, and a
// finished one shown as it was counted.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/inventory/model/count_session.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/stock_summary.h"
#include "features/inventory/services/counts/count_variance_service.h"
#include "features/inventory/services/stock/scan_resolver.h"
#include "features/inventory/ui/widgets/stock_rows.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTimeZone>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class CurrencyFormatter;

// What the counting list is worked out from.
struct CountingInputs {
    std::optional<QString> siteId;
    QList<StockItem> items;                  // all of the account's
    QHash<QString, StockSummary> summaries;  // the site's, by item id
    SizeGroups groups;
    double countEveryDays = 28;
    QDateTime nowUtc;
};

// The items the stocktake's scope covers: without a site all of them, else those tracked and not
// archived at the site, narrowed by the scope's kind.
QList<StockItem> countItemsInScope(const CountSession& stocktake, const CountingInputs& inputs);
// By location at the site (lower case; none or "" after every location), then by name.
void sortInWalkOrder(QList<StockItem>& items, const std::optional<QString>& siteId);
// A size with nothing on hand and no line is counted through its product's size-group row.
bool countCountable(const StockItem& item, const CountSession& stocktake, const CountingInputs& inputs);
// Without search text: the countable scoped items and every other item with a line (adhoc: only
// those with a line), in walk order.
QList<StockItem> countScopeList(const CountSession& stocktake, const CountingInputs& inputs);
// With search text: any item whose name holds it that has a line or is not archived here.
QList<StockItem> countSearchList(const CountSession& stocktake, const CountingInputs& inputs, const QString& search);

struct CountingView {
    QString scopeLabel;
    QString subtitle;  // "Started " + time + " · " + "n of N counted"
    QList<StockRowLook> rows;
    QString emptySentence;  // empty while there are rows
    bool canReview = false;
};
CountingView countingViewOf(const CountSession& stocktake, const CountingInputs& inputs, const QString& search,
                            const QTimeZone& zone);

struct CountThresholds {
    double pct = 20;
    double value = 50;
};
// Largest money difference first.
QList<CountVariance> sortedByValue(QList<CountVariance> variances);
QString countFlagSentence(const CountVariance& variance, const CountThresholds& thresholds, const CurrencyFormatter& money);
// The variance rows ("count-variance-" + id, a flagged one followed by its "count-flag-" + id row
// whose tap counts it again), the total ("count-total") and the items not counted.
QList<StockRowLook> reviewRowsOf(const QList<CountVariance>& variances, const QList<StockItem>& uncounted,
                                 const CountThresholds& thresholds, const CurrencyFormatter& money, bool recounting);
// The items in scope without a line, in walk order; none for an adhoc stocktake.
QList<StockItem> countUncounted(const CountSession& stocktake, const CountingInputs& inputs);
// "Stocktake voided. 3 changes put back." ("1 change put back." for one).
QString countVoidedMessage(int reversed);

class CountSessionScreen : public QWidget {
    Q_OBJECT
public:
    CountSessionScreen(ProviderContainer& container, QString stocktakeId, std::function<QWidget*(QWidget*)> leading = {},
                       QWidget* parent = nullptr);

    const std::optional<CountSession>& stocktake() const { return m_session; }
    bool reviewing() const { return m_reviewing; }
    bool checking() const { return m_checking; }
    bool busy() const { return m_busy; }
    bool recounting() const { return m_recounting; }
    const std::optional<QList<CountVariance>>& variances() const { return m_variances; }

    AppBarFrame* bar() const { return m_bar; }
    QLabel* notFound() const { return m_notFound; }
    QLabel* scopeLabel() const { return m_scope; }
    QLabel* headerLine() const { return m_headerLine; }
    QPushButton* reviewButton() const { return m_review; }
    QLineEdit* searchBox() const { return m_search; }
    StockRowList* rows() const { return m_rows; }
    QLabel* emptySentence() const { return m_empty; }
    StockRowList* reviewRows() const { return m_reviewRows; }
    QPushButton* finishButton() const { return m_finish; }
    QLabel* finishedTitle() const { return m_finishedTitle; }
    QLabel* finishedLine() const { return m_finishedLine; }
    StockRowList* finishedRows() const { return m_finishedRows; }
    QLabel* finishedNote() const { return m_finishedNote; }
    QToolButton* countingMenu() const { return m_countingMenu; }
    QToolButton* finishedMenu() const { return m_finishedMenu; }

    void setSearch(const QString& text);
    void resolveCode(const QString& code);
    void openLineEntry(const StockItem& item, std::optional<StockPack> pack = std::nullopt);
    void confirm(const QString& itemId);
    void removeLine(const QString& itemId);
    void countSizes(const QString& productId);
    void sayCounts();
    void openReview();
    void closeReview();
    void recount(const QString& itemId);
    void postCount();
    void voidCount();
    void discard();

private:
    void setupBar(QVBoxLayout* outer, const std::function<QWidget*(QWidget*)>& leading);
    void setupPages(QVBoxLayout* outer);
    void setupCounting();
    void setupReview();
    void setupFinished();
    void watchStocktake();
    CountingInputs inputs() const;
    CountThresholds thresholds() const;
    std::optional<StockItem> itemById(const QString& id) const;
    void redraw();
    void redrawCounting();
    void redrawReview();
    void redrawFinished();
    // Shown at once, then saved; the answer is taken only while no other edit waits to be saved.
    void change(CountSession next, QSet<QString> removed = {});
    QCoro::Task<void> save(CountSession next, QSet<QString> removed);
    // A save the page counts as waiting until it answers.
    QCoro::Task<CountSession> saveCounted(CountSession next, QSet<QString> removed = {});
    void saveLine(CountLine line, bool clearSearch);
    QCoro::Task<bool> runLineEntry(StockItem item, std::optional<StockPack> pack);
    QCoro::Task<void> runResolve(QString code);
    QCoro::Task<void> runSizes(SizeGroup group);
    QCoro::Task<void> runSay();
    QCoro::Task<void> runReview();
    QCoro::Task<void> runRecount(StockItem item);
    // Finishing and voiding: the question (voiding only), the permission, then the service.
    QCoro::Task<void> runFinishing(bool voiding);
    QCoro::Task<bool> confirmVoid();
    QCoro::Task<void> runDiscard();
    QCoro::Task<bool> allowed();
    void leave();

    ProviderContainer& m_container;
    QString m_id;
    std::optional<CountSession> m_session;
    bool m_reviewing = false;
    bool m_checking = false;
    bool m_busy = false;
    bool m_recounting = false;
    std::optional<QList<CountVariance>> m_variances;
    QString m_query;
    int m_saving = 0;  // edits whose save has not answered yet
    std::optional<QByteArray> m_lastSaved;  // the last save's copy, until the store's re-read shows it

    AppBarFrame* m_bar = nullptr;
    QWidget* m_leading = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_countingMenu = nullptr;
    QToolButton* m_finishedMenu = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_notFound = nullptr;
    QWidget* m_counting = nullptr;
    QLabel* m_scope = nullptr;
    QLabel* m_headerLine = nullptr;
    QPushButton* m_review = nullptr;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_listArea = nullptr;
    QWidget* m_listLoading = nullptr;
    StockRowList* m_rows = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_reviewPage = nullptr;
    StockRowList* m_reviewRows = nullptr;
    QLabel* m_nothingCounted = nullptr;
    QPushButton* m_finish = nullptr;
    QWidget* m_finishedPage = nullptr;
    QLabel* m_finishedTitle = nullptr;
    QLabel* m_finishedLine = nullptr;
    StockRowList* m_finishedRows = nullptr;
    QLabel* m_finishedEmpty = nullptr;
    QLabel* m_finishedNote = nullptr;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
