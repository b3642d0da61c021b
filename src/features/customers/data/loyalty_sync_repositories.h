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

// "laybyPayment" changes: create only, data {"laybyId", "payments": [{"id", "amount", "ts"}]},
// record id the layby id. They live only in the change log; sending one applies each payment
// the order held once, by its id, so payments taken on two tills (one offline) all count. A
// change of the older form {"laybyId", "cartTotalPaid"} brings the amount paid up to that total.
class LaybyPaymentSyncRepository : public SyncRepository {
public:
    static inline const QString entityType = QStringLiteral("laybyPayment");

    explicit LaybyPaymentSyncRepository(ProviderContainer& container) : m_container(container) {}
    // Completes when the change is queued; a failure reaches the caller.
    QCoro::Task<void> record(QString laybyId, const Cart& order);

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
