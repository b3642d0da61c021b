/*
 * Turns the cart, the loyalty programmes and the customer's cards into reward offers and stamp
 * texts, and applies an offer once it is taken. The functions given a Ref watch the providers and
 * pass what has loaded to cartRewardOffers and loyaltyStampTexts, which work on plain values. An
 * offer carries its programme and, for an item reward, its line, so redeemCartReward needs nothing
 * else to choose the kind of redemption.
 */
#include "features/pos/services/cart_loyalty_view.h"

#include "core/connectivity/connectivity_notifier.h"
#include "core/connectivity/offline_error.h"
#include "features/customers/data/loyalty_remote_repository.h"
#include "features/customers/services/loyalty/loyalty_redemption.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/loyalty_redemption_service.h"

namespace brelvo {

namespace {

QString rewardMoneyText(double amount)
{
    // Two decimals and a point in every locale: 5 gives "5.00".
    return QString::number(amount, 'f', 2);
}

CartRewardOffer valueOffer(const QString& customerName, const LoyaltyValueRewardOption& option)
{
    // Made once, so the question, the button and the chip name the same sum: 5 gives "$5.00" in
    // all three.
    const QString value = rewardMoneyText(option.amount);
    return CartRewardOffer{
        .signature = option.signature(),
        .title = QStringLiteral("Reward ready: ") + option.program.name,
        .question = QStringLiteral("%1 has %2 stamps. Apply $%3 off this order?").arg(customerName).arg(option.stamps).arg(value),
        .actionLabel = QStringLiteral("Apply $") + value,
        .chipLabel = QStringLiteral("$%1 off").arg(value),
        .program = option.program,
    };
}

CartRewardOffer itemOffer(const QString& customerName, const LoyaltyItemRewardOption& option)
{
    // The programme's reward label comes first, then the line's name, then "item". Testing for
    // empty text also covers a label that is set but blank, which would leave a gap in the
    // question.
    QString label = option.program.rewardLabel.value_or(QString());
    if (label.isEmpty())
        label = option.line.name.value_or(QString());
    if (label.isEmpty())
        label = QStringLiteral("item");
    return CartRewardOffer{
        .signature = option.signature(),
        .title = QStringLiteral("Reward ready: ") + option.program.name,
        .question = QStringLiteral("%1 has %2 stamps. Make one %3 free?").arg(customerName).arg(option.stamps).arg(label),
        .actionLabel = QStringLiteral("Make it free"),
        .chipLabel = QStringLiteral("free ") + label,
        .program = option.program,
        .line = option.line,
    };
}

}  // namespace

QList<CartRewardOffer> cartRewardOffers(const Cart& cart, const QList<LoyaltyProgram>& programs,
                                        const QList<LoyaltyEnrollment>& cards)
{
    // Without a customer there is nothing to offer, and the account is read below without another
    // check.
    if (!cart.account)
        return {};
    QList<LoyaltyProgram> itemPrograms;
    QList<LoyaltyProgram> valuePrograms;
    for (const LoyaltyProgram& program : programs) {
        if (program.rewardKind == LoyaltyRewardKind::item)
            itemPrograms.append(program);
        else if (!program.voucherEnabled)
            valuePrograms.append(program);
    }
    const LoyaltyCards byProgramme = LoyaltyRedemptionEvaluator::byProgramme(cards);
    const QString customerName = cart.account->name;
    QList<CartRewardOffer> offers;
    for (const LoyaltyItemRewardOption& option : LoyaltyRedemptionEvaluator::availableItemRewards(cart, byProgramme, itemPrograms))
        offers.append(itemOffer(customerName, option));
    for (const LoyaltyValueRewardOption& option : LoyaltyRedemptionEvaluator::availableValueRewards(cart, byProgramme, valuePrograms))
        offers.append(valueOffer(customerName, option));
    return offers;
}

QList<CartRewardOffer> cartRewardOffersOf(Ref& ref, const QString& customerId)
{
    // All four are watched before any is tested. Returning early between them would leave the
    // later ones unwatched on that run, and a change in them would not bring the offers back.
    const bool online = ref.watch(isOnlineProvider);
    const std::optional<Cart>* cart = ref.watch(cartProvider).latestValue();
    const QList<LoyaltyProgram>* programs = ref.watch(loyaltyProgramsFutureProvider(true)).latestValue();
    const QList<LoyaltyEnrollment>* cards = ref.watch(customerLoyaltyEnrollmentsFutureProvider(customerId)).latestValue();
    // The cart needs two tests: the pointer for a loaded value, the optional behind it for a cart.
    if (!online || !cart || !*cart || !programs || !cards)
        return {};
    return cartRewardOffers(**cart, *programs, *cards);
}

// The texts follow the order of the cards. A card whose programme is not in the list gives no
// text, and stamps are not capped: 12 stamps at a threshold of 10 read "12/10".
QStringList loyaltyStampTexts(const QList<LoyaltyProgram>& programs, const QList<LoyaltyEnrollment>& cards)
{
    QStringList texts;
    for (const LoyaltyEnrollment& card : cards) {
        if (!card.enrolled)
            continue;
        for (const LoyaltyProgram& program : programs)
            if (program.id == card.programId)
                texts.append(QStringLiteral("%1: %2/%3").arg(program.name).arg(card.stamps).arg(program.threshold));
    }
    return texts;
}

LoyaltyStampsView loyaltyStampsViewOf(Ref& ref, const QString& customerId)
{
    const AsyncValue<QList<LoyaltyEnrollment>>& cards = ref.watch(customerLoyaltyEnrollmentsFutureProvider(customerId));
    const AsyncValue<QList<LoyaltyProgram>>& programs = ref.watch(loyaltyProgramsFutureProvider(true));
    const QList<LoyaltyProgram>* known = programs.latestValue();
    if (!cards.latestValue()) {
        const std::exception_ptr failure = cards.latestError();
        // Set only when the cards failed for being offline and at least one programme is known.
        // While the cards load, or after another failure, the view is simply empty.
        return {.needsInternet = known && !known->isEmpty() && failure && isOfflineError(failure)};
    }
    // Cards without the programmes give no stamps yet, since the names and thresholds come from
    // the programmes.
    return {.stamps = known ? loyaltyStampTexts(*known, *cards.latestValue()) : QStringList()};
}

// The offer is taken by value, so its programme and line live in the coroutine's frame while the
// redemption is awaited. The container is only referred to and must outlive the task.
QCoro::Task<void> redeemCartReward(ProviderContainer& container, CartRewardOffer offer)
{
    LoyaltyRedemptionService& redemption = container.read(loyaltyRedemptionServiceProvider);
    if (offer.line) {
        QCoro::Task<void> redeeming = redemption.redeemItemReward(offer.program, *offer.line);
        co_await std::move(redeeming);
    } else {
        QCoro::Task<void> redeeming = redemption.redeemValueReward(offer.program);
        co_await std::move(redeeming);
    }
}

}  // namespace brelvo
