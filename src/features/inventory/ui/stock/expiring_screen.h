#pragma once

// The batches past their best-before or reaching it within a window, for the current site. What
// is left of each is estimated from on hand, the soonest-dated taken as sold first.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/inventory/model/batches_on_shelf.h"

#include <QDate>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace brelvo {

class StockRowList;
struct StockRowLook;

enum class ExpiringWindow { d7, d30, d90, pick };

// The last day that counts: 7 or 30 days on, three calendar months on, or the picked day (30
// days on while none is picked).
QDate expiringUntil(ExpiringWindow window, QDate today, std::optional<QDate> picked);
// The words under a batch's date: "1 day ago", "Today", "Tomorrow", "5 days", "Past best before".
QString expiringDueLabel(int days);
// The batch rows with the "Past best before" and "Coming up" headings, each at most once.
QList<StockRowLook> expiringRows(const QList<ExpiringBatch>& batches, const QString& siteId, QDate today);

class ExpiringScreen : public QWidget {
    Q_OBJECT
public:
    ExpiringScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent = nullptr);

    ExpiringWindow window() const { return m_window; }
    std::optional<QDate> picked() const { return m_picked; }
    StockRowList* list() const { return m_list; }
    QLabel* emptyNote() const { return m_empty; }
    QAbstractButton* chip(ExpiringWindow window) const;

    void setWindow(ExpiringWindow window);
    // Asks for a day; a chosen day becomes the window.
    void pickDate();

private:
    void setupWindows(QVBoxLayout* outer);
    void setupStates(QVBoxLayout* outer);
    void watchStock();
    QDate today() const;
    void redraw();
    QCoro::Task<void> runPickDate();

    ProviderContainer& m_container;
    ExpiringWindow m_window = ExpiringWindow::d30;
    std::optional<QDate> m_picked;
    QList<QAbstractButton*> m_chips;
    QStackedWidget* m_states = nullptr;
    QWidget* m_notReadYet = nullptr;
    QLabel* m_notReadText = nullptr;
    QWidget* m_spinner = nullptr;
    StockRowList* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_nothing = nullptr;
    QList<ExpiringBatch> m_batches;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
