#pragma once

// Bookkeeping a finished sale queues for the customer records: a layby's paid total and an
// account customer's loyalty. Both go through the offline change queue.

#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "core/sync/sync_repository.h"
#include "features/pos/model/cart.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// "laybyPayment" changes: create only, data {"laybyId", "cartTotalPaid"}, record id the layby
// id. They live only in the change log; sending one brings the layby's amount paid up to the
// order's paid total, so a repeat or a later total applies only what is still missing.
class LaybyPaymentSyncRepository : public SyncRepository {
public:
    static inline const QString entityType = QStringLiteral("laybyPayment");

    explicit LaybyPaymentSyncRepository(ProviderContainer& container) : m_container(container) {}
    // Completes when the change is queued; a failure reaches the caller.
    QCoro::Task<void> record(QString laybyId, double cartTotalPaid);

    AfterCommit applyCreate(const QJsonObject&) override { return {}; }
    AfterCommit applyUpdate(const QJsonObject&) override { return {}; }
    AfterCommit applyDelete(const QJsonObject&) override;   // "Layby payments are create-only"
    // In the change's site; a data map of the wrong shape fails.
    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override;

private:
    ProviderContainer& m_container;
};

// "loyalty" changes: create only, data {"cart": the cart's JSON text, "userId"}. Sending one
// settles the rewards the order took, then earns its stamps, in the change's site; every write
// is booked once, so a repeat changes nothing. A change of another site waits for that site.
class LoyaltySyncRepository : public SyncRepository {
public:
    static inline const QString entityType = QStringLiteral("loyalty");

    explicit LoyaltySyncRepository(ProviderContainer& container) : m_container(container) {}
    // Only for a cart with a customer account; settles its rewards and stamps once sent.
    QCoro::Task<void> queueForCompletedOrder(Cart cart, std::optional<QString> userId);

    AfterCommit applyCreate(const QJsonObject&) override { return {}; }
    AfterCommit applyUpdate(const QJsonObject&) override { return {}; }
    AfterCommit applyDelete(const QJsonObject&) override;   // "Loyalty settlement events are create-only"
    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override;

private:
    ProviderContainer& m_container;
};

inline const Provider<LaybyPaymentSyncRepository> laybyPaymentSyncRepositoryProvider{
    [](Ref& ref) { return std::make_unique<LaybyPaymentSyncRepository>(ref.container()); }};
inline const Provider<LoyaltySyncRepository> loyaltySyncRepositoryProvider{
    [](Ref& ref) { return std::make_unique<LoyaltySyncRepository>(ref.container()); }};

}  // namespace brelvo
