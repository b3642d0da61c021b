#pragma once

// Takes one tender of the current cart to its end: cash, customer account, a card entered by
// hand, or the register's terminal with its live panel.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "base/di/provider_container.h"
#include "common_widgets/primary_button.h"
#include "features/customers/model/customer.h"
#include "features/payments/model/payment_api_config.h"
#include "features/payments/services/finalise_payment_view.h"
#include "features/payments/services/payment_api.h"
#include "features/payments/ui/card_processing_panel.h"
#include "features/payments/ui/paid_sale_aftercare.h"
#include "features/pos/model/cart_enums.h"
#include "features/pos/model/cart_payment.h"
#include "features/pos/model/payment_info.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

struct FinaliseRequest {
    PaymentInfo info;
    PaymentType tender = PaymentType::cash;
    std::optional<QStringList> paidItemIds;
    bool startWithManual = false;
};

class FinalisePaymentDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString confirmButtonName = QStringLiteral("payment-confirm-button");

    // `reports`: the terminal transaction started as the dialog opens, if any.
    FinalisePaymentDialog(ProviderContainer& container, FinaliseRequest request, std::optional<PaymentApiConfig> config,
                          std::shared_ptr<PaymentApi> api, std::optional<PaymentReports> reports, QWidget* parent);

    std::optional<CartPayment> recorded() const { return m_recorded; }
    QString errorText() const { return m_error.value_or(QString()); }
    CardProcessingPanel* cardPanel() const { return m_panel; }
    QPushButton* cancelButton() const { return m_cancel; }
    QCheckBox* keepOpenBox() const { return m_keepOpen; }
    QToolButton* printMenuButton() const { return m_printMenu; }
    void reject() override {}   // only its own buttons close it

private:
    void setupStatus(QVBoxLayout* column);
    void setupFooter(QVBoxLayout* column);
    void startShowing(std::optional<PaymentReports> reports);
    FinalisePane paneNow() const;
    void rebuildPane();
    void redrawState();
    QWidget* confirmButton(std::function<void()> action);
    QWidget* manualCardPane();
    QWidget* terminalPane();
    QWidget* accountPane();
    struct AccountPaneShows {
        std::optional<Customer> account;
        bool sellsCredit = false;
        bool operator==(const AccountPaneShows&) const = default;
    };
    AccountPaneShows accountPaneShows() const;
    void startTerminal(PaymentReports reports, bool automatic);
    void onPayWith();
    void closeWith(std::optional<CartPayment> payment);

    QCoro::Task<void> handleManualCashOrCard();
    QCoro::Task<void> handleAccountPayment();
    QCoro::Task<void> submit(bool account);
    QCoro::Task<void> handleAutoCardPending(PaymentApiResult result);
    QCoro::Task<void> handleAutoCardComplete(std::optional<PaymentApiResult> result);
    QCoro::Task<void> onCancelCardProcessing();
    QCoro::Task<bool> validateAccountRequired();

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    FinaliseRequest m_request;
    std::optional<PaymentApiConfig> m_config;
    std::shared_ptr<PaymentApi> m_api;
    std::optional<PaymentReports> m_reports;
    WhenPaidPrints m_prints;
    bool m_manualCard;
    bool m_terminalRunning = false;
    bool m_startedAutomatically = false;
    bool m_busy = false;
    bool m_recordCardFee = false;
    std::optional<Customer> m_chosenCustomer;
    std::optional<QString> m_error;
    QString m_cardFeeText;
    std::optional<CartPayment> m_recorded;
    FinalisePane m_shownPane = FinalisePane::none;
    AccountPaneShows m_accountPaneShows;   // what the account pane was made for

    QWidget* m_practice = nullptr;   // the practice terminal's warning, on its card payments
    QLabel* m_header;
    QLabel* m_line1;
    QLabel* m_line2;
    QVBoxLayout* m_paneHolder;
    QPointer<QWidget> m_pane;
    QPointer<CardProcessingPanel> m_panel;
    QPointer<PrimaryButton> m_confirm;
    QLabel* m_errorLabel;
    QPushButton* m_cancel;
    QCheckBox* m_keepOpen;
    QToolButton* m_printMenu;
    TaskScope m_tasks;
};

// Opens the dialog, or the pending-payment blocker when the cart has a card payment waiting at
// the terminal; the recorded payment for cash, manual card and account, else nothing.
QCoro::Task<std::optional<CartPayment>> finalisePaymentDialog(ProviderContainer& container, QWidget* context,
                                                              FinaliseRequest request);

// A modal busy card over the whole window; the operation closes it, once.
std::function<void()> showBlockingProgress(QWidget* context, const QString& message);

// The register's terminal configuration for the dialog: the value already read, else (for card
// only) a wait behind a busy panel; a failure is logged and gives none.
QCoro::Task<std::optional<PaymentApiConfig>> terminalConfigForPayment(ProviderContainer& container, QWidget* context,
                                                                      QString registerId, PaymentType tender);

// A terminal's reports with a report repeated back to back passed once.
PaymentReports distinctReports(PaymentReports reports);

}  // namespace brelvo
