#pragma once

// Paying part or all of a sale with a gift voucher: staff type or scan the code (or part of it,
// or of its reference), pick the voucher when several match, and take an amount off it.

#include "base/async/task_scope.h"
#include "base/di/provider_container.h"
#include "common_widgets/keyed_widgets.h"
#include "features/customers/model/voucher.h"
#include "features/customers/services/vouchers/voucher_redeem_controller.h"
#include "features/pos/model/cart_payment.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class StatusPill;

class VoucherRedeemDialog : public QDialog, private VoucherRedeemScreenPort {
    Q_OBJECT
public:
    // `orderBalance`: what the order still owes, in cents.
    VoucherRedeemDialog(ProviderContainer& container, qint64 orderBalance, QWidget* parent);
    ~VoucherRedeemDialog() override;

    QLineEdit* codeField() const { return m_code; }
    QLineEdit* amountField() const { return m_amount; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* redeemButton() const { return m_redeem; }
    QPushButton* searchButton() const { return m_search; }
    QString errorText() const;
    const std::optional<Voucher>& selected() const { return m_controller.state().selected; }
    const QList<Voucher>& matches() const { return m_controller.state().matches; }
    QList<QPushButton*> matchRows() const;
    bool isLookingUp() const { return m_controller.state().lookingUp; }
    bool isRedeeming() const { return m_controller.state().redeeming; }
    const std::optional<CartPayment>& payment() const { return m_payment; }

    QCoro::Task<void> lookUp();
    void selectVoucher(const Voucher& voucher);
    QCoro::Task<void> redeem();
    // A voucher payment a failure left on this order, finished: the dialog closes with it.
    QCoro::Task<void> finishLeftOver();

    void reject() override;

private:
    void setupCode(QVBoxLayout* content);
    void setupMatches(QVBoxLayout* content);
    void setupVoucher(QVBoxLayout* content);
    QVBoxLayout* setupSelected();
    QPushButton* matchRow(const Voucher& voucher);
    void redraw() override;
    void setAmount(const QString& text) override;
    void paid(const CartPayment& payment) override;

    ProviderContainer& m_container;
    VoucherRedeemController m_controller;
    QLineEdit* m_code;
    QWidget* m_spinner;
    QWidget* m_matchesBox;
    std::unique_ptr<KeyedLooks<QPushButton, Voucher>> m_matchRows;
    QWidget* m_voucherBox;
    StatusPill* m_selectedStatus = nullptr;
    QLabel* m_selectedCode = nullptr;
    QLabel* m_selectedRef = nullptr;
    QLabel* m_selectedOriginal = nullptr;
    QLabel* m_selectedRemaining = nullptr;
    QLabel* m_selectedExpires = nullptr;
    QLabel* m_selectedBuyer = nullptr;
    QLineEdit* m_amount;
    QLabel* m_amountHelp;
    QLabel* m_error;
    QPushButton* m_cancel;
    QPushButton* m_redeem;
    QPushButton* m_search;
    std::optional<CartPayment> m_payment;
    TaskScope m_tasks;  // last: goes first
};

// Shows the dialog over `context` for an order owing `orderBalance` (in money); answers the
// payment added to the sale, or none when it was cancelled.
QCoro::Task<std::optional<CartPayment>> showVoucherRedeemDialog(ProviderContainer& container, QWidget* context,
                                                                double orderBalance);

}  // namespace brelvo
