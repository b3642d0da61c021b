#pragma once

// The live view of one terminal transaction: the terminal's reports as they arrive, the pending
// moment and the end handed to the payment dialog, and Windcave's on-screen button relayed. A
// pending record that cannot be written stops a payment not yet sent; one the terminal has
// ("SENT") is still followed to its outcome, an approval shown as not recorded.

#include "base/async/task_scope.h"
#include "base/di/provider_container.h"
#include "features/payments/model/payment_api_result.h"
#include "features/payments/services/payment_api.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace brelvo {

class IconView;
class ProgressSpinner;

// Windcave's prompt button (for example "Cancel", or a signature's "Yes"/"No") pressed from the
// till. Shows nothing for another terminal's JSON or one without an enabled, labelled button.
class WindcaveCancelButton : public QWidget {
    Q_OBJECT
public:
    WindcaveCancelButton(ProviderContainer& container, std::shared_ptr<PaymentApi> api, QWidget* parent = nullptr);
    // Redraws for the newest report's JSON and transaction id.
    void setReport(const QString& json, const QString& transactionId);
    QPushButton* button() const { return m_button; }
    bool isSending() const { return m_sending; }

private:
    QCoro::Task<void> press(QString buttonName, QString label);

    ProviderContainer& m_container;
    std::shared_ptr<PaymentApi> m_api;
    QPushButton* m_button;
    QString m_transactionId;
    QString m_buttonName;
    QString m_label;
    bool m_sending = false;
    TaskScope m_tasks;
};

class CardProcessingPanel : public QWidget {
    Q_OBJECT
public:
    using PendingAction = std::function<QCoro::Task<void>(PaymentApiResult)>;
    using CompletionAction = std::function<QCoro::Task<void>(std::optional<PaymentApiResult>)>;

    struct Inputs {
        std::shared_ptr<PaymentApi> api;        // the driver that runs `reports`
        PendingAction onPending;                // once, with the first report carrying JSON
        CompletionAction onComplete;            // once, when the reports end (not after "INVALID")
        std::function<void()> onLeave;          // "Don't wait"
        std::function<void()> onClose;          // the final button
        QString doneLabel;
        std::function<void()> onStart = {};     // once, when first shown
        // A "SENT" report after the pending one whose JSON the record takes in place of the first
        // (the terminal's answer to the start); awaited before the next report is asked for.
        PendingAction onPendingAnswer = {};
    };

    static inline const QString notRecordedPrefix = QStringLiteral("Approved on the terminal but not recorded: ");
    static inline const QString notStoredPrefix = QStringLiteral("The payment could not be started: ");

    CardProcessingPanel(ProviderContainer& container, PaymentReports reports, Inputs inputs, QWidget* parent = nullptr);

    bool isDone() const { return m_done; }
    bool isSuccessShown() const;
    // The terminal took the card, recorded or not yet.
    bool isApproved() const { return m_last && m_last->isSuccess(); }
    QString messageText() const;
    QPushButton* actionButton() const { return m_action; }
    WindcaveCancelButton* windcaveButton() const { return m_windcave; }
    std::optional<PaymentApiResult> lastResult() const { return m_last; }

signals:
    void redrawn();   // after each report and the final state

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> listen(PaymentReports reports);
    QCoro::Task<void> finish();
    void redraw();

    ProviderContainer& m_container;
    std::optional<PaymentReports> m_reports;
    Inputs m_inputs;
    std::optional<PaymentApiResult> m_last;
    std::optional<QString> m_failure;   // shown instead of the terminal's message
    bool m_started = false;
    bool m_done = false;
    bool m_completed = false;
    bool m_pendingReported = false;
    std::optional<QString> m_pendingJson;   // what the pending record holds
    // Why the pending record of a payment the terminal already had could not be written.
    std::optional<QString> m_pendingFailure;

    QStackedWidget* m_status;
    ProgressSpinner* m_spinner;
    IconView* m_tick;
    IconView* m_cross;
    WindcaveCancelButton* m_windcave;
    QLabel* m_message;
    QPushButton* m_action;
    TaskScope m_tasks;
};

}  // namespace brelvo
