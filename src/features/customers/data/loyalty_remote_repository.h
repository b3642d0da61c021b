#pragma once

// Loyalty programmes and customers' cards in the cloud table, under the site's partition:
// "LOYALTY_PROGRAM#" + programme id, and "LOYALTY#" + customer id + "#" + programme id. There
// is no local copy: every read goes to the table and fails offline.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "base/di/provider_family.h"
#include "features/customers/model/loyalty.h"
#include "utils/dynamo_service.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class LoyaltyRemoteRepository {
public:
    virtual ~LoyaltyRemoteRepository() = default;
    // Of `siteId`, else of the current site; empty without one. In programme id order.
    virtual QCoro::Task<QList<LoyaltyProgram>> fetchPrograms(bool activeOnly = false,
                                                             std::optional<QString> siteId = std::nullopt) = 0;
    virtual QCoro::Task<QList<LoyaltyEnrollment>> fetchCustomerEnrollments(QString customerId,
                                                                          std::optional<QString> siteId = std::nullopt) = 0;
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

private:
    std::optional<QString> siteOr(const std::optional<QString>& siteId) const;

    ProviderContainer& m_container;
    DynamoService m_table;
};

// Made again when the current site changes.
extern const Provider<LoyaltyRemoteRepository> loyaltyRemoteRepositoryProvider;

// The current site's programmes; the key is `activeOnly`, true wherever the till reads them.
extern const FutureProviderFamily<QList<LoyaltyProgram>, bool> loyaltyProgramsFutureProvider;
// The customer's cards in the current site, by customer id.
extern const FutureProviderFamily<QList<LoyaltyEnrollment>, QString> customerLoyaltyEnrollmentsFutureProvider;

}  // namespace brelvo
