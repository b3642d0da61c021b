/*
 * Works out which loyalty rewards an open cart can take and checks a chosen one again before it is
 * recorded. The evaluator builds offers purely from the cart, cards and programmes it is handed.
 * The checks take one reward, test the cart first because that costs no read, then fetch the
 * customer's enrolments and return an amount or a line id. Both sides share the small helpers
 * below, so an offer and its later check count stamps, freed lines and remaining money the same
 * way. The cart is only read here, and every refusal raised here is a LoyaltyException.
 */
#include "features/customers/services/loyalty/loyalty_redemption.h"

#include "core/connectivity/failure_after_lead.h"
#include "features/customers/data/loyalty_remote_repository.h"
#include "features/customers/services/loyalty/loyalty_earn_calculator.h"
#include "utils/double_extensions.h"

#include <algorithm>

namespace brelvo {

namespace {

// Stamps on the card, 0 without one; none when the customer left the programme.
std::optional<int> bankedStamps(const LoyaltyCards& cards, const QString& programId)
{
    const auto found = cards.constFind(programId);
    // A missing card counts as zero stamps rather than as not enrolled, so the later refusal
    // speaks of too few stamps.
    if (found == cards.constEnd())
        return 0;
    if (!found->enrolled)
        return std::nullopt;
    return found->stamps;
}

// Each line counted here has claimed one full card, although its stamps are still on the balance.
// Callers subtract the count so that the same card is not promised twice.
int linesFreedBy(const Cart& cart, const QString& programId)
{
    return int(std::count_if(cart.items.begin(), cart.items.end(),
                             [&](const CartItem& line) { return line.loyaltyProgramId == programId; }));
}

// A programme can put its money reward on a cart once; both the offers and the check rely on this
// test.
bool valueRewardOnCart(const Cart& cart, const QString& programId)
{
    return std::any_of(cart.loyaltyRewards.begin(), cart.loyaltyRewards.end(),
                       [&](const CartLoyaltyReward& reward) { return reward.programId == programId; });
}

// Rewards already taken shrink the room for the next one: a total of 30 with rewards of 25 leaves
// 5.
double roomForRewards(const Cart& cart)
{
    return cart.totalBeforeLoyaltyReward() - cart.totalLoyaltyReward();
}

// Cart order is kept, which decides ties in selectMostExpensiveLine. Lines already made free drop
// out, because loyaltyItemQualifies refuses them.
QList<CartItem> qualifyingLines(const Cart& cart, const LoyaltyProgram& program)
{
    QList<CartItem> lines;
    for (const CartItem& line : cart.items)
        if (loyaltyItemQualifies(program, line))
            lines.append(line);
    return lines;
}

void refuseWithCode(const Cart& cart)
{
    if (cart.offer)
        throw LoyaltyException(QStringLiteral("A loyalty reward cannot be used with the code ") + cart.offer->label()
                               + QStringLiteral(". Remove the code first."));
}

// Callers must have checked that the threshold is at least 1, since it is a divisor below. The
// customer id and programme are taken by value so that they live in the coroutine while the read
// is suspended.
QCoro::Task<void> assertLoyaltyBalanceCovers(ProviderContainer& container, QString customerId, LoyaltyProgram program,
                                             int alreadyOnOrder)
{
    QList<LoyaltyEnrollment> read;
    std::exception_ptr failure;
    try {
        const std::optional<QString> currentSite;
        QCoro::Task<QList<LoyaltyEnrollment>> reading =
            container.read(loyaltyRemoteRepositoryProvider).fetchCustomerEnrollments(customerId, currentSite);
        read = co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed read refuses the reward instead of letting it through, and reaches the caller as
    // the same exception type as the other refusals.
    if (failure)
        throw LoyaltyException(failureAfterLead(QStringLiteral("Could not check the loyalty balance: "), failure));
    const std::optional<int> banked = bankedStamps(LoyaltyRedemptionEvaluator::byProgramme(read), program.id);
    if (!banked)
        throw LoyaltyException(QStringLiteral("Customer is not enrolled in ") + program.name);
    // Integer division counts full cards. With 25 stamps and a threshold of 10 there are 2; one
    // already on the order leaves 1 and passes, two leave 0 and are refused.
    if (*banked / program.threshold - alreadyOnOrder >= 1)
        co_return;
    QString sentence =
        QStringLiteral("Not enough stamps for this reward (%1 of %2 banked").arg(*banked).arg(program.threshold);
    // Without this part the sentence could puzzle staff: 25 of 10 banked looks like plenty until
    // it adds that 2 are already on this order.
    if (alreadyOnOrder >= 1)
        sentence += QStringLiteral(", %1 already on this order").arg(alreadyOnOrder);
    throw LoyaltyException(sentence + QStringLiteral(")"));
}

}  // namespace

// The strict comparison keeps the first of equal lines. The pointer avoids copying each candidate
// and stays valid because the list is not changed during the loop; an empty list gives none.
std::optional<CartItem> selectMostExpensiveLine(const QList<CartItem>& lines)
{
    const CartItem* best = nullptr;
    for (const CartItem& line : lines)
        if (!best || line.totalUnit() > best->totalUnit())
            best = &line;
    return best ? std::optional(*best) : std::nullopt;
}

// If two cards name the same programme, the later one replaces the earlier.
LoyaltyCards LoyaltyRedemptionEvaluator::byProgramme(const QList<LoyaltyEnrollment>& cards)
{
    LoyaltyCards indexed;
    for (const LoyaltyEnrollment& card : cards)
        indexed.insert(card.programId, card);
    return indexed;
}

QList<LoyaltyValueRewardOption> LoyaltyRedemptionEvaluator::availableValueRewards(const Cart& cart, const LoyaltyCards& cards,
                                                                                  const QList<LoyaltyProgram>& programs)
{
    // The room is measured once, so the offers are alternatives and not a sum. With room for 8 and
    // two rewards of 5, both are offered at 5; once one is on the cart, the other comes out at 3.
    const double room = roomForRewards(cart);
    if (room <= 0)
        return {};
    const std::optional<double> discount = LoyaltyEarnCalculator::cartDiscountPercent(cart);
    QList<LoyaltyValueRewardOption> offers;
    for (const LoyaltyProgram& program : programs) {
        if (!program.active || program.rewardKind != LoyaltyRewardKind::voucher || program.voucherEnabled
            || program.threshold <= 0 || program.rewardValue <= 0 || valueRewardOnCart(cart, program.id))
            continue;
        const std::optional<int> banked = bankedStamps(cards, program.id);
        if (!banked || *banked < program.threshold)
            continue;
        // Something in the programme's categories must still cost money after the order discount.
        // A cart discounted by 100 percent gets no offer.
        if (LoyaltyEarnCalculator::eligibleSpend(cart.items, discount, program.categoryIds) <= 0)
            continue;
        // A reward of 10 with 7.50 left is offered as 7.50. The test after it is needed because
        // rounding can turn a tiny positive room into zero.
        const double amount = toTwoDecimals(std::min(program.rewardValue, room));
        if (amount <= 0)
            continue;
        offers.append({.program = program, .stamps = *banked, .amount = amount});
    }
    return offers;
}

QList<LoyaltyItemRewardOption> LoyaltyRedemptionEvaluator::availableItemRewards(const Cart& cart, const LoyaltyCards& cards,
                                                                                const QList<LoyaltyProgram>& programs)
{
    QList<LoyaltyItemRewardOption> offers;
    for (const LoyaltyProgram& program : programs) {
        // Dropping thresholds of zero or less here keeps the division further down valid.
        if (!program.active || program.rewardKind != LoyaltyRewardKind::item || program.threshold <= 0)
            continue;
        const std::optional<int> banked = bankedStamps(cards, program.id);
        if (!banked || *banked < program.threshold)
            continue;
        // Each free line uses one full card.
        if (*banked / program.threshold - linesFreedBy(cart, program.id) < 1)
            continue;
        // At most one line is offered per programme. A programme without categories has no
        // qualifying line and so no offer.
        const std::optional<CartItem> line = selectMostExpensiveLine(qualifyingLines(cart, program));
        if (line)
            offers.append({.program = program, .stamps = *banked, .line = *line});
    }
    return offers;
}

QCoro::Task<double> LoyaltyRedemptionChecks::checkValueReward(ProviderContainer& container, std::optional<Cart> cart,
                                                              LoyaltyProgram program)
{
    if (!cart || !cart->account)
        throw LoyaltyException(QStringLiteral("No customer on the order"));
    if (program.rewardKind != LoyaltyRewardKind::voucher)
        throw LoyaltyException(QStringLiteral("Not a money reward"));
    if (program.voucherEnabled)
        throw LoyaltyException(QStringLiteral("This reward issues a gift voucher"));
    if (program.threshold < 1)
        throw LoyaltyException(QStringLiteral("Program has no reward threshold"));
    if (program.rewardValue <= 0)
        throw LoyaltyException(QStringLiteral("Program has no reward value"));
    if (valueRewardOnCart(*cart, program.id))
        throw LoyaltyException(QStringLiteral("This reward is already on the order"));
    refuseWithCode(*cart);
    // Zero is passed because a second reward of this programme was refused above, so no card of it
    // is in use on this cart.
    QCoro::Task<void> checking = assertLoyaltyBalanceCovers(container, cart->account->id, program, 0);
    co_await std::move(checking);
    // The same cap as in availableValueRewards, so an unchanged cart gives the amount that was
    // offered. It uses the cart as passed in; changes made while the balance was read are not
    // seen.
    const double amount = toTwoDecimals(std::min(program.rewardValue, roomForRewards(*cart)));
    if (amount <= 0)
        throw LoyaltyException(QStringLiteral("Nothing left on this order to redeem against"));
    co_return amount;
}

QCoro::Task<QString> LoyaltyRedemptionChecks::checkItemReward(ProviderContainer& container, std::optional<Cart> cart,
                                                              LoyaltyProgram program, CartItem line)
{
    if (!cart || !cart->account)
        throw LoyaltyException(QStringLiteral("No customer on the order"));
    if (program.rewardKind != LoyaltyRewardKind::item)
        throw LoyaltyException(QStringLiteral("Not a free-item reward"));
    if (program.threshold < 1)
        throw LoyaltyException(QStringLiteral("Program has no reward threshold"));
    // A line without an id matches nothing and falls through to the choice by price. The iterator
    // is used again after the await, which works because the cart is the coroutine's own copy and
    // its item list is not changed in between.
    const auto onCart = std::find_if(cart->items.begin(), cart->items.end(),
                                     [&](const CartItem& item) { return line.id && item.id == line.id; });
    // Also when a tap before this one freed it meanwhile: one card, one line.
    if (line.loyaltyProgramId || (onCart != cart->items.end() && onCart->loyaltyProgramId))
        throw LoyaltyException(QStringLiteral("This item has already been redeemed"));
    refuseWithCode(*cart);
    QCoro::Task<void> checking =
        assertLoyaltyBalanceCovers(container, cart->account->id, program, linesFreedBy(*cart, program.id));
    co_await std::move(checking);
    std::optional<CartItem> target = onCart != cart->items.end() ? std::optional(*onCart) : std::nullopt;
    if (!target)
        target = selectMostExpensiveLine(qualifyingLines(*cart, program));
    // The id is the whole result, so a line that has none cannot be handed back.
    if (!target || !target->id)
        throw LoyaltyException(QStringLiteral("No qualifying item to make free"));
    co_return *target->id;
}

}  // namespace brelvo
