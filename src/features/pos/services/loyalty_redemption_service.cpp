/*
 * Takes a reward in two awaited steps: the check runs first, and what it returns is handed to the
 * cart service. A check that throws ends the coroutine there, so the cart service is never called.
 */
#include "features/pos/services/loyalty_redemption_service.h"

#include "features/customers/services/loyalty/loyalty_redemption.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/cart_service.h"

namespace brelvo {

namespace {

std::optional<Cart> redemptionCart(ProviderContainer& container)
{
    // A null pointer and a cart held as none both come out as `nullopt`, which goes on to the
    // checks.
    const std::optional<Cart>* cart = container.read(cartProvider).latestValue();
    return cart ? *cart : std::nullopt;
}

}  // namespace

QCoro::Task<void> LoyaltyRedemptionService::redeemValueReward(LoyaltyProgram program)
{
    QCoro::Task<double> checking =
        LoyaltyRedemptionChecks::checkValueReward(m_container, redemptionCart(m_container), program);
    const double amount = co_await std::move(checking);
    const std::optional<QString> label = program.name;
    QCoro::Task<void> applying =
        m_container.read(cartServiceProvider).applyLoyaltyValueReward(label, program.id, amount);
    co_await std::move(applying);
}

QCoro::Task<void> LoyaltyRedemptionService::redeemItemReward(LoyaltyProgram program, CartItem line)
{
    QCoro::Task<QString> checking =
        LoyaltyRedemptionChecks::checkItemReward(m_container, redemptionCart(m_container), program, std::move(line));
    // The id the check returns decides which line is made free; `line` itself has been moved from
    // by now.
    const QString target = co_await std::move(checking);
    QCoro::Task<void> freeing = m_container.read(cartServiceProvider).redeemLoyaltyItem(target, program.id);
    co_await std::move(freeing);
}

}  // namespace brelvo
