#pragma once

// The register close page: the device's register counted against what its payments since the
// opening say should be there, then closed with a cash-up.

#include "base/async/task_scope.h"
#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "base/di/provider_container.h"
#include "common_widgets/keyed_widgets.h"
#include "features/settings/model/cashup.h"
#include "features/settings/model/payments_summary.h"
#include "features/settings/services/register_providers.h"
#include "features/settings/ui/registers/close_register_look.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class CashCountForm;
class CloseRegisterNotice;
class CollapsibleSection;
class CountInputField;
class PrimaryButton;
class RegisterStatus;
class StatusBanner;

// "Count the cash": the count form over the page's counts; Cancel and Save only.
class CashCountDialog : public QDialog {
    Q_OBJECT
public:
    CashCountDialog(QList<double> denominations, const CashCounts& start, QWidget* parent);
    // Shows the dialog over `parent`: the counts saved, none when cancelled or `parent` went.
    static QCoro::Task<std::optional<CashCounts>> ask(QList<double> denominations, CashCounts start, QWidget* parent);
    CashCountForm* form() const { return m_form; }
    void reject() override {}   // a tap beside it does not close it

private:
    CashCountForm* m_form;
};

class CloseRegisterPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBodyWidth = 600;
    static constexpr std::chrono::seconds kRestoredBanner{5};

    explicit CloseRegisterPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                               QWidget* parent = nullptr);
    ~CloseRegisterPage() override;

    const QString& registerId() const { return m_registerId; }
    CloseRegisterNotice* notice() const { return m_notice; }
    PrimaryButton* closeButton() const { return m_close; }
    CountInputField* cashField() const { return m_cash; }
    CountInputField* floatField() const { return m_float; }
    CountInputField* pettyField() const { return m_petty; }
    CountInputField* cardField() const { return m_card; }
    CountInputField* feesField() const { return m_fees; }
    QLineEdit* noteField() const { return m_note; }
    bool isBusy() const { return m_busy; }
    bool showsRestoredBanner() const { return m_restored; }
    const CashCounts& cashCounts() const { return m_cashCounts; }
    // The texts shown in the figures' cells, by object name ("expected-drawer", "diff-card", ...).
    QString cellText(const QString& name) const;

    // What a tap on the drawer field and a press of "Close Register" start.
    void openCashCount();
    void pressClose();

private:
    void setupFields();
    AppBarFrame* setupBar(std::function<QWidget*(QWidget*)> leading);
    void setupSections();
    // Shows one of the loading, failed, missing, not-open and form sections and hides the rest.
    void showSection(QWidget* section);
    void showSession(const AsyncValue<std::optional<RegisterSession>>& value);
    void watchSession();
    QWidget* buildForm();
    QVBoxLayout* setupDetails();
    QWidget* buildExtras();
    void restoreCache(const Register& reg);
    void saveCache();
    void redraw();
    void setBusy(bool busy);
    void updateCloseButton();
    CloseFormTexts texts() const;
    QCoro::Task<void> close(CancellationToken alive);
    QCoro::Task<void> countCash(CancellationToken alive);
    QCoro::Task<void> openDrawerNoSale(CancellationToken alive);
    QCoro::Task<void> openRegister(CancellationToken alive, Register reg);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    ProviderConsumer m_session;
    QString m_registerId;
    QDateTime m_queryDate;
    AppBarFrame* m_bar;
    CloseRegisterNotice* m_notice;
    QVBoxLayout* m_sectionHolder;
    QWidget* m_section = nullptr;   // the one shown
    QLabel* m_loading = nullptr;
    QLabel* m_failed = nullptr;
    QLabel* m_missing = nullptr;
    QWidget* m_notOpen = nullptr;
    std::optional<Register> m_notOpenRegister;
    QWidget* m_form = nullptr;
    QLabel* m_period = nullptr;
    RegisterStatus* m_status = nullptr;
    QLabel* m_noSales = nullptr;
    CollapsibleSection* m_paymentsSection = nullptr;
    std::unique_ptr<KeyedWidgets<QWidget>> m_paymentRows;
    CountInputField* m_cash;
    CountInputField* m_float;
    CountInputField* m_petty;
    CountInputField* m_card;
    CountInputField* m_fees;
    QLineEdit* m_note;
    PrimaryButton* m_close = nullptr;
    std::optional<Register> m_register;
    // The cash-up the first press made, kept for the presses after it.
    std::optional<QString> m_pendingCashupId;
    PaymentsSummary m_summary;
    CashCounts m_cashCounts;
    bool m_restored = false;
    bool m_filled = false;
    bool m_busy = false;
    bool m_canClose = false;
    TimerHandle m_restoredTimer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
