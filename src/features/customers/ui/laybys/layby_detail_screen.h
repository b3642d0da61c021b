#pragma once

// One layby: its status, reference, customer and day, how much is paid, its lines and its
// payments, brought in line with its order's payments when the page opens; on an active one the
// back office takes a payment (the order opens on the till) or cancels it.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/customers/model/layby.h"

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class ProgressSpinner;

// A ledger entry's local day and time: 5/3/2025 9:07; a text that does not read as it is.
QString laybyDayTime(const QString& stored, const Clock& clock);
// paid / total × 100 rounded, "% Paid"; 0 without a total, not capped.
QString laybyPaidPercent(const Layby& layby);
// The sentence a failed cancellation is explained with.
QString laybyCancelFailureMessage(const std::exception_ptr& error);

class LaybyDetailScreen : public QWidget {
    Q_OBJECT
public:
    using GoTo = std::function<void(const QString& name, const QMap<QString, QString>& path)>;

    LaybyDetailScreen(ProviderContainer& container, QString laybyId, GoTo goTo = {}, QWidget* parent = nullptr);
    ~LaybyDetailScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    // "loading", "error", "missing" or "layby".
    QString shownBody() const;
    QWidget* body() const { return m_body; }
    QWidget* actionBar() const { return m_actions; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* takePaymentButton() const { return m_takePayment; }
    QToolButton* refreshButton() const { return m_refresh; }
    bool syncing() const { return m_syncing; }

    QCoro::Task<void> syncLayby();
    QCoro::Task<void> showPaymentDialog();
    QCoro::Task<void> showCancelConfirmation();

private:
    struct Record;
    void setupBar(QVBoxLayout* column);
    void setupStates(QVBoxLayout* column);
    void setupRecord(QVBoxLayout* lines);
    void setupActions(QVBoxLayout* column);
    void invalidateLayby();
    void showLayby();
    void showRecord(const Layby& layby);
    void setupHistory(QVBoxLayout* lines);
    void showHistory();
    QFrame* historyEntry(const LaybyTransaction& entry) const;

    ProviderContainer& m_container;
    QString m_laybyId;
    GoTo m_goTo;
    std::optional<Layby> m_layby;
    bool m_syncing = false;
    bool m_cancelling = false;
    AppBarFrame* m_bar;
    QWidget* m_syncRing;
    QToolButton* m_refresh;
    QWidget* m_stateBox;
    QLabel* m_message;
    QWidget* m_missing;
    QWidget* m_body;
    std::unique_ptr<Record> m_record;
    QLabel* m_historyState = nullptr;
    QWidget* m_historySpinner = nullptr;
    std::unique_ptr<KeyedLooks<QFrame, LaybyTransaction>> m_history;
    QWidget* m_actions;
    QPushButton* m_cancel;
    QPushButton* m_takePayment;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

// The confirmation before the order opens on the till: yes to go on.
QCoro::Task<bool> showTakeLaybyPaymentDialog(QWidget* context, const QString& customerName, const QString& remaining);

}  // namespace brelvo
