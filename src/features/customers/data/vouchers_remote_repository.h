#pragma once

// Gift vouchers in the cloud table, the only reader and writer of their items, under
// "SITE#" + site id: "VOUCHER#" + voucher id, "VOUCHER_TX#" + voucher id + "#" + time + "#" +
// random part for each ledger entry, "VCODE#" + normalised code, the claim that keeps a code to
// one voucher, and "VORDER#" + order id + "#" + voucher id, the link from a sold voucher's order.
// Every change of a balance or status is one guarded transaction with its entry. No local copy:
// every call needs the connection. Reads follow every page.
//
// Vouchers stored before codes were claimed have neither claim nor link. Until the site's
// "VCODE_CLAIMS" mark says every stored voucher has them (`claimStoredCodes`), a look-up that
// finds no claim or link reads the site's vouchers as before.

#include "base/async/task_scope.h"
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

#include <memory>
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
    static inline const QString orderLinkPrefix = QStringLiteral("VORDER#");
    static inline const QString claimsMarkSk = QStringLiteral("VCODE_CLAIMS");

    VouchersRemoteRepository(ProviderContainer& container, DynamoService table, Clock& clock = Clock::system())
        : m_container(container), m_table(std::move(table)), m_clock(clock)
    {
    }

    static QJsonObject voucherItem(const Voucher& voucher, const QString& siteId);
    // Throws FormatException for an entry id without its "#".
    static QJsonObject entryItem(const VoucherTransaction& entry, const QString& siteId);
    static QString entrySk(const QString& voucherId, const QString& entryId);
    static QJsonObject claimItem(const QString& siteId, const QString& normalizedCode, const QString& voucherId);
    static QJsonObject orderLinkItem(const QString& siteId, const QString& orderId, const QString& voucherId);

    struct ClaimsBackfill {
        int claims = 0;   // written by this run
        int links = 0;
        bool alreadyMarked = false;
    };
    // Gives every stored voucher without one its code's claim and, when it was sold, its order's
    // link, then marks the site. A code several unclaimed vouchers share goes to the first in
    // id order, the one the look-up by code answered so far; a claim already stored stays. Each
    // write is create-only, so a run stopped half-way is taken up by the next, two tills may run
    // it at once, and a voucher sold meanwhile keeps the claim its own create made.
    static QCoro::Task<ClaimsBackfill> claimStoredCodes(DynamoService table, QString siteId, Clock& clock);

    // The voucher, its entry, its code's claim and (sold on an order) the order's link to it,
    // each only where none is stored: a code held by another voucher throws
    // VoucherCodeTakenException, a voucher id already stored VoucherExistsException. Without a
    // site id the current site's; none: "No site selected".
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
    QCoro::Task<std::optional<Voucher>> fetchVoucher(QString voucherId, std::optional<QString> siteId = std::nullopt);
    // The code's claim, then its voucher; a site not yet marked reads its vouchers on a miss.
    QCoro::Task<std::optional<Voucher>> fetchVoucherByCode(QString code);
    QCoro::Task<std::optional<VoucherTransaction>> fetchVoucherTransaction(QString voucherId, QString entryId);
    QCoro::Task<QList<Voucher>> fetchAllVouchers();      // newest first
    QCoro::Task<QList<Voucher>> fetchActiveVouchers();   // active or partly used, oldest first
    // The order's links, then each voucher; a site not yet marked reads its vouchers instead.
    QCoro::Task<QList<Voucher>> fetchVouchersByOrderId(QString orderId, std::optional<QString> siteId = std::nullopt);
    QCoro::Task<QList<Voucher>> fetchVouchersByBatchId(QString batchId);
    QCoro::Task<QList<VoucherTransaction>> fetchVoucherTransactions(QString voucherId);   // newest first

private:
    std::optional<QString> siteOr(const std::optional<QString>& siteId) const;
    QString requireSite() const;   // "No site selected"
    QCoro::Task<QList<Voucher>> listVouchers(QString site, std::optional<ItemCondition> filter, bool desc = false,
                                             std::optional<QPair<QString, QString>> between = std::nullopt);
    QCoro::Task<void> guardedChange(QString voucherId, TransactUpdate update, VoucherTransaction transaction);
    QCoro::Task<void> updateWithRetries(QString voucherId, TransactUpdate update);
    // Whether the site carries the mark; once seen, known for this repository's life.
    QCoro::Task<bool> codesClaimed(QString site);

    ProviderContainer& m_container;
    DynamoService m_table;
    Clock& m_clock;
    std::shared_ptr<bool> m_codesClaimed = std::make_shared<bool>(false);
};

// Made again when the current site changes.
extern const Provider<VouchersRemoteRepository> vouchersRemoteRepositoryProvider;
extern const FutureProviderFamily<std::optional<Voucher>, QString> voucherFutureProvider;
extern const FutureProviderFamily<QList<VoucherTransaction>, QString> voucherTransactionsFutureProvider;
extern const FutureProviderFamily<QList<Voucher>, QString> vouchersByBatchIdFutureProvider;

// Runs `claimStoredCodes` for each site made current, once it is, until the site is marked; a
// failed run is tried again at the next change of site or start.
class VoucherClaimsBackfill {
public:
    explicit VoucherClaimsBackfill(ProviderContainer& container);
    void trigger();

private:
    ProviderContainer& m_container;
    QString m_running;   // the site a run is going for
    TaskScope m_tasks;   // last
};

extern const Provider<VoucherClaimsBackfill> voucherClaimsBackfillProvider;

}  // namespace brelvo
