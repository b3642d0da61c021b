#pragma once

// Gift vouchers to issue once the device is back online: changes of entity type
// "voucherIssue", operation "create", record id the order id, data {"amount", "orderId",
// "lineKey"} and, when known, "customerName", "customerId" and "note". They live only in the
// change log; sending one issues the voucher of that order line, once however often it is sent.

#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "core/sync/sync_repository.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class VoucherIssueSyncRepository : public SyncRepository {
public:
    static inline const QString entityType = QStringLiteral("voucherIssue");

    // Completes once the change is queued; fails as recording a change fails.
    virtual QCoro::Task<void> record(double amount, std::optional<QString> customerId,
                                     std::optional<QString> customerName, QString lineKey,
                                     std::optional<QString> note, QString orderId) = 0;

    // Vouchers keep no local copy.
    AfterCommit applyCreate(const QJsonObject&) override { return {}; }
    AfterCommit applyUpdate(const QJsonObject&) override { return {}; }
    AfterCommit applyDelete(const QJsonObject&) override;
};

class VoucherIssueQueue : public VoucherIssueSyncRepository {
public:
    explicit VoucherIssueQueue(ProviderContainer& container) : m_container(container) {}

    QCoro::Task<void> record(double amount, std::optional<QString> customerId, std::optional<QString> customerName,
                             QString lineKey, std::optional<QString> note, QString orderId) override;
    // Issues through the voucher service in the change's site; a data map of the wrong shape fails.
    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override;

private:
    ProviderContainer& m_container;
};

extern const Provider<VoucherIssueSyncRepository> voucherIssueSyncRepositoryProvider;

}  // namespace brelvo
