#pragma once

// The rules of a gift voucher's life: issued once per sold unit, redeemed in part or whole,
// voided and re-enabled, deleted when issued by mistake, found at the till, and given away in
// sponsored batches. Every change goes through the voucher repository's guarded transactions.

#include "base/async/shared_result.h"
#include "base/clock.h"
#include "base/clock_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "base/random_source.h"
#include "core/audit/audit_event.h"
#include "exceptions/app_exception.h"
#include "features/customers/model/voucher.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

class VouchersRemoteRepository;

// A refusal by the voucher rules, with the sentence staff see.
class VoucherRedemptionException : public AppException {
public:
    using AppException::AppException;
};

// Gift vouchers of the current site.
class VoucherService {
public:
    virtual ~VoucherService() = default;
    // The order's voucher for `lineKey` when one was issued already (else one without a line
    // key), or a new voucher of `amount` with its issue record. Fails when the cloud cannot be
    // reached.
    virtual QCoro::Task<Voucher> issueVoucher(double amount, std::optional<QString> customerId,
                                              std::optional<QString> customerName, QString lineKey,
                                              std::optional<QString> note, QString orderId, QString siteId) = 0;
    // Takes `amount` off the voucher with that id (the one staff chose: codes of older vouchers
    // can repeat) as the payment `paymentId`; the entry booked for that payment already when there
    // is one. `code` names it in a refusal.
    // Gives back what the payment `paymentId` took off the voucher, as a refund entry booked once
    // under that payment; none when the payment took nothing.
    virtual QCoro::Task<std::optional<VoucherTransaction>> reverseRedemption(QString voucherId, QString paymentId) = 0;
    virtual QCoro::Task<VoucherTransaction> redeemVoucher(QString voucherId, QString code, double amount,
                                                          QString orderId, QString paymentId) = 0;
    // Voiding, re-enabling, deleting and sponsored batches are money changed by hand: each needs
    // the settings right (MoneyByHandRefusedException) and is audited with its values.
    virtual QCoro::Task<VoucherTransaction> voidVoucher(QString userId, QString voucherId) = 0;
    virtual QCoro::Task<VoucherTransaction> reinstateVoucher(QString userId, QString voucherId) = 0;
    // Only a voucher nothing was redeemed from.
    virtual QCoro::Task<void> deleteVoucher(QString voucherId) = 0;
    virtual QCoro::Task<std::optional<Voucher>> lookupVoucherByCode(QString code) = 0;
    // Redeemable vouchers: the one with that exact code, else (from two characters) those whose
    // code or reference holds the text.
    virtual QCoro::Task<QList<Voucher>> searchVouchersForRedemption(QString query) = 0;
    // 1 to 100 vouchers of `value` in one batch; std::invalid_argument otherwise.
    virtual QCoro::Task<QList<Voucher>> issueBulkSponsoredVouchers(std::optional<QString> note, int quantity,
                                                                   double value) = 0;
};

class CloudVoucherService : public VoucherService {
public:
    static constexpr int defaultExpiryDays = 1095;
    // New codes drawn for one voucher before a run of clashes is given up.
    static constexpr int codeAttempts = 8;
    // Readings of a voucher that another till keeps changing before a redemption gives up.
    static constexpr int redeemAttempts = 5;

    CloudVoucherService(ProviderContainer& container, const Clock& clock = Clock::system(),
                        RandomSource& random = RandomSource::secure())
        : m_container(container), m_clock(clock), m_random(random)
    {
    }

    QCoro::Task<Voucher> issueVoucher(double amount, std::optional<QString> customerId,
                                      std::optional<QString> customerName, QString lineKey, std::optional<QString> note,
                                      QString orderId, QString siteId) override;
    QCoro::Task<VoucherTransaction> redeemVoucher(QString voucherId, QString code, double amount, QString orderId,
                                                  QString paymentId) override;
    QCoro::Task<std::optional<VoucherTransaction>> reverseRedemption(QString voucherId, QString paymentId) override;
    QCoro::Task<VoucherTransaction> voidVoucher(QString userId, QString voucherId) override;
    QCoro::Task<VoucherTransaction> reinstateVoucher(QString userId, QString voucherId) override;
    QCoro::Task<void> deleteVoucher(QString voucherId) override;
    QCoro::Task<std::optional<Voucher>> lookupVoucherByCode(QString code) override;
    QCoro::Task<QList<Voucher>> searchVouchersForRedemption(QString query) override;
    QCoro::Task<QList<Voucher>> issueBulkSponsoredVouchers(std::optional<QString> note, int quantity,
                                                           double value) override;

    // The expiry of a voucher issued at `issuedAt` for `days` (none: 1095; below 1: never).
    static std::optional<QString> expiryAfter(const QDateTime& issuedAt, std::optional<qint64> days);
    // The voucher id of one order line, the same on every attempt: the order's 14 digits (now's
    // for an order id without them), "#", 8 characters hashed from the order and the line.
    QString issueId(const QString& orderId, const QString& lineKey) const;
    // A redemption's entry id: the payment's id when it has the time-ordered form.
    QString redemptionEntryId(const QString& paymentId) const;

private:
    VouchersRemoteRepository& repository();
    QCoro::Task<Voucher> issueVoucherNow(double amount, std::optional<QString> customerId,
                                         std::optional<QString> customerName, QString lineKey,
                                         std::optional<QString> note, QString orderId, QString siteId);
    QCoro::Task<std::optional<QString>> calculateExpiryFromSiteDefault(QDateTime issuedAt);
    // Creates the voucher, drawing a new code while another voucher holds the one drawn.
    QCoro::Task<void> createWithFreeCode(Voucher& voucher, VoucherTransaction entry, std::optional<QString> siteId);
    QString utcText(const QDateTime& time) const;
    QCoro::Task<void> auditStatusChange(AuditAction action, Voucher voucher, VoucherStatus after);
    VoucherTransaction statusEntry(const Voucher& voucher, VoucherEventType type, const QString& userId, QString note);

    ProviderContainer& m_container;
    const Clock& m_clock;
    RandomSource& m_random;
    // The issues under way on this device, by voucher id: the queued issue of a line waits for
    // the till's own try of it, and the other way round.
    QHash<QString, std::shared_ptr<SharedResult<bool>>> m_issuing;
};

inline const Provider<VoucherService> voucherServiceProvider{[](Ref& ref) {
    return std::shared_ptr<VoucherService>(std::make_shared<CloudVoucherService>(ref.container(), ref.read(clockProvider)));
}};

}  // namespace brelvo
