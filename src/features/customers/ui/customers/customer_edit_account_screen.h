#pragma once

// A customer's account: switched on or off, its credit limit, and behind a lock and a warning the
// balance set by hand, which books an entry in the account ledger. From here an account payment
// starts on the till.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/customers/model/customer.h"
#include "features/pos/model/cart_item.h"

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace brelvo {

class AppBarFrame;
class PosSwitch;

// "Can owe up to $250.00 before paying." for a positive limit, else the pay-in-full sentence.
QString customerCreditHelperText(const QString& formattedAmount, double amount);

// Starts an account payment for the customer: a fresh sale with the Account Credit line, handed
// to `openTill` (the till, unless a caller sets its own); says so, or the failure, over the
// window of `context`. Nothing happens after `alive` is cancelled.
QCoro::Task<void> payCustomerAccount(ProviderContainer& container, QWidget* context, Customer customer,
                                     std::function<void(const CartItem& line)> openTill, CancellationToken alive);
// The till, opened to ask for the amount of the line.
std::function<void(const CartItem& line)> openTillWithAccountLine(ProviderContainer& container);

class CustomerEditAccountScreen : public QWidget {
    Q_OBJECT
public:
    // Takes the till's line once an account payment is ready.
    using OpenTill = std::function<void(const CartItem& line)>;

    CustomerEditAccountScreen(ProviderContainer& container, QString customerId, bool add,
                              std::function<QWidget*(QWidget*)> leading = {}, OpenTill openTill = {},
                              QWidget* parent = nullptr);
    ~CustomerEditAccountScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    QPushButton* saveButton() const { return m_save; }
    // What the body shows: "loading", "error", "missing", "busy" or "form".
    QString shownBody() const;
    PosSwitch* accountSwitch() const { return m_enabled; }
    QLineEdit* creditLimitField() const { return m_limit; }
    QLabel* creditHelp() const { return m_limitHelp; }
    QLineEdit* balanceField() const { return m_balance; }
    QToolButton* lockButton() const { return m_lock; }
    QPushButton* payButton() const { return m_pay; }
    bool balanceUnlocked() const { return m_unlocked; }

    // What closes the page once saved; the router's pop unless a caller sets its own.
    void setCloser(std::function<void()> close) { m_close = std::move(close); }

    QCoro::Task<void> submit();
    QCoro::Task<void> toggleLock();
    QCoro::Task<void> payAccount();
    void setAccountEnabled(bool enabled);

    // The limit as stored (a positive typed limit negated), none for text that is no number.
    static std::optional<double> creditLimitInput(const QString& text);

private:
    void showLoaded(const Customer& customer);
    QWidget* buildForm();
    void showBusy(bool busy);
    void showMessage(QWidget* body, const QString& name);
    void updateCreditHelp();
    std::optional<double> balanceToSend() const;
    // Why a field's text cannot be saved; none when every amount reads.
    std::optional<QString> unreadableAmount() const;

    ProviderContainer& m_container;
    bool m_add;
    OpenTill m_openTill;
    std::optional<Customer> m_customer;
    AppBarFrame* m_bar;
    QPushButton* m_save;
    QStackedWidget* m_bodies;
    QWidget* m_busy;
    QWidget* m_formPage = nullptr;
    PosSwitch* m_enabled = nullptr;
    QLineEdit* m_limit = nullptr;
    QLabel* m_limitHelp = nullptr;
    QLineEdit* m_balance = nullptr;
    QToolButton* m_lock = nullptr;
    QPushButton* m_pay = nullptr;
    bool m_unlocked = false;
    bool m_everUnlocked = false;
    bool m_closing = false;
    std::function<void()> m_close;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
