/*
 * Creates laybys from carts, books payments on them, cancels them, and brings them level with what
 * their orders were paid. Each operation reads the stored layby first, checks it, and then hands
 * the repository the change together with a history entry. Syncing books through takePayment, so
 * its checks hold for synced payments too. A layby is synced either payment by payment or by the
 * difference of totals, and the ids of its earlier entries decide which applies.
 */
#include "features/customers/services/laybys/layby_service.h"

#include "core/audit/audit_service.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/customers/data/laybys_remote_repository.h"
#include "features/customers/services/laybys/layby_orders_hooks.h"
#include "utils/double_extensions.h"
#include "utils/id_gen.h"
#include "utils/log_categories.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSet>
#include <QStringList>

#include <cmath>

namespace brelvo {

namespace {

LaybyItem laybyItemOf(const CartItem& line)
{
    // A line without a quantity counts as one unit.
    const double quantity = line.quantity.value_or(1);
    LaybyItem item{.productId = line.productId.value_or(QString()),
                   .name = line.name.value_or(QStringLiteral("Unknown Item")),
                   .qty = static_cast<int>(std::trunc(quantity))};
    // A cart line stores its line total; the layby keeps the price of one unit.
    const double lineTotal = line.price.value_or(0);
    // A line of 3 units at 9.00 in all gives a unit price of 3.00. A zero quantity keeps the line
    // total as it is, which avoids dividing by zero.
    item.price = quantity != 0 ? toTwoDecimals(lineTotal / quantity) : lineTotal;
    if (!line.options.isEmpty()) {
        QStringList chosen;
        // Options become one string of name:price pairs parted by semicolons; a missing name is
        // left empty and a missing price counts as 0.
        for (const CartItemOption& option : line.options)
            chosen.append(option.name.value_or(QString()) + QLatin1Char(':') + plainDecimal(option.price.value_or(0)));
        item.options = chosen.join(QLatin1Char(';'));
    }
    return item;
}

QString laybyStatusText(const std::optional<Layby>& layby)
{
    return layby ? dbName(layby->status) : QStringLiteral("unknown");
}

// A payment's entry id, the same on every send: the payment's own id when it has the
// time-ordered form, else its time and a digest of it.
QString laybyPaymentEntryId(const CartPayment& payment)
{
    // Exactly one # marks an id that can be used as it stands. The id built below has the same
    // shape: fourteen digits of UTC time, a #, and eight hex characters. It uses neither the
    // present time nor a random part, so a repeated send gives the same id.
    if (payment.id.count(QLatin1Char('#')) == 1)
        return payment.id;
    const QDateTime paidAt = QDateTime::fromString(payment.timestamp, Qt::ISODateWithMs).toUTC();
    const QByteArray digest = QCryptographicHash::hash(payment.id.toUtf8(), QCryptographicHash::Sha1).toHex();
    return paidAt.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('#') + QString::fromLatin1(digest.left(8));
}

QString cannotCancelLayby(const QString& status)
{
    return QStringLiteral("Cannot cancel layby with status: ") + status
           + QStringLiteral(". Only active laybys can be cancelled.");
}

}  // namespace

QString LaybyService::newId() const
{
    return timeOrderedId(m_clock, m_random);
}

QString LaybyService::utcNow() const
{
    return m_clock.now().toUTC().toString(Qt::ISODateWithMs);
}

// Refuses with LaybyValidationException, whose message the create dialog shows. That dialog also
// looks for the words "phone number" in it to offer the contact fix, so rewording the phone
// refusal would hide that button.
QCoro::Task<Layby> LaybyService::createLayby(Cart cart, Customer customer)
{
    if (cart.items.isEmpty())
        throw LaybyValidationException(QStringLiteral("Cart must have items to create a layby"));
    if (customer.id.isEmpty())
        throw LaybyValidationException(QStringLiteral("Customer is required for layby"));
    CustomersRemoteRepository& customers = m_container.read(customersRemoteRepositoryProvider);
    // The record is read again because the customer passed in may carry no more than an id and a
    // name, as after a new choice in the create dialog.
    const std::optional<Customer> stored = co_await customers.fetchCustomer(customer.id);
    if (!stored)
        throw LaybyValidationException(QStringLiteral("Customer not found"));
    if (!stored->phone || stored->phone->trimmed().isEmpty())
        throw LaybyValidationException(QStringLiteral("Customer must have a phone number for laybys"));
    LaybysRemoteRepository& laybys = m_container.read(laybysRemoteRepositoryProvider);
    // A repeated request for the same order gets the layby already there, and nothing is written.
    // If linking the cart failed after an earlier creation, trying again thus reaches the link
    // without making a second layby.
    if (std::optional<Layby> existing = co_await laybys.fetchLaybyByOrderId(cart.id))
        co_return *existing;

    Layby layby;
    layby.id = newId();
    layby.customerId = stored->id;
    layby.customerName = stored->name;
    layby.customerPhone = stored->phone;
    layby.customerEmail = stored->email;
    layby.status = LaybyStatus::active;
    layby.orderId = cart.id;
    for (const CartItem& line : cart.items)
        layby.items.append(laybyItemOf(line));
    // What was paid before the layby was made counts towards it: the queue later sends the
    // cart's whole paid total.
    layby.totalAmount = toTwoDecimals(cart.totalDue());
    // With 30.00 paid beforehand and a later paid total of 50.00, applyDelta books 20.00 and not
    // the whole 50.00.
    layby.amountPaid = toTwoDecimals(cart.totalPaid());
    layby.createdAt = utcNow();
    layby.lastUpdatedAt = layby.createdAt;

    // Built after the totals are set, as its balance is worked out from them. It shares the
    // layby's creation time but has an id of its own.
    LaybyTransaction creation{.laybyId = layby.id,
                              .type = LaybyEventType::create,
                              .balanceAfter = layby.amountRemaining(),
                              .orderId = cart.id,
                              .timestamp = layby.createdAt,
                              .id = newId()};
    co_return co_await laybys.createLayby(std::move(layby), std::move(creation));
}

// Books one payment and completes the layby when nothing is left to pay. The payment id doubles as
// the idempotency key, and a caller that may send again passes a fixed entry id as well; without
// one a new id is made. Refusals found before writing are thrown as LaybyPaymentException.
QCoro::Task<LaybyTransaction> LaybyService::takePayment(QString laybyId, QString paymentId,
                                                        std::optional<QString> siteId, double amount,
                                                        std::optional<QString> entryId)
{
    LaybysRemoteRepository& laybys = m_container.read(laybysRemoteRepositoryProvider);
    const std::optional<Layby> layby = co_await laybys.fetchLayby(laybyId, siteId);
    if (!layby)
        throw LaybyPaymentException(QStringLiteral("Layby not found: ") + laybyId);
    if (layby->status != LaybyStatus::active)
        throw LaybyPaymentException(QStringLiteral("Cannot take payment on layby with status: ") + dbName(layby->status));
    if (amount <= 0)
        throw LaybyPaymentException(QStringLiteral("Payment amount must be greater than 0"));
    const double remaining = layby->amountRemaining();
    // The amount is rounded before comparing, so that a stray fraction of a cent doesn't refuse a
    // payment of the exact balance.
    if (toTwoDecimals(amount) > remaining)
        throw LaybyPaymentException(QStringLiteral("Payment amount ($") + twoDecimalText(amount)
                                    + QStringLiteral(") exceeds remaining balance ($") + twoDecimalText(remaining)
                                    + QStringLiteral(")"));
    // Of 100.00 with 70.00 paid, a payment of 30.00 leaves 0 and completes the layby, while 20.00
    // leaves 10.00 and keeps it active. Rounding at both steps keeps the test against zero free of
    // floating-point remainders.
    const double newPaid = toTwoDecimals(layby->amountPaid + amount);
    const double left = toTwoDecimals(layby->totalAmount - newPaid);
    const bool complete = left <= 0;
    LaybyTransaction entry{.laybyId = laybyId,
                           .type = complete ? LaybyEventType::complete : LaybyEventType::payment,
                           .amount = amount,
                           .balanceAfter = std::max(0.0, left),
                           .paymentId = paymentId,
                           .timestamp = utcNow(),
                           .id = entryId ? *entryId : newId(),
                           .idempotencyKey = paymentId};
    // The paid amount read above goes along with the new one, so a payment made by another till in
    // between can surface as LaybyChangedException. syncLaybyPayments answers that by calling
    // again.
    co_await laybys.applyPayment(laybyId, complete ? LaybyStatus::completed : LaybyStatus::active, entry, siteId,
                                 newPaid, layby->amountPaid);
    co_return entry;
}

// Cancels an active layby, unlinks its order, then clears the till's own cart and writes the audit
// event. The order matters: the till's cart is touched only once the stored layby is cancelled.
QCoro::Task<LaybyTransaction> LaybyService::cancelLayby(QString laybyId, std::optional<QString> userId)
{
    LaybysRemoteRepository& laybys = m_container.read(laybysRemoteRepositoryProvider);
    const std::optional<Layby> layby = co_await laybys.fetchLayby(laybyId);
    if (!layby)
        throw LaybyCancellationException(QStringLiteral("Layby not found: ") + laybyId);
    if (layby->status != LaybyStatus::active)
        throw LaybyCancellationException(cannotCancelLayby(dbName(layby->status)));
    LaybyTransaction entry{.laybyId = laybyId,
                           .type = LaybyEventType::cancel,
                           .balanceAfter = layby->amountRemaining(),
                           .userId = userId,
                           .note = QStringLiteral("Cancelled by user"),
                           .timestamp = utcNow(),
                           .id = newId()};
    const LaybyOrders orders = m_container.read(laybyOrdersProvider);
    // The outcome is carried out of the handler in a flag because co_await is not allowed inside a
    // catch block.
    bool changed = false;
    try {
        // The unlink update is built before the repository is called, so when the default hooks
        // refuse it, no cancellation is sent.
        co_await laybys.cancelLayby(laybyId, entry, orders.unlinkLaybyUpdate(layby->orderId));
    } catch (const LaybyChangedException&) {
        changed = true;
    } catch (const LaybyOrderMissingException& missing) {
        throw LaybyCancellationException(missing.userMessage());
    }
    if (changed) {
        // Read again so that the refusal names the status the layby has now, or "unknown" when it
        // is gone.
        const std::optional<Layby> now = co_await laybys.fetchLayby(laybyId);
        throw LaybyCancellationException(cannotCancelLayby(laybyStatusText(now)));
    }
    try {
        co_await orders.releaseCurrentCart(layby->orderId);
    } catch (const std::exception& failure) {
        // The layby and its order are unlinked in the cloud already; the till's copy follows
        // when the order is opened again.
        qCWarning(lcCustomers) << "The current cart's layby link could not be cleared:" << failure.what();
    }
    // Logged after the cancellation has gone through; the amounts are those of the layby as read
    // at the start.
    const QJsonObject details{{"orderId", layby->orderId},
                              {"customerId", layby->customerId},
                              {"amountPaid", plainDecimal(layby->amountPaid)},
                              {"amountRemaining", plainDecimal(layby->amountRemaining())},
                              {"note", QStringLiteral("Cancelled by user")}};
    co_await m_container.read(auditServiceProvider)
        .logEvent(AuditAction::laybyCancelled, details, QStringLiteral("LAYBY"), laybyId);
    co_return entry;
}

// For a caller that knows the order's paid total but not its single payments. Returns whether an
// entry was booked.
QCoro::Task<bool> LaybySyncService::syncLaybyFromPaidTotal(QString laybyId, QString siteId, double paidTotal)
{
    LaybysRemoteRepository& laybys = m_container.read(laybysRemoteRepositoryProvider);
    const std::optional<Layby> layby = co_await laybys.fetchLayby(laybyId, siteId);
    if (!layby)
        throw AppException(QStringLiteral("Layby not found: ") + laybyId);
    co_return co_await applyDelta(*layby, siteId, paidTotal);
}

// Books the payments the layby doesn't have yet and returns whether this call booked any. Calling
// it again with the same list is harmless to those already booked, as they are recognized by
// payment id.
QCoro::Task<bool> LaybySyncService::syncLaybyPayments(QString laybyId, std::optional<QString> siteId,
                                                     QList<CartPayment> payments)
{
    LaybysRemoteRepository& laybys = m_container.read(laybysRemoteRepositoryProvider);
    LaybyService& service = m_container.read(laybyServiceProvider);
    const std::optional<Layby> layby = co_await laybys.fetchLayby(laybyId, siteId);
    if (!layby)
        throw AppException(QStringLiteral("Layby not found: ") + laybyId);
    QSet<QString> booked;
    bool byTotals = false;
    for (const LaybyTransaction& entry : co_await laybys.fetchLaybyTransactions(laybyId, siteId))
        if (entry.paymentId) {
            booked.insert(*entry.paymentId);
            // applyDelta gives its entries this prefix. A single one is enough to switch the whole
            // layby to totals, since such a sum can't be matched to the payments it covers.
            byTotals |= entry.paymentId->startsWith(syncPaymentPrefix);
        }
    const QDateTime made = QDateTime::fromString(layby->createdAt, Qt::ISODateWithMs);
    QList<CartPayment> counted;
    for (const CartPayment& payment : payments) {
        const QDateTime paidAt = QDateTime::fromString(payment.timestamp, Qt::ISODateWithMs);
        // Payments older than the layby are left out because its opening paid amount holds them
        // already; booking them would count them twice. One made at the very moment of creation,
        // or whose time can't be read, still counts. Pending payments and those that round to zero
        // or less are dropped.
        if (payment.type != PaymentType::pending && toTwoDecimals(payment.amount.value_or(0)) > 0
            && !(paidAt.isValid() && made.isValid() && paidAt < made))
            counted.append(payment);
    }
    if (byTotals) {
        // Its entries hold sums, not payments: only what the order paid beyond them is missing.
        double total = 0;
        // This sums the full list and not the filtered one, because the layby's paid amount
        // includes what was paid before it was made. With 30.00 paid at the start and 20.00 booked
        // since, an order total of 65.00 leaves 15.00 to book.
        for (const CartPayment& payment : payments)
            if (payment.type != PaymentType::pending)
                total = toTwoDecimals(total + payment.amount.value_or(0));
        co_return co_await applyDelta(*layby, siteId, total);
    }
    bool applied = false;
    for (const CartPayment& payment : counted) {
        if (booked.contains(payment.id))
            continue;
        // Each attempt lets takePayment read the layby afresh, so the new balance is worked out
        // from the other till's result. The payment and entry ids stay the same throughout.
        // Success and an already booked payment both reach the break below.
        for (int attempt = 1;; ++attempt) {
            try {
                co_await service.takePayment(laybyId, payment.id, siteId, toTwoDecimals(payment.amount.value_or(0)),
                                             laybyPaymentEntryId(payment));
                applied = true;
            } catch (const LaybyPaymentBookedException&) {
                // sent by another till meanwhile
            } catch (const LaybyChangedException&) {
                // another till's payment moved the amount paid: apply ours on what it left
                if (attempt < paymentAttempts)
                    continue;
                // Attempts are used up, so the conflict goes to the caller. Payments booked
                // earlier in the loop stay booked, and the next sync skips them.
                throw;
            }
            break;
        }
    }
    co_return applied;
}

// Reads the layby just to learn its order; the checks and the booking follow in the calls below.
QCoro::Task<bool> LaybySyncService::syncLayby(QString laybyId)
{
    LaybysRemoteRepository& laybys = m_container.read(laybysRemoteRepositoryProvider);
    const std::optional<Layby> layby = co_await laybys.fetchLayby(laybyId);
    if (!layby)
        throw AppException(QStringLiteral("Layby not found: ") + laybyId);
    co_return co_await syncLaybyFromCart(laybyId, layby->orderId);
}

// Takes the payments from the stored order, so the order hooks must be able to reach it; the
// defaults throw here.
QCoro::Task<bool> LaybySyncService::syncLaybyFromCart(QString laybyId, QString orderId)
{
    LaybysRemoteRepository& laybys = m_container.read(laybysRemoteRepositoryProvider);
    const std::optional<Layby> layby = co_await laybys.fetchLayby(laybyId);
    if (!layby)
        throw AppException(QStringLiteral("Layby not found: ") + laybyId);
    const LaybyOrders orders = m_container.read(laybyOrdersProvider);
    const std::optional<Cart> order = co_await orders.fetchCart(orderId);
    if (!order)
        throw AppException(QStringLiteral("Cart not found: ") + orderId);
    co_return co_await syncLaybyPayments(laybyId, std::nullopt, order->payments);
}

// Books the difference between the order's paid total and the layby's paid amount as one entry. A
// total of 80.00 against 50.00 books 30.00, and an equal total books nothing.
QCoro::Task<bool> LaybySyncService::applyDelta(Layby layby, std::optional<QString> siteId, double paidTotal)
{
    const double delta = toTwoDecimals(paidTotal - layby.amountPaid);
    // A lower total is logged and leaves the layby unchanged: no negative entry is made, and the
    // caller gets false as if nothing was due.
    if (delta < 0) {
        qCWarning(lcCustomers).noquote() << QStringLiteral("Warning: Cart totalPaid (") + plainDecimal(paidTotal)
                                                + QStringLiteral(") is less than layby amountPaid (")
                                                + plainDecimal(layby.amountPaid)
                                                + QStringLiteral("). This may indicate a refund or data inconsistency.");
        co_return false;
    }
    if (delta == 0)
        co_return false;
    // The prefix has to stay the one syncLaybyPayments looks for, or these sums would be taken for
    // single payments and the payments behind them booked again.
    const QString paymentId = syncPaymentPrefix + QString::number(m_clock.now().toMSecsSinceEpoch())
                              + QLatin1Char('_') + layby.id;
    LaybyService& service = m_container.read(laybyServiceProvider);
    // takePayment reads the layby anew and checks the difference against its present balance, so
    // an excess is refused there and not cut down to fit.
    co_await service.takePayment(layby.id, paymentId, siteId, delta);
    co_return true;
}

// The clock is taken once, when the service is made; repositories and other services are looked up
// in the container during each call.
const Provider<LaybyService> laybyServiceProvider{[](Ref& ref) {
    return std::make_unique<LaybyService>(ref.container(), ref.read(clockProvider));
}};

const Provider<LaybySyncService> laybySyncServiceProvider{[](Ref& ref) {
    return std::make_unique<LaybySyncService>(ref.container(), ref.read(clockProvider));
}};

}  // namespace brelvo
