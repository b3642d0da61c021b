#pragma once

// Gift vouchers in the cloud table, the only reader and writer of their items, under
// "SITE#" + site id: "VOUCHER#" + voucher id, "VOUCHER_TX#" + voucher id + "#" + time + "#" +
// random part for each ledger entry, and "VCODE#" + normalised code, the claim that keeps a
// code to one voucher. Every change of a balance or status is one guarded transaction with its
// entry. No local copy: every call needs the connection. Reads follow every page.

#include "base/clock.h"
#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "base/di/provider_family.h"
#include "exceptions/app_exception.h"
#include "features/customers/model/voucher.h"
#include "utils/dynamo_service.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// A create refused because another voucher holds the code; nothing was written.
class VoucherCodeTakenException : public AppException {
public:
    VoucherCodeTakenException() : AppException(QStringLiteral("This voucher code is already in use")) {}
};

// A create refused because a voucher with that id is stored already; nothing was written.
class VoucherExistsException : public AppException {
public:
    VoucherExistsException() : AppException(QStringLiteral("This voucher has already been issued")) {}
};

// A redemption whose entry id is booked already; nothing was written.
class VoucherEntryExistsException : public AppException {
public:
    VoucherEntryExistsException() : AppException(QStringLiteral("This voucher payment is already recorded")) {}
};

// A guarded change whose voucher no longer stood as read (balance or status moved); nothing was written.
class VoucherChangedException : public AppException {
public:
    VoucherChangedException()
        : AppException(QStringLiteral("This voucher was changed on another till. Open it again and retry."))
    {
    }
};

class VouchersRemoteRepository {
public:
    static inline const QString voucherPrefix = QStringLiteral("VOUCHER#");
    static inline const QString entryPrefix = QStringLiteral("VOUCHER_TX#");
    static inline const QString codePrefix = QStringLiteral("VCODE#");

    VouchersRemoteRepository(ProviderContainer& container, DynamoService table, Clock& clock = Clock::system())
        : m_container(container), m_table(std::move(table)), m_clock(clock)
    {
    }

    static QJsonObject voucherItem(const Voucher& voucher, const QString& siteId);
    // Throws FormatException for an entry id without its "#".
    static QJsonObject entryItem(const VoucherTransaction& entry, const QString& siteId);
    static QString entrySk(const QString& voucherId, const QString& entryId);

    // The voucher, its entry and its code's claim, each only where none is stored: a code held
    // by another voucher throws VoucherCodeTakenException, a voucher id already stored
    // VoucherExistsException. Without a site id the current site's; none: "No site selected".
    QCoro::Task<void> createVoucher(Voucher voucher, VoucherTransaction transaction,
                                    std::optional<QString> siteId = std::nullopt);
    // Only while the stored balance is `readBalance` and the voucher is active or partly used
    // (else VoucherChangedException); an entry id booked already: VoucherEntryExistsException.
    QCoro::Task<void> updateVoucherBalance(QString voucherId, VoucherStatus newStatus, VoucherTransaction transaction,
                                           double newBalance, double readBalance);
    // Money given back: only while the stored balance and status are the ones read (else
    // VoucherChangedException); an entry id booked already: VoucherEntryExistsException.
    QCoro::Task<void> creditVoucherBalance(QString voucherId, VoucherStatus newStatus, VoucherTransaction transaction,
                                           double newBalance, double readBalance, VoucherStatus readStatus);
    // Only while active or partly used, else VoucherChangedException.
    QCoro::Task<void> voidVoucher(QString voucherId, VoucherTransaction transaction);
    // Only while cancelled, else VoucherChangedException.
    QCoro::Task<void> reinstateVoucher(QString voucherId, VoucherStatus status, VoucherTransaction transaction);
    // The voucher, every entry and its code's claim, only while nothing was redeemed (else
    // VoucherChangedException). A ledger too long for one transaction is refused.
    QCoro::Task<void> deleteVoucher(QString voucherId);
    QCoro::Task<void> updateVoucherReferenceId(QString voucherId, std::optional<QString> referenceId);
    QCoro::Task<void> updateVoucherNote(QString voucherId, std::optional<QString> note);

    // Without a current site: none or empty, and no cloud call.
    QCoro::Task<std::optional<Voucher>> fetchVoucher(QString voucherId);
    QCoro::Task<std::optional<Voucher>> fetchVoucherByCode(QString code);
    QCoro::Task<std::optional<VoucherTransaction>> fetchVoucherTransaction(QString voucherId, QString entryId);
    QCoro::Task<QList<Voucher>> fetchAllVouchers();      // newest first
    QCoro::Task<QList<Voucher>> fetchActiveVouchers();   // active or partly used, oldest first
    QCoro::Task<QList<Voucher>> fetchVouchersByOrderId(QString orderId, std::optional<QString> siteId = std::nullopt);
    QCoro::Task<QList<Voucher>> fetchVouchersByBatchId(QString batchId);
    QCoro::Task<QList<VoucherTransaction>> fetchVoucherTransactions(QString voucherId);   // newest first

private:
    std::optional<QString> siteOr(const std::optional<QString>& siteId) const;
    QString requireSite() const;   // "No site selected"
    QCoro::Task<QList<Voucher>> listVouchers(QString site, std::optional<ItemCondition> filter, bool desc = false);
    QCoro::Task<void> guardedChange(QString voucherId, TransactUpdate update, VoucherTransaction transaction);
    QCoro::Task<void> updateWithRetries(QString voucherId, TransactUpdate update);

    ProviderContainer& m_container;
    DynamoService m_table;
    Clock& m_clock;
};

// Made again when the current site changes.
extern const Provider<VouchersRemoteRepository> vouchersRemoteRepositoryProvider;
extern const FutureProviderFamily<std::optional<Voucher>, QString> voucherFutureProvider;
extern const FutureProviderFamily<QList<VoucherTransaction>, QString> voucherTransactionsFutureProvider;
extern const FutureProviderFamily<QList<Voucher>, QString> vouchersByBatchIdFutureProvider;

}  // namespace brelvo
