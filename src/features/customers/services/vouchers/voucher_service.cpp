/*
 * Carries vouchers from issue through redemption, refund, voiding and deletion, while the
 * repository holds the stored state. Creations, balance changes and status changes are sent
 * together with a transaction entry. Repeats are recognised by ids derived from the order line or
 * the payment: the stored record is looked up before writing and read back after a clash. Balance
 * writes pass along the balance they were decided on, and when it has moved the voucher is read
 * and judged again, up to a fixed number of attempts. Changes by hand ask for the right before the
 * write and are audited after it.
 */
#include "features/customers/services/vouchers/voucher_service.h"

#include "base/di/settled.h"
#include "core/audit/audit_service.h"
#include "core/session/current_site.h"
#include "exceptions/app_exception.h"
#include "features/customers/data/vouchers_remote_repository.h"
#include "features/customers/model/voucher_code_generator.h"
#include "features/customers/services/money_by_hand.h"
#include "utils/double_extensions.h"
#include "utils/dynamo_service.h"
#include "utils/id_gen.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <stdexcept>

namespace brelvo {

namespace {

// Fixed notation with two decimals for the refusal texts, so 5 reads 5.00.
QString money(double value)
{
    return QString::number(value, 'f', 2);
}

// Takes the part before the first # and accepts it only as 14 digits: 12345678901234#ab gives
// 12345678901234. Anything else gives an empty string, which callers read as "not in the
// time-ordered form".
QString entryIdDigits(const QString& id)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{14}$"));
    const QString time = id.section(QLatin1Char('#'), 0, 0);
    return digits.match(time).hasMatch() ? time : QString();
}

// The issue entry of a voucher just made: its whole value, at its issue time.
VoucherTransaction issueEntryOf(const Voucher& voucher, QString id)
{
    // Copies from the voucher, so its value, order, note, batch and issue time must be set before
    // the call. The code is not among them, which lets the entry be built before a free code has
    // been drawn.
    VoucherTransaction entry;
    entry.voucherId = voucher.id;
    entry.type = VoucherEventType::issue;
    entry.amount = voucher.originalValue;
    entry.balanceAfter = voucher.originalValue;
    entry.orderId = voucher.purchaseOrderId;
    entry.note = voucher.note;
    entry.batchId = voucher.batchId;
    entry.timestamp = voucher.issuedAt;
    entry.id = std::move(id);
    return entry;
}

}  // namespace

VouchersRemoteRepository& CloudVoucherService::repository()
{
    return m_container.read(vouchersRemoteRepositoryProvider);
}

// UTC with milliseconds, so stored times do not depend on the till's time zone and sort as text in
// time order.
QString CloudVoucherService::utcText(const QDateTime& time) const
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

std::optional<QString> CloudVoucherService::expiryAfter(const QDateTime& issuedAt, std::optional<qint64> days)
{
    const qint64 life = days.value_or(defaultExpiryDays);
    if (life < 1)
        return std::nullopt;
    // A day is a flat 24 hours counted in UTC, so a clock change in the local zone cannot shift
    // the expiry. 30 days add 2,592,000 seconds.
    return issuedAt.toUTC().addSecs(life * 24 * 3600).toString(Qt::ISODateWithMs);
}

QCoro::Task<std::optional<QString>> CloudVoucherService::calculateExpiryFromSiteDefault(QDateTime issuedAt)
{
    std::optional<Site> site;
    try {
        site = co_await settledValue(m_container, currentSiteProvider);
    } catch (...) {
        co_return std::nullopt;   // the voucher is issued all the same, without an expiry
    }
    // No site is treated like a failed read and gives no expiry. That differs from a site without
    // the setting, for which expiryAfter falls back to defaultExpiryDays.
    if (!site)
        co_return std::nullopt;
    co_return expiryAfter(issuedAt, site->voucherDefaultExpiryDays);
}

QString CloudVoucherService::issueId(const QString& orderId, const QString& lineKey) const
{
    // Taking the time from the order and not from the clock is what brings a later attempt for the
    // same line to the same id.
    QString time = entryIdDigits(orderId);
    if (time.isEmpty())
        time = timeOrderedId(m_clock).left(14);
    const QByteArray hash =
        QCryptographicHash::hash((orderId + QLatin1Char('#') + lineKey).toUtf8(), QCryptographicHash::Sha256);
    QString random;
    // Each of the first eight hash bytes picks a character by its remainder: with an alphabet of
    // 62, byte 200 would pick index 14. The unsigned cast matters because char may be signed, and
    // bytes above 127 would then be negative.
    for (int i = 0; i < 8; ++i)
        random.append(kAlphanumericAlphabet.at(static_cast<quint8>(hash.at(i)) % kAlphanumericAlphabet.size()));
    return time + QLatin1Char('#') + random;
}

QString CloudVoucherService::redemptionEntryId(const QString& paymentId) const
{
    // Accepts 12345678901234#ab but not 12345678901234#ab#1, which has a second #. An accepted id
    // is used unchanged, and both the repeat check in redeemVoucher and the lookup in
    // reverseRedemption rest on that.
    if (!entryIdDigits(paymentId).isEmpty() && paymentId.count(QLatin1Char('#')) == 1)
        return paymentId;
    return timeOrderedId(m_clock, m_random);
}

// The voucher is taken by reference so that the caller ends up holding the code that was finally
// stored. Only VoucherCodeTakenException leads to another draw; other failures go straight to the
// caller.
QCoro::Task<void> CloudVoucherService::createWithFreeCode(Voucher& voucher, VoucherTransaction entry,
                                                          std::optional<QString> siteId)
{
    VoucherCodeGenerator codes(m_random);
    for (int attempt = 1;; ++attempt) {
        voucher.code = codes.generateCode();
        // Must be renewed with each drawn code, since the till's search compares against this
        // form.
        voucher.normalizedCode = VoucherCodeGenerator::normalizeCode(voucher.code);
        try {
            co_await repository().createVoucher(voucher, entry, siteId);
            co_return;
        } catch (const VoucherCodeTakenException&) {
            // With codeAttempts at 8, seven clashes each lead to a new code and the eighth is
            // passed on.
            if (attempt == codeAttempts)
                throw;
        }
    }
}

QCoro::Task<Voucher> CloudVoucherService::issueVoucher(double amount, std::optional<QString> customerId,
                                                       std::optional<QString> customerName, QString lineKey,
                                                       std::optional<QString> note, QString orderId, QString siteId)
{
    const QString id = issueId(orderId, lineKey);
    // A loop and not a single check: several calls may be waiting on the same try, and the first
    // to resume puts its own in the map. The others have to look again and wait for that one. The
    // local shared pointer keeps the result alive after it has left the map.
    while (const std::shared_ptr<SharedResult<bool>> running = m_issuing.value(id)) {
        try {
            co_await *running;
        } catch (...) {
            // its failure is its caller's; this one tries for itself
        }
    }
    // Nothing is awaited between the empty lookup and the insert, so on one thread no other call
    // for this id can slip in between.
    const auto mine = std::make_shared<SharedResult<bool>>();
    m_issuing.insert(id, mine);
    std::optional<Voucher> issued;
    std::exception_ptr failure;
    // The failure is held back so that the map entry is removed and the waiters are released on
    // both paths. Throwing from here would leave later calls for this id waiting on a result that
    // is never set.
    try {
        issued = co_await issueVoucherNow(amount, std::move(customerId), std::move(customerName), std::move(lineKey),
                                          std::move(note), std::move(orderId), std::move(siteId));
    } catch (...) {
        failure = std::current_exception();
    }
    // Out of the map before the waiters resume, so the next of them goes alone.
    m_issuing.remove(id);
    // Tells the waiters only that this try has ended, not how. Each of them then runs
    // issueVoucherNow itself, where the order lookup can find the voucher made here.
    mine->setValue(true);
    if (failure)
        std::rethrow_exception(failure);
    co_return *issued;
}

QCoro::Task<Voucher> CloudVoucherService::issueVoucherNow(double amount, std::optional<QString> customerId,
                                                          std::optional<QString> customerName, QString lineKey,
                                                          std::optional<QString> note, QString orderId, QString siteId)
{
    const std::optional<QString> site = siteId.isEmpty() ? std::nullopt : std::optional<QString>(siteId);
    // Searches the whole list for the exact line before accepting a voucher without a line key.
    // For an order holding one voucher without a key followed by one for line A, a request for A
    // gets the second.
    const auto already = [&](const QList<Voucher>& made) -> std::optional<Voucher> {
        for (const Voucher& voucher : made)
            if (voucher.lineKey == lineKey)
                return voucher;
        for (const Voucher& voucher : made)
            if (!voucher.lineKey)
                return voucher;   // issued before line keys were recorded
        return std::nullopt;
    };
    if (std::optional<Voucher> found = already(co_await repository().fetchVouchersByOrderId(orderId, site)))
        co_return *found;

    // Read once, so that the issue time, the last update and the start of the expiry are the same
    // moment.
    const QDateTime now = m_clock.now();
    const QString issuedAt = utcText(now);
    Voucher voucher;
    voucher.id = issueId(orderId, lineKey);
    voucher.status = VoucherStatus::active;
    voucher.originalValue = toTwoDecimals(amount);
    // Starts equal to the original value; deletion and re-enabling later compare the two to see
    // whether anything has been spent.
    voucher.currentValue = voucher.originalValue;
    voucher.purchaseOrderId = orderId;
    voucher.lineKey = lineKey;
    voucher.purchasedByCustomerId = customerId;
    voucher.customerName = customerName;
    voucher.note = note;
    voucher.issuedAt = issuedAt;
    voucher.expiresAt = co_await calculateExpiryFromSiteDefault(now);
    voucher.source = VoucherSourceType::standard;
    voucher.lastUpdatedAt = issuedAt;

    // Built once the voucher's fields are filled in, because it copies them. The entry has a
    // time-ordered id of its own, separate from the voucher's.
    const VoucherTransaction entry = issueEntryOf(voucher, timeOrderedId(m_clock, m_random));
    // A flag, because C++ does not allow co_await inside a catch handler; the reads that follow
    // the clash have to wait until it is left.
    bool madeBefore = false;
    try {
        co_await createWithFreeCode(voucher, entry, site);
    } catch (const VoucherExistsException&) {
        madeBefore = true;   // an earlier attempt for this line landed after the read above
    }
    // The line key is compared even after a read by id, because the id holds only eight characters
    // derived from the hash and two lines could in principle share them.
    if (madeBefore) {
        // Its id is this line's: read by its key, also where its order's link was never written.
        if (std::optional<Voucher> found = co_await repository().fetchVoucher(voucher.id, site); found && found->lineKey == lineKey)
            co_return *found;
        if (std::optional<Voucher> found = already(co_await repository().fetchVouchersByOrderId(orderId, site)))
            co_return *found;
        // Neither read gave a voucher for this line, so the clash is reported and no other line's
        // voucher is handed out.
        throw VoucherExistsException();
    }
    co_return voucher;
}

QCoro::Task<VoucherTransaction> CloudVoucherService::redeemVoucher(QString voucherId, QString code, double amount,
                                                                   QString orderId, QString paymentId)
{
    // Worked out once, before the loop, so that all attempts book under the same id, also when the
    // id had to be drawn at random.
    const QString entryId = redemptionEntryId(paymentId);
    const double taken = toTwoDecimals(amount);
    for (int attempt = 1;; ++attempt) {
        const std::optional<Voucher> found = co_await repository().fetchVoucher(voucherId);
        if (!found)
            throw VoucherRedemptionException(QStringLiteral("Voucher not found: ") + code);
        const Voucher& voucher = *found;
        // A payment tried again after its answer was lost is the redemption already booked.
        if (std::optional<VoucherTransaction> booked = co_await repository().fetchVoucherTransaction(voucher.id, entryId))
            co_return *booked;
        // Only a payment that is not booked yet gets this far. The order matters: a payment that
        // emptied the voucher left it fullyUsed, and its repeat would be refused here had the
        // booked entry not been returned first.
        switch (voucher.status) {
        case VoucherStatus::cancelled: throw VoucherRedemptionException(QStringLiteral("Voucher has been cancelled"));
        case VoucherStatus::expired: throw VoucherRedemptionException(QStringLiteral("Voucher has expired"));
        case VoucherStatus::fullyUsed: throw VoucherRedemptionException(QStringLiteral("Voucher has been fully used"));
        default: break;
        }
        // Both sides are compared as rounded amounts, so a stored balance of 9.9999999 does not
        // refuse a payment of 10.00.
        const double balance = toTwoDecimals(voucher.currentValue);
        if (taken > balance)
            throw VoucherRedemptionException(QStringLiteral("Redemption amount ($") + money(taken)
                                             + QStringLiteral(") exceeds voucher balance ($") + money(balance)
                                             + QStringLiteral(")"));
        // Tested on the rounded amount, so 0.004 is refused as well. A negative amount passes the
        // balance check above and would raise the balance if it were let through.
        if (taken <= 0)
            throw VoucherRedemptionException(QStringLiteral("Voucher cannot be redeemed"));
        // Rounded again because subtraction can leave a tail: 0.3 - 0.1 is 0.19999999999999998.
        // The status hangs on this value, as 10.00 less 10.00 must be exactly 0 to give fullyUsed.
        const double left = toTwoDecimals(balance - taken);
        VoucherTransaction entry;
        entry.voucherId = voucher.id;
        entry.type = VoucherEventType::redeem;
        entry.amount = taken;
        entry.balanceAfter = left;
        entry.orderId = orderId;
        entry.paymentId = paymentId;
        entry.idempotencyKey = paymentId;
        entry.timestamp = utcText(m_clock.now());
        entry.id = entryId;
        // Set in the handler and acted on after it, since the stored entry cannot be awaited
        // inside a catch. A changed balance leaves it false, and the loop goes round to read the
        // voucher anew.
        bool booked = false;
        try {
            // The last argument is the balance as it was read, not the rounded one, so that it can
            // be held against the stored value.
            co_await repository().updateVoucherBalance(voucher.id,
                                                       left > 0 ? VoucherStatus::partialUsed : VoucherStatus::fullyUsed,
                                                       entry, left, voucher.currentValue);
            co_return entry;
        } catch (const VoucherEntryExistsException&) {
            booked = true;   // the same payment landed meanwhile
        } catch (const VoucherChangedException&) {
            // Another till moved the balance or the status: decide again on what it left.
            if (attempt == redeemAttempts)
                throw;
        }
        // Answers with the stored entry and not the one built above, whose time and balance may
        // differ from what was booked.
        if (booked) {
            if (std::optional<VoucherTransaction> stored =
                    co_await repository().fetchVoucherTransaction(voucher.id, entryId))
                co_return *stored;
            throw VoucherEntryExistsException();
        }
    }
}

QCoro::Task<std::optional<VoucherTransaction>> CloudVoucherService::reverseRedemption(QString voucherId,
                                                                                      QString paymentId)
{
    // Finds the redemption by the id redeemVoucher booked it under, so both methods must derive it
    // through redemptionEntryId.
    const std::optional<VoucherTransaction> taken =
        co_await repository().fetchVoucherTransaction(voucherId, redemptionEntryId(paymentId));
    // An entry of another type under this id is not money taken by a payment, so it is answered
    // like a missing one, with no refund and no error.
    if (!taken || taken->type != VoucherEventType::redeem)
        co_return std::nullopt;
    // Keyed to the payment, so a second reversal of it finds the first.
    const QString entryId = taken->id + QStringLiteral("R");
    // Both handlers at the end of the loop lead back to this lookup. For a redemption
    // 12345678901234#ab it asks for 12345678901234#abR.
    for (int attempt = 1;; ++attempt) {
        if (std::optional<VoucherTransaction> done = co_await repository().fetchVoucherTransaction(voucherId, entryId))
            co_return done;
        const std::optional<Voucher> voucher = co_await repository().fetchVoucher(voucherId);
        if (!voucher)
            throw VoucherRedemptionException(QStringLiteral("Voucher not found: ") + voucherId);
        // Added to the present balance, not reset to the one before the payment, so that
        // redemptions made since then stand. Of a 50.00 voucher, 20.00 went to this payment and
        // 10.00 to another: 20.00 is left, and 40.00 after the refund.
        const double back = toTwoDecimals(voucher->currentValue + taken->amount);
        VoucherTransaction entry;
        entry.voucherId = voucherId;
        entry.type = VoucherEventType::refund;
        entry.amount = taken->amount;
        entry.balanceAfter = back;
        entry.orderId = taken->orderId;
        entry.paymentId = paymentId;
        entry.idempotencyKey = entryId;
        entry.note = QStringLiteral("The payment did not reach its order");
        entry.timestamp = utcText(m_clock.now());
        entry.id = entryId;
        // A cancelled or expired voucher gets its money back but keeps its status, so the refund
        // does not make it spendable again. Otherwise the balance decides, which reopens a
        // fullyUsed voucher as partialUsed or, with its whole value back, as active.
        const VoucherStatus status = voucher->status == VoucherStatus::cancelled || voucher->status == VoucherStatus::expired
                                         ? voucher->status
                                     : back < toTwoDecimals(voucher->originalValue) ? VoucherStatus::partialUsed
                                                                                    : VoucherStatus::active;
        try {
            // The status read goes along as well as the balance, because the new status was chosen
            // from it and a void in the meantime changes the status without moving money.
            co_await repository().creditVoucherBalance(voucherId, status, entry, back, voucher->currentValue,
                                                       voucher->status);
            co_return entry;
        } catch (const VoucherEntryExistsException&) {
            // reversed meanwhile: read back above
        } catch (const VoucherChangedException&) {
            if (attempt == redeemAttempts)
                throw;
        }
    }
}

// A status change moves no money: the entry carries the balance as it stands.
VoucherTransaction CloudVoucherService::statusEntry(const Voucher& voucher, VoucherEventType type,
                                                    const QString& userId, QString note)
{
    VoucherTransaction entry;
    entry.voucherId = voucher.id;
    entry.type = type;
    // The amount is the balance the change applies to, not a movement, which is why it equals
    // balanceAfter.
    entry.amount = voucher.currentValue;
    entry.balanceAfter = voucher.currentValue;
    entry.userId = userId;
    entry.note = std::move(note);
    entry.timestamp = utcText(m_clock.now());
    entry.id = timeOrderedId(m_clock, m_random);
    return entry;
}

QCoro::Task<VoucherTransaction> CloudVoucherService::voidVoucher(QString userId, QString voucherId)
{
    const std::optional<Voucher> voucher = co_await repository().fetchVoucher(voucherId);
    if (!voucher)
        throw VoucherRedemptionException(QStringLiteral("Voucher not found: ") + voucherId);
    // Asks the same rule as the till's search, so what can be voided is what could still be
    // redeemed.
    if (!VoucherStatuses::redeemable(voucher->status))
        throw VoucherRedemptionException(QStringLiteral("Cannot void a voucher that is already ")
                                         + spokenName(voucher->status));
    const VoucherTransaction entry =
        statusEntry(*voucher, VoucherEventType::void_, userId, QStringLiteral("Voided by user"));
    // Asked after the voucher's own rules, so a refusal over its status comes first, but before
    // anything is written.
    co_await requireMoneyByHandRight(m_container);
    co_await repository().voidVoucher(voucher->id, entry);
    // Passes the voucher as read before the write, so its status is still the one the audit needs
    // as statusBefore.
    co_await auditStatusChange(AuditAction::voucherVoided, *voucher, VoucherStatus::cancelled);
    co_return entry;
}

QCoro::Task<VoucherTransaction> CloudVoucherService::reinstateVoucher(QString userId, QString voucherId)
{
    const std::optional<Voucher> voucher = co_await repository().fetchVoucher(voucherId);
    if (!voucher)
        throw VoucherRedemptionException(QStringLiteral("Voucher not found: ") + voucherId);
    // Expired and used-up vouchers are turned away as well; re-enabling undoes a void and nothing
    // else.
    if (voucher->status != VoucherStatus::cancelled)
        throw VoucherRedemptionException(QStringLiteral("Only a cancelled voucher can be re-enabled (this one is ")
                                         + spokenName(voucher->status) + QStringLiteral(")"));
    // The status is worked out from the balance and not remembered from before the void: 50 of 50
    // gives active, 20 of 50 partialUsed, and 0 fullyUsed.
    const VoucherStatus restored = voucher->currentValue >= voucher->originalValue ? VoucherStatus::active
                                   : voucher->currentValue > 0                    ? VoucherStatus::partialUsed
                                                                                   : VoucherStatus::fullyUsed;
    const VoucherTransaction entry =
        statusEntry(*voucher, VoucherEventType::reinstate, userId, QStringLiteral("Re-enabled by user"));
    co_await requireMoneyByHandRight(m_container);
    co_await repository().reinstateVoucher(voucher->id, restored, entry);
    co_await auditStatusChange(AuditAction::voucherReinstated, *voucher, restored);
    co_return entry;
}

QCoro::Task<void> CloudVoucherService::deleteVoucher(QString voucherId)
{
    const std::optional<Voucher> voucher = co_await repository().fetchVoucher(voucherId);
    if (!voucher)
        throw VoucherRedemptionException(QStringLiteral("Voucher not found: ") + voucherId);
    // A balance below the original value means money has been spent, and deleting the voucher
    // would take the record it was spent from.
    if (voucher->currentValue < voucher->originalValue)
        throw VoucherRedemptionException(QStringLiteral("Cannot delete a voucher that has been redeemed. Void it instead."));
    co_await requireMoneyByHandRight(m_container);
    co_await repository().deleteVoucher(voucher->id);
    // Written from the copy read before the deletion, so the audit event keeps the code, value,
    // status and balance once the voucher itself is gone.
    QJsonObject details{{"code", voucher->code},
                        {"amount", voucher->originalValue},
                        {"statusBefore", dbName(voucher->status)},
                        {"balanceBefore", voucher->currentValue}};
    if (voucher->batchId)
        details.insert("batchId", *voucher->batchId);
    co_await m_container.read(auditServiceProvider)
        .logEvent(AuditAction::voucherDeleted, std::move(details), QStringLiteral("VOUCHER"), voucher->id);
}

// The voucher is taken by value, so the coroutine owns its copy while it is suspended. Callers
// must pass the voucher in its state before the change and give the new status separately.
QCoro::Task<void> CloudVoucherService::auditStatusChange(AuditAction action, Voucher voucher, VoucherStatus after)
{
    const QJsonObject details{{"code", voucher.code},
                              {"amount", voucher.currentValue},
                              {"statusBefore", dbName(voucher.status)},
                              {"statusAfter", dbName(after)}};
    co_await m_container.read(auditServiceProvider).logEvent(action, details, QStringLiteral("VOUCHER"), voucher.id);
}

QCoro::Task<std::optional<Voucher>> CloudVoucherService::lookupVoucherByCode(QString code)
{
    // No status is checked here, unlike in the search below, so the caller has to look at the
    // status of what it gets.
    co_return co_await repository().fetchVoucherByCode(code);
}

QCoro::Task<QList<Voucher>> CloudVoucherService::searchVouchersForRedemption(QString query)
{
    const QString normal = VoucherCodeGenerator::normalizeCode(query);
    if (normal.isEmpty())
        co_return QList<Voucher>{};
    // An exact hit ends the search only when it can be redeemed. A used or cancelled one falls
    // through to the partial matches.
    if (const std::optional<Voucher> exact = co_await repository().fetchVoucherByCode(normal);
        exact && VoucherStatuses::redeemable(exact->status))
        co_return QList<Voucher>{*exact};
    // The exact lookup has already run, so a single character loses only the partial search, where
    // it would match far too much.
    if (normal.size() < 2)
        co_return QList<Voucher>{};
    QList<Voucher> found;
    for (const Voucher& voucher : co_await repository().fetchActiveVouchers()) {
        if (!VoucherStatuses::redeemable(voucher.status))
            continue;
        const QString reference = voucher.normalizedReferenceId.value_or(QString()).toUpper();
        // A match anywhere counts: AB12 finds a code containing XAB12Y as well as a reference
        // ending in AB12.
        if (voucher.normalizedCode.toUpper().contains(normal) || (!reference.isEmpty() && reference.contains(normal)))
            found.append(voucher);
    }
    co_return found;
}

QCoro::Task<QList<Voucher>> CloudVoucherService::issueBulkSponsoredVouchers(std::optional<QString> note, int quantity,
                                                                            double value)
{
    // Checked before the right is asked for and before any voucher is made, so a refused quantity
    // leaves nothing behind.
    if (quantity < 1 || quantity > 100)
        throw AppException(QStringLiteral("Quantity must be between 1 and 100"));
    co_await requireMoneyByHandRight(m_container);
    const QDateTime now = m_clock.now();
    // Batch id, issue time and expiry are fixed before the loop and shared by the whole batch; the
    // vouchers differ in their ids and codes.
    const QString batchId = DynamoService::getDateAsIdString(now, 8) + QLatin1Char('#') + idGen8(m_random);
    const QString issuedAt = utcText(now);
    const std::optional<QString> expiry = co_await calculateExpiryFromSiteDefault(now);
    QList<Voucher> made;
    for (int i = 0; i < quantity; ++i) {
        Voucher voucher;
        voucher.id = timeOrderedId(m_clock, m_random);
        voucher.status = VoucherStatus::active;
        voucher.originalValue = toTwoDecimals(value);
        voucher.currentValue = voucher.originalValue;
        voucher.note = note;
        voucher.issuedAt = issuedAt;
        voucher.expiresAt = expiry;
        voucher.source = VoucherSourceType::sponsored;
        voucher.batchId = batchId;
        voucher.lastUpdatedAt = issuedAt;
        // The entry takes its batch id from the voucher, so that must be set by now. The voucher
        // is added to the result only after this call, which fills in the code it was stored
        // under.
        co_await createWithFreeCode(voucher, issueEntryOf(voucher, timeOrderedId(m_clock, m_random)), std::nullopt);
        made.append(voucher);
    }
    // One event stands for the whole batch, logged under the batch id once the last voucher has
    // been created. A missing note is recorded as null.
    co_await m_container.read(auditServiceProvider)
        .logEvent(AuditAction::sponsoredVouchersIssued,
                  QJsonObject{{"batchId", batchId},
                              {"quantity", quantity},
                              {"value", toTwoDecimals(value)},
                              {"note", note ? QJsonValue(*note) : QJsonValue()}},
                  QStringLiteral("VOUCHER_BATCH"), batchId);
    co_return made;
}

}  // namespace brelvo
