#pragma once

// Online card payments: the link to the shop's payment account, the switch that offers card
// payment at checkout, and the card fee, the fulfilment kinds paid up front and how tables pay.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/snack_bar.h"
#include "features/online/model/pay_config.h"
#include "features/online/ui/setting_save.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace brelvo {

class AppBarFrame;
class PosSwitch;
class UrlOpener;

class OnlinePaymentsScreen : public QWidget {
    Q_OBJECT
public:
    OnlinePaymentsScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                         QWidget* parent = nullptr);
    ~OnlinePaymentsScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    // "loading", "error", "card" or "unavailable".
    QString connectionState() const;
    QLabel* connectionTitle() const { return m_cardTitle; }
    QWidget* testBadge() const { return m_testBadge; }
    QPushButton* connectButton() const { return m_connect; }
    QPushButton* disconnectButton() const { return m_disconnect; }
    PosSwitch* paymentsSwitch() const { return m_payments; }
    QLabel* paymentsSubtitle() const { return m_paymentsSubtitle; }
    PosSwitch* feeSwitch() const { return m_fee; }
    QLabel* feeSubtitle() const { return m_feeSubtitle; }
    QLineEdit* feeField() const { return m_feeField; }
    QWidget* feeBox() const { return m_feeBox; }
    QLabel* prepayText() const { return m_prepayText; }
    QCheckBox* prepayBox(const QString& kind) const;
    QLabel* tableText() const { return m_tableText; }
    QRadioButton* tableChoice(TablePay choice) const;
    bool isSaving() const { return m_saving; }
    bool isConnecting() const { return m_connecting; }

    QCoro::Task<void> setOnlinePayments(bool on);
    QCoro::Task<void> setCardFee(bool on);
    QCoro::Task<void> setPrepayFor(bool ticked, QString kind);
    QCoro::Task<void> setTablePay(TablePay choice);
    QCoro::Task<void> connectStripe();
    QCoro::Task<void> confirmDisconnect();

private:
    void setupConnection(QList<QWidget*>& parts);
    void setupFee(QList<QWidget*>& parts);
    void setupPrepay(QList<QWidget*>& parts);
    void setupTablePay(QList<QWidget*>& parts);
    void watchSettings();
    void redraw();
    std::optional<PayConfig> settings() const;
    QString siteId() const;
    void report(const QString& text, SnackBar::Tone tone = SnackBar::Tone::plain);

    ProviderContainer& m_container;
    AppBarFrame* m_bar;
    QStackedWidget* m_connection;
    QProgressBar* m_loadingBar;
    QWidget* m_readError;
    QWidget* m_card;
    QWidget* m_unavailable;
    QLabel* m_cardIcon;
    QLabel* m_cardTitle;
    QWidget* m_testBadge;
    QLabel* m_cardText;
    QPushButton* m_connect;
    QPushButton* m_disconnect;
    PosSwitch* m_payments;
    QLabel* m_paymentsSubtitle;
    PosSwitch* m_fee;
    QLabel* m_feeSubtitle;
    QWidget* m_feeBox;
    QLineEdit* m_feeField;
    QLabel* m_prepayText;
    QCheckBox* m_prepayPickup;
    QCheckBox* m_prepayDelivery;
    QLabel* m_tableText;
    QList<QRadioButton*> m_tableChoices;
    bool m_saving = false;
    SettingSaveLook m_saveLook;
    bool m_connecting = false;
    QString m_watchedSite;
    ProviderSubscription m_settingsWatch;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

// The steps after the payment processor's page opened (or could not): its QR code for a phone,
// the link to copy or open again; true once the manager says they approved it. A tap outside
// does not close it.
class StripeConnectDialog : public QDialog {
    Q_OBJECT
public:
    StripeConnectDialog(const QString& link, bool opened, UrlOpener& opener, QWidget* parent);

    QPushButton* copyButton() const { return m_copy; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* approvedButton() const { return m_approved; }

    void reject() override {}

private:
    QPushButton* m_copy;
    QPushButton* m_open;
    QPushButton* m_cancel;
    QPushButton* m_approved;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
