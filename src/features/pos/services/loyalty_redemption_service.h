#pragma once

// Taking a loyalty reward on the open sale: the customers feature's checks, against the current
// cart and the cards read afresh, then the cart service records it (a money reward, or a line
// made free). Refusals are LoyaltyExceptions; the cart service's own pass through unchanged.

#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "features/customers/model/loyalty.h"
#include "features/pos/model/cart_item.h"

#include <QCoro/QCoroTask>

namespace brelvo {

class LoyaltyRedemptionService {
public:
    explicit LoyaltyRedemptionService(ProviderContainer& container) : m_container(container) {}
    QCoro::Task<void> redeemValueReward(LoyaltyProgram program);
    QCoro::Task<void> redeemItemReward(LoyaltyProgram program, CartItem line);

private:
    ProviderContainer& m_container;
};

inline const Provider<LoyaltyRedemptionService> loyaltyRedemptionServiceProvider{
    [](Ref& ref) { return std::make_unique<LoyaltyRedemptionService>(ref.container()); }};

}  // namespace brelvo
