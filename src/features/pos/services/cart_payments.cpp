// The cart service's money: payments with their account entries, gift vouchers, the cart
// discount, offer codes and loyalty rewards.

#include "features/pos/services/cart_service.h"

#include "core/audit/audit_service.h"
#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/deadline.h"
#include "exceptions/app_exception.h"
#include "features/customers/data/customers_cached_repository.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/customers/data/voucher_issue_sync_repository.h"
#include "features/customers/services/vouchers/voucher_service.h"
#include "features/pos/data/cart_remote_sync_queue.h"
#include "features/pos/services/cart_audit_metadata.h"
#include "features/pos/services/cart_providers.h"
#include "utils/double_extensions.h"
#include "utils/error_logger.h"
#include "utils/id_gen.h"
#include "utils/log_categories.h"

#include <QStringList>

#include <cmath>

namespace brelvo {

namespace {

bool isAccountCredit(const CartItem& line)
{
    return line.productType == ProductType::accountCredit;
}

// A customer and where it was read: `fromCloud` decides whether this till's unsent entries must
// still be added to the balance.
struct FreshCustomer {
    std::optional<Customer> customer;
    bool fromCloud = false;
};

}  // namespace

// Looks for the order in the till's own upload queue, then in the cloud under a deadline. A failed
// read, a timeout and an unknown order all come back as none, so the caller must word its message
// for each of them.
QCoro::Task<std::optional<Cart>> CartService::fetchCartById(QString id)
{
    // A copy built on an older one than the till itself queued would lose what that one holds.
    if (std::optional<Cart> queued = m_container.read(cartRemoteSyncQueueProvider).queuedCart(id))
        co_return queued;
    std::optional<Cart> order;
    try {
        order = co_await withDeadline(m_container.read(cartsRemoteRepositoryProvider).fetchCart(id),
                                      m_container.read(clockProvider), orderReadTimeout);
    } catch (...) {
        order.reset();
    }
    co_return order;
}

// Works out the account entries that go with a payment and saves nothing itself: the caller passes
// them on with the cart. An account payment gives one debit, any other tender gives one credit per
// account credit line. It throws when the payment must be refused, and otherwise writes the
// account's id into `payment`.
QCoro::Task<QList<CustomerTransaction>> CartService::accountEntries(Cart& target, CartPayment& payment)
{
    const bool accountPayment = payment.type == PaymentType::account;
    QList<CartItem> credits;
    for (const CartItem& line : target.items) {
        if (isAccountCredit(line))
            credits.append(line);
    }
    // An ordinary payment on a cart without top-ups ends here, so it needs neither an account nor
    // a customer read.
    if (!accountPayment && credits.isEmpty())
        co_return QList<CustomerTransaction>{};
    if (!target.account)
        throw AppException(QStringLiteral("Account not set\nSelect a Customer Account"));
    if (accountPayment && !credits.isEmpty())
        throw AppException(QStringLiteral("Cannot pay Account Credit with an Account balance"));

    const QString customerId = target.account->id;
    const double amount = payment.amount.value_or(0);
    double balance = target.account->balance.value_or(0);
    // An account payment of zero moves nothing, so it makes do with the balance on the cart and
    // skips the read and the checks. Everything else needs a current balance, because the new one
    // is stored in the entry.
    if (!(accountPayment && amount == 0)) {
        FreshCustomer fresh;
        bool cloudFailed = false;
        try {
            fresh.customer = co_await withDeadline(
                m_container.read(customersRemoteRepositoryProvider).fetchCustomer(customerId),
                m_container.read(clockProvider), customerReadTimeout);
            fresh.fromCloud = true;
        } catch (...) {
            // Only noted here, because C++ does not allow co_await inside a catch block; the
            // cached read follows after it.
            cloudFailed = true;
        }
        // The device's copy stands in only when the cloud read threw. If the cloud answered that
        // there is no such customer, the result stays none and the payment is refused below.
        if (cloudFailed)
            fresh.customer = co_await m_container.read(customersCachedRepositoryProvider).cachedAccountCustomer(customerId);
        if (!fresh.customer)
            throw AppException(QStringLiteral("Can't verify the account right now (you may be offline).\n"
                                              "Leave the cart open and complete the account payment once back online."));
        balance = fresh.customer->balance.value_or(0);
        // The device's copy holds the balance the cloud last gave; this till's charges and
        // payments not sent yet are not in it, whenever it was refreshed.
        if (!fresh.fromCloud)
            for (const CustomerTransaction& queued :
                 m_container.read(cartRemoteSyncQueueProvider).queuedAccountEntries(customerId))
                balance = toTwoDecimals(balance + queued.signedAmount());
        // Only spending from the account is held to these checks; a top-up passes without them.
        if (accountPayment) {
            if (!fresh.customer->accountEnabled)
                throw AppException(QStringLiteral("Account is disabled"));
            // The limit is the lowest balance a payment may leave, 0 if none is set. With a
            // balance of 50.00 and no limit, 50.00 is accepted (0 is not below 0) and 50.01 is
            // refused. Both sides are rounded so that a floating-point remainder can't refuse an
            // exact fit.
            if (toTwoDecimals(balance - amount) < toTwoDecimals(fresh.customer->limit.value_or(0)))
                throw AppException(QStringLiteral("Not enough credit on account"));
        }
    }
    payment.accountId = customerId;

    Clock& clock = m_container.read(clockProvider);
    // No credits here means an account payment, as the other case returned at the top. With a
    // balance of 50.00, a payment of 20.00 stores 30.00 and a refund of -20.00 stores 70.00.
    if (credits.isEmpty()) {
        // The balance moves by minus the signed amount: a refund (a negative amount) raises it.
        CustomerTransaction entry = CustomerTransaction::make(customerId, target.itemSummary(), TransactionType::debit,
                                                              toTwoDecimals(balance - amount), clock);
        entry.amount = amount;
        entry.orderId = target.id;
        entry.paymentId = payment.id;
        entry.userId = m_container.read(currentUserIdProvider);
        co_return QList<CustomerTransaction>{entry};
    }
    // A top-up is credited once, however many tenders pay for it: each line's entry is keyed to
    // the order and the line, and an entry already booked is not booked again.
    QList<CustomerTransaction> entries;
    // The balance runs on from line to line, so each entry holds the balance after it: top-ups of
    // 50.00 and 20.00 on 100.00 store 150.00 and 170.00.
    for (const CartItem& line : credits) {
        const double topUp = toTwoDecimals(line.price.value_or(0));
        balance = toTwoDecimals(balance + topUp);
        CustomerTransaction entry = CustomerTransaction::make(customerId, line.name.value_or(QString()),
                                                              TransactionType::credit, balance, clock);
        entry.id = CustomerTransaction::keyedId(target.id, line.id.value_or(QString()), clock);
        entry.amount = topUp;
        entry.orderId = target.id;
        entry.paymentId = payment.id;
        entry.userId = QString();
        entries.append(entry);
    }
    co_return entries;
}

// Runs addPaymentNow() through `m_queue`, as the discount, code and loyalty methods below do with
// their work: each reads the cart, changes a copy and writes the whole cart back.
QCoro::Task<void> CartService::addPayment(CartPayment payment, PaymentTarget target)
{
    return m_queue.run([this, payment = std::move(payment), target = std::move(target)]() -> QCoro::Task<void> {
        co_await addPaymentNow(payment, target);
    });
}

// Records a payment on the current cart or on another order. The current cart is saved through
// setCart(); another order is loaded by id, changed and put in the upload queue, leaving the
// current cart alone.
QCoro::Task<void> CartService::addPaymentNow(CartPayment payment, PaymentTarget target)
{
    const Cart current = co_await fetchCart();
    // An explicit target wins over the order named in the payment; with neither, the payment
    // belongs to the current cart.
    const std::optional<QString> targetId = target.toCartId ? target.toCartId : payment.orderId;
    const bool forCurrent = !targetId || *targetId == current.id;
    Cart order = current;
    if (!forCurrent) {
        std::optional<Cart> other = co_await fetchCartById(*targetId);
        if (!other)
            throw AppException(QStringLiteral("Couldn't load order #") + *targetId
                               + QStringLiteral(" to record this payment (you may be offline). The payment was not "
                                                "applied to the wrong order — retry once back online."));
        order = std::move(*other);
    }
    // Kept unchanged to the end: what is saved is described by its difference from this copy.
    const Cart before = order;

    // A payment seen again (an approval read after a crash or through "Check Status") is
    // recorded already. The current cart's upload is queued again, in case it was its queueing
    // that failed the first time.
    const bool known = std::any_of(order.payments.begin(), order.payments.end(),
                                   [&payment](const CartPayment& held) { return held.id == payment.id; });
    if (known) {
        if (forCurrent) {
            // The order is as it was, so the edit names no changed field. Locking is repeated too,
            // since the first run may have stopped before it.
            co_await enqueueRemoteCartWrite(order, QString::fromUtf8(order.toJson()), OrderEdit{.changed = QStringList{}});
            lockWhenPaid(order);
        }
        co_return;
    }

    // Everything below changes only this copy: a refused payment leaves no cash-out behind.
    bool cashoutAdded = false;
    // No cash-out on the order counts as 0, so a target of 0 there changes nothing, and neither
    // does the amount already held. Setting 20 back to 0 does change the order but is not logged
    // as an added cash-out.
    if (target.cashout && *target.cashout != order.cashout.value_or(0)) {
        // Only a non-zero amount is refused, so a cash-out can still be cleared from a layby.
        if (order.laybyId && *target.cashout != 0)
            throw AppException(QStringLiteral("Cannot add cashout to a layby order"));
        order.cashout = target.cashout;
        cashoutAdded = *target.cashout > 0;
    }
    // Must come before addPayment(): it may still refuse the payment, and it sets the account id
    // that the recorded payment has to carry. Coming before the audit entries as well, it keeps a
    // refused payment out of the log.
    QList<CustomerTransaction> entries = co_await accountEntries(order, payment);
    order.addPayment(payment);

    if (cashoutAdded)
        log(AuditAction::cashoutAdded, QJsonObject{{"amount", *target.cashout}}, order.id);
    log(AuditAction::paymentCompleted,
        QJsonObject{{"paymentId", payment.id},
                    {"paymentType", payment.type ? dbName(*payment.type) : QStringLiteral("UNKNOWN")},
                    {"amount", payment.amount ? plainDecimal(*payment.amount) : QStringLiteral("0")},
                    {"cartTotal", cartaudit::cartTotalText(order)}},
        order.id);
    // A refund gets this entry on top of the completed payment's, with the sign turned: -15 is
    // logged as 15. The amount is known to be present, since a missing one counts as 0 and fails
    // the test.
    if (payment.amount.value_or(0) < 0)
        log(AuditAction::refundIssued,
            QJsonObject{{"paymentId", payment.id},
                        {"paymentType", payment.type ? dbName(*payment.type) : QStringLiteral("UNKNOWN")},
                        {"amount", plainDecimal(-*payment.amount)}},
            order.id);

    if (!forCurrent) {
        const QString json = QString::fromUtf8(order.toJson());
        // The order goes out whole as JSON, along with the fields and lines that differ from
        // `before` and the account entries that belong to the payment.
        co_await enqueueRemoteCartWrite(order, json,
                                        OrderEdit{.changed = OrderEdit::changedBetween(before, order),
                                                  .entries = std::move(entries),
                                                  .lines = OrderEdit::linesBetween(before.items, order.items)});
        co_return;
    }
    // `order` is moved away here, so the lock is decided on the cart that setCart() returns.
    const Cart written = co_await setCart(std::move(order), std::move(entries), before);
    lockWhenPaid(written);
}

// Splits a line's price into one amount per voucher. A quantity that is missing, below 2 or not
// whole gives a single voucher for the full price.
QList<double> CartService::voucherAmounts(std::optional<double> quantity, double price)
{
    const double count = quantity.value_or(1);
    if (count != std::floor(count) || count < 2)
        return {price};
    const auto n = static_cast<qint64>(count);
    // Dividing whole cents and handing the remainder out one by one keeps the sum equal to the
    // price: 10.00 over 3 is 1000 cents, 333 each with 1 left over, so 3.34, 3.33 and 3.33.
    const auto cents = static_cast<qint64>(std::llround(toTwoDecimals(price) * 100));
    QList<double> amounts;
    for (qint64 i = 0; i < n; ++i)
        amounts.append(static_cast<double>(cents / n + (i < cents % n ? 1 : 0)) / 100.0);
    return amounts;
}

// Issues the vouchers sold on the current cart. Each is first recorded for later sending and then
// tried at once; the result lists those issued now and counts those left in the queue. A failure
// is logged and the loop goes on, so one voucher can't hold up the rest.
QCoro::Task<GiftVoucherIssue> CartService::issueGiftVouchers()
{
    const Cart cart = co_await fetchCart();
    GiftVoucherIssue result;
    // A voucher is sold once the sale is paid: a part payment issues nothing.
    if (cart.totalBalance() > 0)
        co_return result;
    const std::optional<QString> buyerId = cart.account ? std::optional(cart.account->id) : std::nullopt;
    // Without an account the name typed on the cart is used, and the buyer has no id.
    const std::optional<QString> buyerName = cart.account ? std::optional(cart.account->name) : cart.customer;
    const QString siteId = m_container.read(currentSiteIdProvider).value_or(QString());
    for (const CartItem& line : cart.items) {
        // Also makes sure that the price read below is present, as a missing one counts as 0 and
        // is skipped.
        if (line.productType != ProductType::giftVoucher || line.price.value_or(0) <= 0)
            continue;
        const QString lineId = line.id.value_or(QString());
        const QList<double> amounts = voucherAmounts(line.quantity, *line.price);
        for (qsizetype n = 0; n < amounts.size(); ++n) {
            // The position tells apart the vouchers of one line: a line "a" with two vouchers
            // gives "a#0" and "a#1". The same line gives the same keys on a later call, so they
            // must not be made from anything random.
            const QString lineKey = lineId + QLatin1Char('#') + QString::number(n);
            // Queued before the first try, so a close or a crash during it still leaves the
            // issue to send; both make the one voucher of this order line.
            bool queued = false;
            // Failing to queue does not end the attempt: the voucher is still tried directly
            // below.
            try {
                co_await m_container.read(voucherIssueSyncRepositoryProvider)
                    .record(amounts[n], buyerId, buyerName, lineKey, line.note, cart.id);
                queued = true;
            } catch (...) {
                qCWarning(lcPos).noquote() << QStringLiteral("Voucher for ") + lineId
                                                  + QStringLiteral(" could not be queued: ")
                                                  + ErrorLogger::errorText(std::current_exception());
            }
            std::optional<Voucher> voucher;
            try {
                voucher = co_await withDeadline(m_container.read(voucherServiceProvider)
                                                    .issueVoucher(amounts[n], buyerId, buyerName, lineKey, line.note,
                                                                  cart.id, siteId),
                                                m_container.read(clockProvider), voucherIssueTimeout);
            } catch (...) {
                qCWarning(lcPos).noquote() << QStringLiteral("Voucher for ") + lineId
                                                  + (queued ? QStringLiteral(" left queued: ")
                                                            : QStringLiteral(" not issued: "))
                                                  + ErrorLogger::errorText(std::current_exception());
            }
            if (voucher) {
                // Two tries may return the same voucher, which is listed only once.
                const bool known = std::any_of(result.issued.begin(), result.issued.end(),
                                               [&](const Voucher& issued) { return issued.id == voucher->id; });
                if (!known)
                    result.issued.append(*voucher);
            } else if (queued) {
                ++result.queued;
            }
        }
    }
    co_return result;
}

// Takes the code and its discount off this copy of the cart only; freeing the code's use is left
// to giveCodeBack(). `offer` must be a copy and not refer to `cart.offer`, which is reset first
// while `offer` is read afterwards. A source reference other than the code is kept.
void CartService::dropCode(Cart& cart, const CartOffer& offer)
{
    cart.offer.reset();
    cart.discount.reset();
    cart.discountType = DiscountType::percent;
    if (cart.sourceRef == offer.code)
        cart.sourceRef.reset();
}

// Sets or clears the discount on the whole cart. A code on the cart is dropped first, so the two
// never apply together.
QCoro::Task<void> CartService::setDiscount(std::optional<double> value, DiscountType type)
{
    return m_queue.run([this, value, type]() -> QCoro::Task<void> {
        Cart cart = co_await fetchCart();
        if (cart.laybyId)
            throw AppException(QStringLiteral("Cannot add discount to a layby order"));
        co_await ensureNoCardWaiting(cart);
        // Read before dropCode() clears the discount, or the audit entry would lose the earlier
        // value.
        const double previous = cart.discount.value_or(0);
        const std::optional<CartOffer> dropped = cart.offer;
        if (dropped)
            dropCode(cart, *dropped);
        const std::optional<double> held = cartaudit::heldPercent(type, value);
        cart.discount = held;
        cart.discountType = type;
        const Cart written = co_await setCart(std::move(cart));
        // Given back only after the cart is saved: if saving throws, the stored cart still has the
        // code and must keep its use.
        if (dropped)
            giveCodeBack(*dropped);
        // Clearing a discount, with none or 0, writes no audit entry.
        if (held && *held != 0)
            log(AuditAction::discountApplied, cartaudit::discountMetadata(type, *held, previous, written), written.id);
    });
}

QCoro::Task<void> CartService::applyCode(CartOffer offer)
{
    return m_queue.run([this, offer = std::move(offer)]() -> QCoro::Task<void> {
        Cart cart = co_await fetchCart();
        if (cart.laybyId)
            throw AppException(QStringLiteral("Cannot add a code to a layby order"));
        co_await ensureNoCardWaiting(cart);
        // A reward shows either as a value taken off the cart or as a line marked with a loyalty
        // program; both rule out a code.
        const bool rewarded = !cart.loyaltyRewards.isEmpty()
                              || std::any_of(cart.items.begin(), cart.items.end(),
                                             [](const CartItem& line) { return line.loyaltyProgramId.has_value(); });
        if (rewarded)
            throw AppException(QStringLiteral("A code cannot be used with a loyalty reward. Remove the reward first."));
        const std::optional<CartOffer> previous = cart.offer;
        cart.offer = offer;
        cart.sourceRef = offer.code;
        // No discount amount is set here, so the audit entry below reads it from the cart that
        // setCart() returns.
        const Cart written = co_await setCart(std::move(cart));
        // The same sale redeeming its code again holds the same use: giving it back would free it.
        const bool sameUse = previous && previous->marker && previous->marker == offer.marker
                             && previous->idem == offer.idem;
        if (previous && !sameUse)
            giveCodeBack(*previous);
        log(AuditAction::discountApplied,
            QJsonObject{{"discountType", QStringLiteral("amount")},
                        {"discountValue", written.discount.value_or(0)},
                        {"code", offer.code},
                        {"cartTotal", cartaudit::cartTotalText(written)}},
            written.id);
    });
}

QCoro::Task<void> CartService::removeCode()
{
    return m_queue.run([this]() -> QCoro::Task<void> {
        Cart cart = co_await fetchCart();
        // With no code there is nothing to undo, so a waiting card payment is not checked for
        // either.
        if (!cart.offer)
            co_return;
        co_await ensureNoCardWaiting(cart);
        // Copied out because dropCode() clears the cart's own, and it is still needed after the
        // cart has been moved into setCart().
        const CartOffer offer = *cart.offer;
        dropCode(cart, offer);
        co_await setCart(std::move(cart));
        giveCodeBack(offer);
    });
}

QCoro::Task<void> CartService::applyLoyaltyValueReward(std::optional<QString> label, QString programId, double amount)
{
    return m_queue.run([this, label = std::move(label), programId = std::move(programId), amount]() -> QCoro::Task<void> {
        Cart cart = co_await fetchCart();
        const bool present = std::any_of(cart.loyaltyRewards.begin(), cart.loyaltyRewards.end(),
                                         [&](const CartLoyaltyReward& reward) { return reward.programId == programId; });
        // One reward per program: a second call changes nothing, even with another amount.
        if (present)
            co_return;
        co_await ensureNoCardWaiting(cart);
        cart.loyaltyRewards.append(CartLoyaltyReward{.amount = amount, .programId = programId, .label = label});
        co_await setCart(std::move(cart));
    });
}

// Makes one unit of a line free under a loyalty program. A line that is gone or already redeemed
// is left alone without an error, so a repeated call does not give a second unit.
QCoro::Task<void> CartService::redeemLoyaltyItem(QString lineId, QString programId)
{
    return m_queue.run([this, lineId = std::move(lineId), programId = std::move(programId)]() -> QCoro::Task<void> {
        Cart cart = co_await fetchCart();
        const auto found = std::find_if(cart.items.begin(), cart.items.end(),
                                        [&](const CartItem& line) { return line.id == lineId; });
        if (found == cart.items.end() || found->loyaltyProgramId)
            co_return;
        co_await ensureNoCardWaiting(cart);
        CartItem& line = cart.items[std::distance(cart.items.begin(), found)];
        const double quantity = line.quantity.value_or(1);
        // One unit is split off into a line of its own: a quantity of 3 becomes a line of 2 at its
        // usual terms and a new line of 1 with a discount of 100. The copy needs a new id, because
        // lines are looked up by id. Prices are stored, so each is worked out again after its
        // quantity or discount changes.
        if (quantity > 1) {
            line.quantity = quantity - 1;
            line.price = line.totalPrice();
            CartItem free = line;
            free.id = generateId();
            free.quantity = 1;
            free.discount = 100;
            free.loyaltyProgramId = programId;
            free.price = free.totalPrice();
            // `line` refers into this list and must not be used after the append, which may move
            // the items.
            cart.items.append(free);
        } else {
            // With one unit or less there is nothing to split, so the line itself becomes the free
            // one and keeps its id.
            line.discount = 100;
            line.loyaltyProgramId = programId;
            line.price = line.totalPrice();
        }
        co_await setCart(std::move(cart));
    });
}

}  // namespace brelvo
