#pragma once

// A gift voucher taken as payment at the till. The payment is made once, before the voucher is
// debited, and kept on the device with its code, amount and order until it is settled: the
// debit is booked under the payment's id, so a retry lands once, and the payment is added once
// under that id. A debit left by a failure never stands alone: it goes on its order while the
// order can take it, else it is given back to the voucher.

#include "base/clock.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "core/storage/document_database.h"
#include "exceptions/app_exception.h"
#include "features/customers/model/voucher.h"
#include "features/pos/model/cart.h"
#include "features/pos/model/cart_payment.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

// A voucher payment's description, which its receipt prints: the code and, once debited, what
// the voucher still holds ("Voucher: GV-7K2Q, balance left $15.00").
QString voucherPaymentText(const QString& code, std::optional<double> balanceLeft);

// The debit landed but the payment could not be added to the order; the record stays, and is
// settled when the dialog closes, when the order is paid another way, or at the next start.
class VoucherChargedException : public AppException {
public:
    VoucherChargedException()
        : AppException(QStringLiteral("The voucher was charged. The payment goes on this order, or back on the "
                                      "voucher if the order is paid another way."))
    {
    }
};

struct PendingVoucherPayment {
    CartPayment payment;   // its id is the debit's entry id
    QString code;
    QString voucherId;
    QString orderId;

    QJsonObject toMap() const;
    static std::optional<PendingVoucherPayment> fromMap(const QJsonObject& map);
};

// The device's voucher payments between the debit and the order, under the payment's id. A store
// of its own: the card payments' store holds payments that keep a sale waiting.
class PendingVoucherPayments {
public:
    static inline const StringStore store{QStringLiteral("voucher_payments")};

    explicit PendingVoucherPayments(DocumentDatabase& database) : m_database(database) {}

    void put(const PendingVoucherPayment& pending);
    void remove(const QString& paymentId);
    QList<PendingVoucherPayment> forOrder(const QString& orderId);
    QList<PendingVoucherPayment> all();

private:
    DocumentDatabase& m_database;
};

inline const Provider<PendingVoucherPayments> pendingVoucherPaymentsProvider{
    MustOverride{"PendingVoucherPayments must be created at start-up"}};

// What a voucher payment asks of the till, which stands above the customers; the till's module
// fills it. The plain defaults have no sale.
struct VoucherTill {
    std::function<QCoro::Task<std::optional<Cart>>()> currentCart;
    // Any order as the till knows it; none when it cannot be read now.
    std::function<QCoro::Task<std::optional<Cart>>(QString orderId)> fetchOrder;
    // Adds the payment to the order its `orderId` names.
    std::function<QCoro::Task<void>(CartPayment payment)> addPayment;
    // The docket on the printers that print by themselves once paid; failures are the till's.
    std::function<QCoro::Task<void>(Cart cart)> printDocketsWhenPaid;

    static VoucherTill defaults();
};

inline const Provider<VoucherTill> voucherTillProvider{[](Ref&) { return VoucherTill::defaults(); }};

class VoucherPaymentService {
public:
    VoucherPaymentService(ProviderContainer& container, const Clock& clock) : m_container(container), m_clock(clock) {}

    // Takes `cents` off the voucher for the order as a gift-voucher payment on the register and
    // adds that payment to the order. A payment of this voucher left on the order by a failure is
    // finished instead (its own amount, no second debit). A refusal of the voucher leaves no
    // record; a failure once the debit landed is VoucherChargedException; another failure keeps
    // the record for the next try.
    QCoro::Task<CartPayment> pay(Voucher voucher, qint64 cents, QString orderId, QString registerId);
    // Settles what failures left on the order: a payment whose debit never landed is dropped; one
    // whose debit was booked is added (once) while the order still owes it, else given back to
    // the voucher with a refund entry. A record that cannot be checked now stays.
    QCoro::Task<QList<CartPayment>> finishLeftOver(QString orderId);
    // The same for every order's records, as the till starts.
    QCoro::Task<void> finishAllLeftOver();

private:
    QCoro::Task<CartPayment> debitAndAdd(PendingVoucherPayment pending);
    QCoro::Task<std::optional<CartPayment>> settle(PendingVoucherPayment pending);

    ProviderContainer& m_container;
    const Clock& m_clock;
};

extern const Provider<VoucherPaymentService> voucherPaymentServiceProvider;

}  // namespace brelvo
