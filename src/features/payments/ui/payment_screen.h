#pragma once

// The payment page's main area: the amount to take now with its keypad, the split of the bill,
// and the tenders; a sale whose balance reaches zero is completed here.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "base/di/provider_container.h"
#include "features/payments/services/payment_screen_view.h"
#include "features/pos/model/cart.h"
#include "features/pos/model/cart_enums.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace brelvo {

class PaymentScreen : public QWidget {
    Q_OBJECT
public:
    explicit PaymentScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QString amountText() const;
    QString titleText() const;
    bool isTenderBusy() const { return m_tenderBusy; }
    QPushButton* tenderButton(const QString& label) const;
    QPushButton* keyButton(const QString& key) const;
    QToolButton* splitButton() const { return m_splitButton; }
    QWidget* splitStrip() const { return m_splitStrip; }

    // Why this cart cannot be split by lines, or none.
    static std::optional<QString> itemSplitBlocker(const Cart& cart);

private:
    void refresh();
    void onCalcBtnClicked(const QString& key);
    void onClearBtnClicked();
    QWidget* buildSplitStrip();
    void setupCalculator(QVBoxLayout* column);
    void setupTenders(QVBoxLayout* column);
    void updateSplitStrip(const std::optional<PaymentSplitLook>& split);
    void updateTenders(const PaymentScreenView& view);
    double enteredAmount() const;

    void startTender(std::function<QCoro::Task<void>()> action, bool refundGuarded);
    QCoro::Task<void> payBtnClicked(PaymentType type, bool startWithManual);
    QCoro::Task<void> voucherBtnClicked();
    // A voucher payment a failure left between the debit and the order is put on the order.
    QCoro::Task<void> finishVoucherPayments();
    QCoro::Task<void> onLaybyBtnClicked();
    QCoro::Task<void> makePaymentDialog(PaymentType type, double amount, bool startWithManual);
    QCoro::Task<void> completeIfPaid(std::optional<Cart> cart, int paymentsBefore);
    QCoro::Task<void> releaseLaybyCart(Cart cart, bool newCart);
    void backToTill(std::optional<Cart> cart);
    QCoro::Task<void> splitPayment();
    QCoro::Task<void> splitByItems(Cart cart);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    bool m_freshEntry = true;
    QString m_depositAdvice;  // the layby's "take the deposit" advice while it holds
    bool m_showMore = false;
    bool m_tenderBusy = false;
    std::optional<QString> m_cartId;

    QLabel* m_laybyBanner;
    QLabel* m_title;
    QLineEdit* m_amount;
    QToolButton* m_splitButton;
    QWidget* m_splitStrip;
    // The split strip's parts, made once and shown as the split asks.
    QPushButton* m_splitPeople;
    QPushButton* m_splitItems;
    QLabel* m_splitHint;
    QWidget* m_splitCounter;
    QToolButton* m_splitFewer;
    QToolButton* m_splitMore;
    QLabel* m_splitCount;
    QLabel* m_splitEach;
    std::optional<Cart> m_splitCart;   // the cart the strip shows
    int m_splitLeft = 0;               // people still to pay, as shown
    QWidget* m_keypad;
    QPushButton* m_card;
    QPushButton* m_cash;
    QPushButton* m_more;
    QWidget* m_secondRow;
    QPushButton* m_account;
    QPushButton* m_manual;
    QPushButton* m_voucher;
    QPushButton* m_layby;
    QCheckBox* m_keepOpen;
    TaskScope m_tasks;
};

}  // namespace brelvo
