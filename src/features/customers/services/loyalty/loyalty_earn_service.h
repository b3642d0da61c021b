#pragma once

// A completed order's stamps: every active programme the customer takes part in gains what the
// order earns there, each through one guarded write that a repeat of the order never doubles.

#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "features/customers/model/loyalty.h"
#include "features/pos/model/cart.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// One programme whose earn went through now.
struct LoyaltyEarnOutcome {
    QString programId{};
    int stamps = 0;
    int stampsAfter = 0;
    bool operator==(const LoyaltyEarnOutcome&) const = default;
};

class LoyaltyEarnService {
public:
    explicit LoyaltyEarnService(ProviderContainer& container) : m_container(container) {}
    // In `siteId` (the queued order's). A write done before is skipped; any other failure ends
    // the call, the earns before it booked.
    QCoro::Task<QList<LoyaltyEarnOutcome>> earnForCompletedOrder(Cart cart, QString siteId,
                                                                 std::optional<QString> userId);

private:
    ProviderContainer& m_container;
};

inline const Provider<LoyaltyEarnService> loyaltyEarnServiceProvider{
    [](Ref& ref) { return std::make_unique<LoyaltyEarnService>(ref.container()); }};

}  // namespace brelvo
