#pragma once

// Stamp-card loyalty: a programme the shop runs and a customer's card in it, with their map
// forms (what the cloud table holds beside the key attributes).

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// What earns stamps: money spent on, or units bought of, qualifying lines.
enum class LoyaltyBasis { spend, item };
// What a full card gives: money off the order, or one qualifying unit free.
enum class LoyaltyRewardKind { voucher, item };

QString dbName(LoyaltyBasis basis);
QString dbName(LoyaltyRewardKind kind);
namespace LoyaltyBases {
// Stored names compare without regard to case; anything else is none.
std::optional<LoyaltyBasis> fromDbName(const std::optional<QString>& text);
}  // namespace LoyaltyBases
namespace LoyaltyRewardKinds {
// Anything unrecognised is a money reward.
LoyaltyRewardKind fromDbName(const std::optional<QString>& text);
}  // namespace LoyaltyRewardKinds

struct LoyaltyProgram {
    QString id{};
    QString name{};
    LoyaltyBasis basis = LoyaltyBasis::spend;
    double per = 0;
    QStringList categoryIds{};
    int threshold = 0;   // stamps a reward costs; below 1 gives no reward
    LoyaltyRewardKind rewardKind = LoyaltyRewardKind::voucher;
    double rewardValue = 0;
    std::optional<QString> rewardLabel{};
    std::optional<int> expiryDays{};
    std::optional<QString> icon{};
    bool voucherEnabled = false;   // the money reward is a gift voucher, never taken off the order
    bool active = true;
    QString createdAt{};
    QString lastUpdatedAt{};

    QJsonObject toMap() const;
    // Throws FormatException without a text "id" or "name".
    static LoyaltyProgram fromMap(const QJsonObject& map);
    bool operator==(const LoyaltyProgram&) const = default;
};

// A customer's card in one programme.
struct LoyaltyEnrollment {
    QString customerId{};
    QString programId{};
    int stamps = 0;
    bool enrolled = true;   // false: earns nothing and offers no reward
    QString updatedAt{};

    QJsonObject toMap() const;
    // Throws FormatException without a text "cId" or "pId".
    static LoyaltyEnrollment fromMap(const QJsonObject& map);
    bool operator==(const LoyaltyEnrollment&) const = default;
};

}  // namespace brelvo
