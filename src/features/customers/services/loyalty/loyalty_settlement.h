#pragma once

// The rewards a paid order took, settled once it reaches the cloud: each freed line and each
// money reward takes its programme's stamps off the card through one guarded write whose id
// comes from the order, so a repeat books nothing. A card found short is audited; the reward
// stays given.

#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "features/customers/model/loyalty.h"
#include "features/pos/model/cart.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class LoyaltyRedemptionSettleService {
public:
    explicit LoyaltyRedemptionSettleService(ProviderContainer& container) : m_container(container) {}
    // In `siteId` (the queued order's). A failure other than a repeat or a shortfall ends the
    // settlement; what was booked before it is a repeat next time.
    QCoro::Task<void> settleForCompletedOrder(Cart cart, QString siteId, std::optional<QString> userId);

    // The redemption entry of a freed line and of a money reward, `stampsAfter` as given.
    static LoyaltyTransaction freedLineEntry(const Cart& cart, const CartItem& line, const LoyaltyProgram& program,
                                             int stampsAfter, std::optional<QString> userId, QString timestamp);
    static LoyaltyTransaction valueRewardEntry(const Cart& cart, const CartLoyaltyReward& reward,
                                               const LoyaltyProgram& program, int stampsAfter,
                                               std::optional<QString> userId, QString timestamp);

private:
    QCoro::Task<void> settle(const Cart& cart, LoyaltyTransaction entry, const QString& siteId);

    ProviderContainer& m_container;
};

inline const Provider<LoyaltyRedemptionSettleService> loyaltyRedemptionSettleServiceProvider{
    [](Ref& ref) { return std::make_unique<LoyaltyRedemptionSettleService>(ref.container()); }};

}  // namespace brelvo
