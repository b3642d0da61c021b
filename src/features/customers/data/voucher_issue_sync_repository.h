#pragma once

#include "base/di/provider.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// Gift vouchers to issue once the device is back online: entity type "voucherIssue", record id
// the order id.
class VoucherIssueSyncRepository {
public:
    static inline const QString entityType = QStringLiteral("voucherIssue");

    virtual ~VoucherIssueSyncRepository() = default;
    // Completes once the change is queued.
    virtual QCoro::Task<void> record(double amount, std::optional<QString> customerId,
                                     std::optional<QString> customerName, QString lineKey,
                                     std::optional<QString> note, QString orderId) = 0;
};

// Bound by the customers feature, which also sends these changes.
inline const Provider<VoucherIssueSyncRepository> voucherIssueSyncRepositoryProvider{
    MustOverride{"VoucherIssueSyncRepository is provided by the customers feature"}};

}  // namespace brelvo
