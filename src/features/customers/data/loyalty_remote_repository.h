#pragma once

// Loyalty programmes, customers' cards and their stamp ledgers in the cloud table, under the
// site's partition: "LOYALTY_PROGRAM#" + programme id, "LOYALTY#" + customer id + "#" +
// programme id, and "LOYALTY_TX#" + customer id + "#" + programme id + "#" + the entry id's two
// parts. There is no local copy: every read goes to the table and fails offline.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "base/di/provider_family.h"
#include "exceptions/app_exception.h"
#include "features/customers/model/loyalty.h"
#include "utils/dynamo_service.h"

#include <QList>
#include <QPair>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// A stamp count set by hand refused because the card's count moved (a stamp earned or taken at a
// till) since it was read; nothing was written.
class LoyaltyCardChangedException : public AppException {
public:
    LoyaltyCardChangedException()
        : AppException(QStringLiteral("The card changed on another till; check the count again."))
    {
    }
};

// A programme save refused because the stored programme is no longer the one its editor read;
// nothing was written. `stored` is the programme as it now stands (none: not there).
class LoyaltyProgramChangedException : public AppException {
public:
    LoyaltyProgramChangedException(const QString& name, std::optional<LoyaltyProgram> stored)
        : AppException(QStringLiteral("\"") + name
                       + QStringLiteral("\" was changed on another device since it was opened, so nothing was saved.")),
          stored(std::move(stored))
    {
    }
    std::optional<LoyaltyProgram> stored;
};

// What a guarded stamp write came to. Any other failure reaches the caller as thrown.
enum class LoyaltyWriteOutcome {
    written,
    alreadyWritten,   // the entry was there: a repeat, and nothing changed
    shortfall,        // a redemption the card's stamps no longer cover: nothing changed
};

class LoyaltyRemoteRepository {
public:
    virtual ~LoyaltyRemoteRepository() = default;
    // Of `siteId`, else of the current site; empty without one. In programme id order.
    virtual QCoro::Task<QList<LoyaltyProgram>> fetchPrograms(bool activeOnly = false,
                                                             std::optional<QString> siteId = std::nullopt) = 0;
    virtual QCoro::Task<QList<LoyaltyEnrollment>> fetchCustomerEnrollments(QString customerId,
                                                                          std::optional<QString> siteId = std::nullopt) = 0;
    // Every card of the current site; empty without one.
    virtual QCoro::Task<QList<LoyaltyEnrollment>> fetchSiteEnrollments() = 0;
    // One card's ledger in the current site, newest first; empty without a site.
    virtual QCoro::Task<QList<LoyaltyTransaction>> fetchTransactions(QString customerId, QString programId) = 0;

    // The writes below need the current site ("No site selected").
    // The whole programme, only over the stored one whose "updAt" is `read` (none: only where no
    // programme of its id is stored yet); `program.lastUpdatedAt` is its new time. A stored
    // programme that already holds this content counts as written; otherwise
    // LoyaltyProgramChangedException.
    virtual QCoro::Task<void> saveProgram(LoyaltyProgram program, std::optional<QString> read) = 0;
    // Only the programme's "active" (and its update time), so another screen's edit of the rest
    // stands; a programme that is not there is not made.
    virtual QCoro::Task<void> setProgramActive(QString programId, bool active) = 0;
    virtual QCoro::Task<void> upsertEnrollment(LoyaltyEnrollment enrollment) = 0;
    // Joins or leaves the programme without touching the stamps; a customer without a card gets
    // one with none.
    virtual QCoro::Task<void> setEnrolled(QString customerId, QString programId, bool enrolled) = 0;
    // The card's count as staff set it, with its override entry, booked once, only while the card
    // still holds `readStamps` (else LoyaltyCardChangedException); the enrolled flag stays as stored.
    virtual QCoro::Task<void> applyTransaction(LoyaltyEnrollment enrollment, int readStamps,
                                               LoyaltyTransaction transaction) = 0;

    // In the given site. The card gains the entry's stamps (a missing card is made enrolled)
    // and the entry is booked, both or neither; a repeat of the entry changes nothing.
    virtual QCoro::Task<LoyaltyWriteOutcome> earn(LoyaltyTransaction transaction, QString siteId) = 0;
    // The card loses the stamps (the entry's delta is negative) only while it holds them.
    virtual QCoro::Task<LoyaltyWriteOutcome> settleRedeem(LoyaltyTransaction transaction, QString siteId) = 0;
};

class LoyaltyTableRepository : public LoyaltyRemoteRepository {
public:
    LoyaltyTableRepository(ProviderContainer& container, DynamoService table)
        : m_container(container), m_table(std::move(table))
    {
    }
    QCoro::Task<QList<LoyaltyProgram>> fetchPrograms(bool activeOnly, std::optional<QString> siteId) override;
    QCoro::Task<QList<LoyaltyEnrollment>> fetchCustomerEnrollments(QString customerId,
                                                                  std::optional<QString> siteId) override;
    QCoro::Task<QList<LoyaltyEnrollment>> fetchSiteEnrollments() override;
    QCoro::Task<QList<LoyaltyTransaction>> fetchTransactions(QString customerId, QString programId) override;
    QCoro::Task<void> saveProgram(LoyaltyProgram program, std::optional<QString> read) override;
    QCoro::Task<void> setProgramActive(QString programId, bool active) override;
    QCoro::Task<void> upsertEnrollment(LoyaltyEnrollment enrollment) override;
    QCoro::Task<void> setEnrolled(QString customerId, QString programId, bool enrolled) override;
    QCoro::Task<void> applyTransaction(LoyaltyEnrollment enrollment, int readStamps,
                                       LoyaltyTransaction transaction) override;
    QCoro::Task<LoyaltyWriteOutcome> earn(LoyaltyTransaction transaction, QString siteId) override;
    QCoro::Task<LoyaltyWriteOutcome> settleRedeem(LoyaltyTransaction transaction, QString siteId) override;

    // The ledger entry's item: key, map form, then the site's ledger index keys. Throws
    // FormatException for an id that is not two parts joined by "#".
    static QJsonObject entryItem(const LoyaltyTransaction& transaction, const QString& siteId);

private:
    std::optional<QString> siteOr(const std::optional<QString>& siteId) const;
    QString requireSite() const;
    QCoro::Task<LoyaltyWriteOutcome> guardedStampWrite(TransactUpdate card, LoyaltyTransaction transaction,
                                                       QString siteId, bool mayFallShort);

    ProviderContainer& m_container;
    DynamoService m_table;
};

// Made again when the current site changes.
extern const Provider<LoyaltyRemoteRepository> loyaltyRemoteRepositoryProvider;

// The current site's programmes; the key is `activeOnly`, true wherever the till reads them.
extern const FutureProviderFamily<QList<LoyaltyProgram>, bool> loyaltyProgramsFutureProvider;
// One programme of the current site, active or not, by its id; none when the site has no such
// programme. No screen reads it: a programme's save marks it stale with the list.
extern const FutureProviderFamily<std::optional<LoyaltyProgram>, QString> loyaltyProgramFutureProvider;
// The customer's cards in the current site, by customer id.
extern const FutureProviderFamily<QList<LoyaltyEnrollment>, QString> customerLoyaltyEnrollmentsFutureProvider;
// Every card of the current site.
extern const FutureProvider<QList<LoyaltyEnrollment>> siteLoyaltyEnrollmentsFutureProvider;
// One card's ledger, newest first, by (customer id, programme id).
extern const FutureProviderFamily<QList<LoyaltyTransaction>, QPair<QString, QString>> loyaltyTransactionsFutureProvider;

}  // namespace brelvo
