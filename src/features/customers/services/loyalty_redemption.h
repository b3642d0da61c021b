#pragma once

// Loyalty rewards on the open sale: which ones the customer's full cards allow, and taking one,
// which the cart service records (a money reward, or a line made free). No stamps move until
// the completed sale is settled, so the balance checks here are advisory.

#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "exceptions/app_exception.h"
#include "features/customers/model/loyalty.h"
#include "features/pos/model/cart.h"

#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// A refused redemption; its sentence is what staff see.
class LoyaltyException : public AppException {
public:
    using AppException::AppException;
};

// The highest unit total; the earlier of equals.
std::optional<CartItem> selectMostExpensiveLine(const QList<CartItem>& lines);

struct LoyaltyValueRewardOption {
    LoyaltyProgram program{};
    int stamps = 0;   // banked on the card
    double amount = 0;

    QString signature() const { return QStringLiteral("value:") + program.id; }
    bool operator==(const LoyaltyValueRewardOption&) const = default;
};

struct LoyaltyItemRewardOption {
    LoyaltyProgram program{};
    int stamps = 0;
    CartItem line{};   // the line that would be made free

    QString signature() const { return program.id + QStringLiteral(":") + line.id.value_or(QString()); }
    bool operator==(const LoyaltyItemRewardOption&) const = default;
};

// The customer's cards by programme id.
using LoyaltyCards = QHash<QString, LoyaltyEnrollment>;

struct LoyaltyRedemptionEvaluator {
    static LoyaltyCards byProgramme(const QList<LoyaltyEnrollment>& cards);
    // In programme order.
    static QList<LoyaltyValueRewardOption> availableValueRewards(const Cart& cart, const LoyaltyCards& cards,
                                                                 const QList<LoyaltyProgram>& programs);
    static QList<LoyaltyItemRewardOption> availableItemRewards(const Cart& cart, const LoyaltyCards& cards,
                                                               const QList<LoyaltyProgram>& programs);
};

// Checks a chosen reward again against the current cart and the cards read afresh from the
// table, then hands it to the cart service. Refusals are LoyaltyExceptions; the cart service's
// own pass through unchanged.
class LoyaltyRedemptionService {
public:
    explicit LoyaltyRedemptionService(ProviderContainer& container) : m_container(container) {}
    QCoro::Task<void> redeemValueReward(LoyaltyProgram program);
    QCoro::Task<void> redeemItemReward(LoyaltyProgram program, CartItem line);

private:
    std::optional<Cart> currentCart() const;
    QCoro::Task<void> assertBalanceCovers(QString customerId, LoyaltyProgram program, int alreadyOnOrder);

    ProviderContainer& m_container;
};

inline const Provider<LoyaltyRedemptionService> loyaltyRedemptionServiceProvider{
    [](Ref& ref) { return std::make_unique<LoyaltyRedemptionService>(ref.container()); }};

}  // namespace brelvo
