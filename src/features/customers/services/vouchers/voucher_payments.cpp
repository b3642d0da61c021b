/*
 * Charges a gift voucher and puts the payment on its order in steps that can be resumed after an
 * interruption. The path starts in pay, which stores a record, and runs through debitAndAdd, which
 * books the debit, adds the payment and then drops the record. Records still stored later go
 * through settle, which first asks the remote ledger whether the debit exists. The payment's id
 * ties it together: it is the record's key, the debit's entry id and the way to recognise the
 * payment on a cart.
 */
#include "features/customers/services/vouchers/voucher_payments.h"

#include "base/clock_provider.h"
#include "exceptions/app_exception.h"
#include "features/customers/data/vouchers_remote_repository.h"
#include "features/customers/services/vouchers/voucher_service.h"
#include "utils/double_extensions.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QJsonValue>

#include <algorithm>

namespace brelvo {

QJsonObject PendingVoucherPayment::toMap() const
{
    return QJsonObject{{QStringLiteral("payment"), payment.toMap()},
                       {QStringLiteral("code"), code},
                       {QStringLiteral("voucherId"), voucherId},
                       {QStringLiteral("orderId"), orderId}};
}

// Gives none when the payment object is missing or empty, or when the code or order id is not a
// string, so a damaged record is skipped by the readers below instead of being settled with
// blanks.
std::optional<PendingVoucherPayment> PendingVoucherPayment::fromMap(const QJsonObject& map)
{
    const QJsonObject payment = map.value(QStringLiteral("payment")).toObject();
    if (payment.isEmpty() || !map.value(QStringLiteral("code")).isString() || !map.value(QStringLiteral("orderId")).isString())
        return std::nullopt;
    return PendingVoucherPayment{.payment = CartPayment::fromMap(payment),
                                 .code = map.value(QStringLiteral("code")).toString(),
                                 .voucherId = map.value(QStringLiteral("voucherId")).toString(),
                                 .orderId = map.value(QStringLiteral("orderId")).toString()};
}

void PendingVoucherPayments::put(const PendingVoucherPayment& pending)
{
    // The key is the payment's id, so debitAndAdd and settle can drop the record knowing only the
    // payment.
    m_database.put(store, pending.payment.id, pending.toMap());
}

void PendingVoucherPayments::remove(const QString& paymentId)
{
    m_database.remove(store, paymentId);
}

QList<PendingVoucherPayment> PendingVoucherPayments::forOrder(const QString& orderId)
{
    QList<PendingVoucherPayment> found;
    // The filter reads the top-level `orderId` that toMap writes, not the one inside the payment.
    // The key has to keep the same name in both places, or left-over payments are no longer found
    // for their order.
    for (const Record<QString>& record : m_database.find(store, Finder{.filter = Filter::equals(QStringLiteral("orderId"), orderId)}))
        if (std::optional<PendingVoucherPayment> pending = PendingVoucherPayment::fromMap(record.value.toObject()))
            found.append(*pending);
    return found;
}

QList<PendingVoucherPayment> PendingVoucherPayments::all()
{
    QList<PendingVoucherPayment> found;
    for (const Record<QString>& record : m_database.find(store, Finder{}))
        if (std::optional<PendingVoucherPayment> pending = PendingVoucherPayment::fromMap(record.value.toObject()))
            found.append(*pending);
    return found;
}

// Without a balance only the code is given, which is all pay knows before the debit. A balance is
// written with two decimals: 15 gives "balance left $15.00".
QString voucherPaymentText(const QString& code, std::optional<double> balanceLeft)
{
    const QString paid = QStringLiteral("Voucher: ") + code;
    return balanceLeft ? paid + QStringLiteral(", balance left $") + QString::number(*balanceLeft, 'f', 2) : paid;
}

VoucherTill VoucherTill::defaults()
{
    return VoucherTill{
        .currentCart = []() -> QCoro::Task<std::optional<Cart>> { co_return std::nullopt; },
        .fetchOrder = [](QString) -> QCoro::Task<std::optional<Cart>> { co_return std::nullopt; },
        .addPayment = [](CartPayment) -> QCoro::Task<void> {
            // Throws instead of returning quietly: debitAndAdd takes a normal return as added, and
            // would drop the record of a payment that is on no order.
            throw AppException(QStringLiteral("There is no sale on this device to pay"));
            // Makes the lambda a coroutine, so the exception reaches the caller at its co_await
            // and not at the plain call.
            co_return;
        },
        .printDocketsWhenPaid = [](Cart) -> QCoro::Task<void> { co_return; },
    };
}

// Debits first and adds second. Used for a new payment and for a left-over one alike, so each step
// has to cope with having been done before.
QCoro::Task<CartPayment> VoucherPaymentService::debitAndAdd(PendingVoucherPayment pending)
{
    PendingVoucherPayments& records = m_container.read(pendingVoucherPaymentsProvider);
    VoucherTransaction booked;
    try {
        // Voucher, amount, order and entry id all come from the record, so a retry sends the same
        // request as the first try.
        booked = co_await m_container.read(voucherServiceProvider)
                     .redeemVoucher(pending.voucherId, pending.code, pending.payment.amount.value_or(0),
                                    pending.orderId, pending.payment.id);
    } catch (const VoucherRedemptionException&) {
        // A refusal leaves nothing to resume. Other exceptions skip this line and keep the record,
        // since the debit may have landed before the failure.
        records.remove(pending.payment.id);
        throw;
    }
    // The receipt tells the customer what the voucher still holds, as the debit left it.
    pending.payment.desc = voucherPaymentText(pending.code, booked.balanceAfter);
    const VoucherTill till = m_container.read(voucherTillProvider);
    const std::optional<Cart> cart = co_await till.currentCart();
    // An earlier try may have added the payment and stopped before its record was removed. Looking
    // for the id keeps it from being added twice.
    const bool onOrder = cart && cart->id == pending.orderId
                         && std::any_of(cart->payments.begin(), cart->payments.end(),
                                        [&](const CartPayment& payment) { return payment.id == pending.payment.id; });
    if (!onOrder) {
        bool added = true;
        try {
            co_await till.addPayment(pending.payment);
        } catch (...) {
            // The cause goes to the log only. The caller gets VoucherChargedException in its
            // place, as the money is already off the voucher, and the record is kept for settle.
            logFailureTo(lcCustomers(), "VoucherPaymentService add")(std::current_exception());
            added = false;
        }
        if (!added)
            throw VoucherChargedException();
    }
    // Comes last on purpose: dropping the record before the payment is on the order would leave a
    // debit that nothing leads back to.
    records.remove(pending.payment.id);
    co_return pending.payment;
}

// Returns the payment only when this call added it. None covers the other ends: no debit booked,
// already on the order, given back, or the order not readable now.
QCoro::Task<std::optional<CartPayment>> VoucherPaymentService::settle(PendingVoucherPayment pending)
{
    PendingVoucherPayments& records = m_container.read(pendingVoucherPaymentsProvider);
    const std::optional<VoucherTransaction> booked =
        co_await m_container.read(vouchersRemoteRepositoryProvider).fetchVoucherTransaction(pending.voucherId, pending.payment.id);
    // No entry under the payment's id means the voucher was not debited, so there is nothing to
    // add or give back. A lookup that throws does not get here, and the record stays.
    if (!booked) {
        records.remove(pending.payment.id);
        co_return std::nullopt;
    }
    pending.payment.desc = voucherPaymentText(pending.code, booked->balanceAfter);
    const VoucherTill till = m_container.read(voucherTillProvider);
    std::optional<Cart> order = co_await till.currentCart();
    // The till's own cart is used when it is the right order; another order is fetched by its id.
    if (!order || order->id != pending.orderId)
        order = co_await till.fetchOrder(pending.orderId);
    if (!order)
        co_return std::nullopt;   // checked again later
    const bool onOrder = std::any_of(order->payments.begin(), order->payments.end(),
                                     [&](const CartPayment& payment) { return payment.id == pending.payment.id; });
    const double amount = toTwoDecimals(pending.payment.amount.value_or(0));
    std::optional<CartPayment> added;
    // The payment goes on whole or not at all. With 15.00 debited, an order owing 15.00 takes it,
    // while one owing 12.00 does not and the full 15.00 is given back. Both sides are brought to
    // two decimals so that floating-point residue does not decide it.
    if (!onOrder && toTwoDecimals(order->totalBalance()) >= amount) {
        co_await till.addPayment(pending.payment);
        added = pending.payment;
    } else if (!onOrder) {
        // Paid another way meanwhile: the money goes back on the voucher.
        co_await m_container.read(voucherServiceProvider).reverseRedemption(pending.voucherId, pending.payment.id);
    }
    // Reached once the payment is on the order or given back. A throw from either call skips it,
    // so the record is tried again.
    records.remove(pending.payment.id);
    co_return added;
}

QCoro::Task<CartPayment> VoucherPaymentService::pay(Voucher voucher, qint64 cents, QString orderId, QString registerId)
{
    PendingVoucherPayments& records = m_container.read(pendingVoucherPaymentsProvider);
    // A left-over payment of the same voucher wins over the new request, and `cents` is then
    // ignored: with 10.00 left over, asking for 25.00 finishes the 10.00.
    for (const PendingVoucherPayment& left : records.forOrder(orderId))
        if (left.voucherId == voucher.id)
            co_return co_await debitAndAdd(left);
    CartPayment payment = CartPayment::make(double(cents) / 100, PaymentType::giftVoucher, m_clock);
    payment.desc = voucherPaymentText(voucher.code, std::nullopt);
    payment.orderId = orderId;
    payment.registerId = registerId;
    const PendingVoucherPayment pending{.payment = payment, .code = voucher.code, .voucherId = voucher.id, .orderId = orderId};
    // Stored before the debit, so that a stop at any later point leaves the payment's id to look
    // up.
    records.put(pending);
    co_return co_await debitAndAdd(pending);
}

QCoro::Task<QList<CartPayment>> VoucherPaymentService::finishLeftOver(QString orderId)
{
    QList<CartPayment> finished;
    // An exception from settle goes to the caller, and the records not reached stay stored.
    for (const PendingVoucherPayment& left : m_container.read(pendingVoucherPaymentsProvider).forOrder(orderId))
        if (std::optional<CartPayment> payment = co_await settle(left))
            finished.append(*payment);
    co_return finished;
}

QCoro::Task<void> VoucherPaymentService::finishAllLeftOver()
{
    for (const PendingVoucherPayment& left : m_container.read(pendingVoucherPaymentsProvider).all()) {
        // Caught per record, so one order that cannot be settled does not hold up the others.
        try {
            co_await settle(left);
        } catch (...) {
            // kept for the next start, or the next time its order is paid
            logFailureTo(lcCustomers(), "VoucherPaymentService finishAllLeftOver")(std::current_exception());
        }
    }
}

const Provider<VoucherPaymentService> voucherPaymentServiceProvider{
    [](Ref& ref) { return std::make_unique<VoucherPaymentService>(ref.container(), ref.read(clockProvider)); }};

}  // namespace brelvo
