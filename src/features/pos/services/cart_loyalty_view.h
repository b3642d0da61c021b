#pragma once

// What the cart panel shows of the sale's customer's loyalty, as plain values: the stamps on
// each card and the rewards the sale can take, built from the cart, the programmes and the
// customer's cards.

#include "base/di/provider_family.h"
#include "features/customers/model/loyalty.h"
#include "features/pos/model/cart.h"

#include <QList>
#include <QStringList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

struct CartRewardOffer {
    QString signature;   // "value:" + programme id, or programme id + ":" + line id
    QString title;
    QString question;
    QString actionLabel;
    QString chipLabel;
    LoyaltyProgram program;
    std::optional<CartItem> line;   // the line an item reward makes free; none: money off the sale

    bool operator==(const CartRewardOffer&) const = default;
};

// The item rewards first, then the money off; the customer named as the cart's account has it.
QList<CartRewardOffer> cartRewardOffers(const Cart& cart, const QList<LoyaltyProgram>& programs,
                                        const QList<LoyaltyEnrollment>& cards);

// Nothing unless online, with the cart, its customer, the programmes and the cards loaded.
QList<CartRewardOffer> cartRewardOffersOf(Ref& ref, const QString& customerId);
inline const ProviderFamily<QList<CartRewardOffer>, QString> cartRewardOffersProvider{AutoDispose,
                                                                                     &cartRewardOffersOf};

// The customer's stamps in each programme they are enrolled in: "Coffee card: 7/10". While the
// cards cannot be read offline (and the shop runs a programme) the panel says it needs the
// internet in their place.
struct LoyaltyStampsView {
    QStringList stamps;
    bool needsInternet = false;

    bool operator==(const LoyaltyStampsView&) const = default;
};

QStringList loyaltyStampTexts(const QList<LoyaltyProgram>& programs, const QList<LoyaltyEnrollment>& cards);

LoyaltyStampsView loyaltyStampsViewOf(Ref& ref, const QString& customerId);
inline const ProviderFamily<LoyaltyStampsView, QString> loyaltyStampsViewProvider{AutoDispose, &loyaltyStampsViewOf};

// Applies the reward to the current sale; the redemption service's refusals reach the caller.
QCoro::Task<void> redeemCartReward(ProviderContainer& container, CartRewardOffer offer);

}  // namespace brelvo
