#pragma once

// Checks a card payment whose terminal outcome never reached its order, and hands the answer to
// the payment screen controller: paid, not paid, or still undecided.

#include "base/async/task_scope.h"
#include "base/di/provider_container.h"
#include "features/payments/model/payment_api_result.h"
#include "features/pos/model/cart_payment.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace brelvo {

class RetryPaymentDialog : public QDialog {
    Q_OBJECT
public:
    RetryPaymentDialog(ProviderContainer& container, CartPayment pending, QWidget* parent);

    bool isChecked() const { return m_checked; }
    std::optional<PaymentApiResult> answer() const { return m_answer; }
    QString messageText() const;
    QPushButton* actionButton() const { return m_action; }
    QPushButton* markNotPaidButton() const { return m_markNotPaid; }
    void reject() override {}   // only its buttons close it

private:
    QCoro::Task<void> check();
    void showAnswer();
    void onAction();
    QCoro::Task<void> markNotPaid();

    ProviderContainer& m_container;
    CartPayment m_pending;
    std::optional<PaymentApiResult> m_answer;
    bool m_checked = false;
    QStackedWidget* m_icon;
    QLabel* m_message;
    QPushButton* m_action;
    QPushButton* m_markNotPaid;
    TaskScope m_tasks;
};

// Completes when the dialog closes; the controller's work after "PAID" or "DONE" goes on.
QCoro::Task<void> retryPaymentDialog(ProviderContainer& container, QWidget* context, CartPayment pending);

// Settles a checked pending payment. A success of the order being sold here also issues its
// gift vouchers and prints what the register prints when paid.
QCoro::Task<void> settleCheckedPayment(ProviderContainer& container, QPointer<QWidget> screen, PaymentApiResult answer,
                                       CartPayment pending);

}  // namespace brelvo
