#pragma once

// The stocktakes of the site: the unfinished ones as cards, the recent ones as rows, and the
// start sheet that chooses what a new stocktake covers.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/inventory/model/count_session.h"

#include <QList>
#include <QTimeZone>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class PickOrAddField;
class StockRowList;
struct StockRowLook;
template <typename T>
class AsyncDataView;
template <typename W>
class KeyedWidgets;

// "Whole site", "Location: " + value, "Category: " + value, "Negatives", "Not counted lately",
// "Ad hoc".
QString countScopeLabel(const CountScope& scope);
// The stocktake's name when it has one, else its scope's label.
QString countTitle(const CountSession& stocktake);
// `startedAt` in `zone` (the clock's) as "dd MMM y, HH:mm"; the stored text when it does not read.
QString countStartedText(const QString& startedAt, const QTimeZone& zone);
bool countFinished(const CountSession& stocktake);
// The recent row of a stocktake, keyed "count-recent-" + id, its status as the last figure.
StockRowLook countRecentRow(const CountSession& stocktake, const QTimeZone& zone);

struct StartCountResult {
    CountScope scope;
    std::optional<QString> name;
};

// The start sheet's body: six scope chips, the value field for a location or category, the name.
class StartCountSheet : public QWidget {
    Q_OBJECT
public:
    StartCountSheet(ProviderContainer& container, std::optional<CountScopeKind> initial,
                    std::function<void(StartCountResult)> done, QWidget* parent = nullptr);

    CountScopeKind kind() const { return m_kind; }
    void choose(CountScopeKind kind);
    void setValue(std::optional<QString> value);
    QString value() const { return m_value; }
    QLineEdit* nameBox() const { return m_name; }
    PickOrAddField* valueField() const { return m_valueField; }
    QStringList suggestions() const;
    void submit();

private:
    void rebuildValue();

    ProviderContainer& m_container;
    CountScopeKind m_kind;
    QString m_value;
    std::function<void(StartCountResult)> m_done;
    QList<QAbstractButton*> m_chips;
    QVBoxLayout* m_valueSlot = nullptr;
    PickOrAddField* m_valueField = nullptr;
    QLineEdit* m_name = nullptr;
    ProviderConsumer m_consumer;
};

// Opens the start sheet over `context`'s window; none when it is dismissed.
QCoro::Task<std::optional<StartCountResult>> showStartCountSheet(ProviderContainer& container, QWidget* context,
                                                                 std::optional<CountScopeKind> initial);

// The unfinished stocktakes as cards with "Continue" and the discard menu.
class CountsListBody : public QWidget {
    Q_OBJECT
public:
    CountsListBody(QTimeZone zone, std::function<void(const QString&)> open,
                   std::function<void(const CountSession&)> discard, QWidget* parent = nullptr);
    ~CountsListBody() override;

    void setData(const QList<CountSession>& open);
    void setRecent(const QList<CountSession>& recent);
    StockRowList* recent() const { return m_recent; }
    QLabel* emptyNote() const { return m_empty; }
    QWidget* card(const QString& id) const;

private:
    void redraw();
    QWidget* makeCard(const QString& id);

    QTimeZone m_zone;
    std::function<void(const QString&)> m_open;
    std::function<void(const CountSession&)> m_discard;
    QList<CountSession> m_openList;
    QList<CountSession> m_recentList;
    QVBoxLayout* m_cardsColumn = nullptr;
    std::unique_ptr<KeyedWidgets<QWidget>> m_cards;
    QLabel* m_empty = nullptr;
    QLabel* m_recentHeading = nullptr;
    StockRowList* m_recent = nullptr;
};

class CountsScreen : public QWidget {
    Q_OBJECT
public:
    CountsScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                 std::optional<CountScopeKind> initial, QWidget* parent = nullptr);

    CountsListBody* body() const;
    QLabel* failure() const { return m_failure; }
    void startCount(std::optional<CountScopeKind> initial = std::nullopt);
    void discard(const CountSession& stocktake);
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> runStart(std::optional<CountScopeKind> initial);
    QCoro::Task<void> runDiscard(CountSession stocktake);
    void open(const QString& id);

    ProviderContainer& m_container;
    AsyncDataView<QList<CountSession>>* m_view = nullptr;
    QList<CountSession> m_recent;
    QLabel* m_failure = nullptr;
    QWidget* m_fab = nullptr;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;
};

}  // namespace brelvo
