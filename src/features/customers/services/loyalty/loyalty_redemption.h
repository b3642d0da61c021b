#pragma once

// Loyalty rewards on the open sale: which ones the customer's full cards allow, and the checks of
// taking one (a money reward, or a line made free). No stamps move until the completed sale is
// settled, so the balance checks here are advisory.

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

// A chosen reward checked again against the order as it stands and the customer's cards read
// afresh from the table, in the order staff are told why not. Refusals are LoyaltyExceptions;
// the till's service (`LoyaltyRedemptionService`, pos) records what they allow.
struct LoyaltyRedemptionChecks {
    // The money a money reward takes off the order.
    static QCoro::Task<double> checkValueReward(ProviderContainer& container, std::optional<Cart> cart,
                                                LoyaltyProgram program);
    // The id of the line a free-item reward makes free: `line` while the order still has it,
    // else the most expensive line that qualifies.
    static QCoro::Task<QString> checkItemReward(ProviderContainer& container, std::optional<Cart> cart,
                                                LoyaltyProgram program, CartItem line);
};

}  // namespace brelvo
