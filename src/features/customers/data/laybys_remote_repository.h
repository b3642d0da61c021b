#pragma once

// Laybys in the cloud table, the only reader and writer of their items, under "SITE#" + site
// id: "LAYBY#" + layby id, "LAYBY_TX#" + layby id + "#" + time + "#" + random part for each
// ledger entry, and "LAYBYORD#" + order id, the claim that keeps an order to one layby. Every
// change of money or status is one guarded transaction with its entry. No local copy: every
// call needs the connection. Reads follow every page.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "base/di/provider_family.h"
#include "exceptions/app_exception.h"
#include "features/customers/model/layby.h"
#include "utils/dynamo_service.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// A guarded write refused because the layby no longer stands as read (its amount paid moved,
// or it is no longer active); nothing was written.
class LaybyChangedException : public AppException {
public:
    LaybyChangedException()
        : AppException(QStringLiteral("This layby was changed on another till. Open it again and retry."))
    {
    }
};

// A payment refused because its entry is booked already (another till sent it first).
class LaybyPaymentBookedException : public AppException {
public:
    LaybyPaymentBookedException() : AppException(QStringLiteral("This layby payment was recorded already.")) {}
};

// A cancel refused because the layby's order is not in the cloud table; nothing was written.
class LaybyOrderMissingException : public AppException {
public:
    LaybyOrderMissingException()
        : AppException(QStringLiteral(
              "The layby's order is not in the cloud yet, so the layby was not cancelled. Try again once the "
              "order has been sent."))
    {
    }
};

class LaybysRemoteRepository {
public:
    static inline const QString laybyPrefix = QStringLiteral("LAYBY#");
    static inline const QString entryPrefix = QStringLiteral("LAYBY_TX#");
    static inline const QString claimPrefix = QStringLiteral("LAYBYORD#");

    LaybysRemoteRepository(ProviderContainer& container, DynamoService table)
        : m_container(container), m_table(std::move(table))
    {
    }

    // `gsiTime` is the time part of "gsi1_sk".
    static QJsonObject laybyItem(const Layby& layby, const QString& siteId, const QString& gsiTime);
    // Throws FormatException for an entry id without its "#".
    static QJsonObject entryItem(const LaybyTransaction& entry, const QString& siteId);
    static QString entrySk(const QString& laybyId, const QString& entryId);

    // Without a site id the current site's; none: none or empty, and no cloud call.
    QCoro::Task<std::optional<Layby>> fetchLayby(QString laybyId, std::optional<QString> siteId = std::nullopt);
    // Newest first.
    QCoro::Task<QList<LaybyTransaction>> fetchLaybyTransactions(QString laybyId, std::optional<QString> siteId = std::nullopt);
    QCoro::Task<QList<Layby>> fetchActiveLaybys();   // oldest first
    QCoro::Task<QList<Layby>> fetchAllLaybys();      // newest first
    // The order's layby in any status: the one its claim names, else (made before claims) the
    // oldest whose order it is.
    QCoro::Task<std::optional<Layby>> fetchLaybyByOrderId(QString orderId);

    // The layby, its creation entry and the claim of its order, each only where none is stored.
    // Gives the layby made, or the one that holds the order's claim already.
    QCoro::Task<Layby> createLayby(Layby layby, LaybyTransaction creation);
    // Only while the stored amount paid is `readPaid`, the layby is active and the total is at
    // least `newPaid`, else LaybyChangedException; an entry id booked already:
    // LaybyPaymentBookedException.
    QCoro::Task<void> applyPayment(QString laybyId, LaybyStatus newStatus, LaybyTransaction payment,
                                   std::optional<QString> siteId, double newPaid, double readPaid);
    // The layby cancelled, its entry, and `unlinkOrder` (the order's update) in one transaction,
    // only while the layby is active (else LaybyChangedException) and its order is stored (else
    // LaybyOrderMissingException).
    QCoro::Task<void> cancelLayby(QString laybyId, LaybyTransaction cancel, TransactUpdate unlinkOrder);

private:
    std::optional<QString> siteOr(const std::optional<QString>& siteId) const;
    QString requireSite(const std::optional<QString>& siteId = std::nullopt) const;   // "No site selected"
    QCoro::Task<QList<Layby>> listLaybys(QString site, bool desc, std::optional<ItemCondition> filter = std::nullopt);

    ProviderContainer& m_container;
    DynamoService m_table;
};

// Made again when the current site changes.
extern const Provider<LaybysRemoteRepository> laybysRemoteRepositoryProvider;
extern const FutureProviderFamily<std::optional<Layby>, QString> laybyFutureProvider;
extern const FutureProviderFamily<QList<LaybyTransaction>, QString> laybyTransactionsFutureProvider;

}  // namespace brelvo
