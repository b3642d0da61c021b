#pragma once

// Stamp-card loyalty: a programme the shop runs, a customer's card in it and the card's stamp
// ledger, with their map forms (what the cloud table holds beside the key attributes).

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// What earns stamps: money spent on, or units bought of, qualifying lines.
enum class LoyaltyBasis { spend, item };
// What a full card gives: money off the order, or one qualifying unit free.
enum class LoyaltyRewardKind { voucher, item };
// A ledger entry: stamps an order earned, stamps a reward took, or a count set by hand.
enum class LoyaltyEventType { earn, redeem, override_ };

QString dbName(LoyaltyBasis basis);
QString dbName(LoyaltyRewardKind kind);
QString dbName(LoyaltyEventType type);   // "earn", "redeem", "override"
namespace LoyaltyBases {
// Stored names compare without regard to case; anything else is none.
std::optional<LoyaltyBasis> fromDbName(const std::optional<QString>& text);
}  // namespace LoyaltyBases
namespace LoyaltyRewardKinds {
// Anything unrecognised is a money reward.
LoyaltyRewardKind fromDbName(const std::optional<QString>& text);
}  // namespace LoyaltyRewardKinds
namespace LoyaltyEventTypes {
// Any letter case; anything else is none.
std::optional<LoyaltyEventType> fromDbName(const std::optional<QString>& text);
}  // namespace LoyaltyEventTypes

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

// One entry of a card's stamp ledger. Its id has exactly two parts joined by "#".
struct LoyaltyTransaction {
    QString id{};
    QString customerId{};
    QString programId{};
    LoyaltyEventType type = LoyaltyEventType::earn;
    int delta = 0;        // added (earn), taken (redeem, negative), or the new count (override)
    int stampsAfter = 0;  // as the writer saw it; the card's own count may differ after a race
    std::optional<QString> orderId{};
    std::optional<QString> rewardVoucherId{};
    std::optional<double> rewardCost{};
    std::optional<QString> note{};
    std::optional<QString> userId{};
    QString timestamp{};   // ISO-8601 UTC

    // The first part of an id up to its first "#", and the last part after its last "#": an
    // order's time digits and a programme's random characters.
    static QString orderKey(const QString& orderId);
    static QString programKey(const QString& programId);
    // The order's earn on a programme; its id is the order key, "#", the programme key, so the
    // same order earns there only once.
    static LoyaltyTransaction earn(QString customerId, int stamps, QString orderId, QString programId,
                                   int stampsAfter, std::optional<QString> userId, QString timestamp);

    QJsonObject toMap() const;
    // Throws FormatException without text "id", "cId", "pId" and "ts".
    static LoyaltyTransaction fromMap(const QJsonObject& map);
    QString toString() const;
    bool operator==(const LoyaltyTransaction&) const = default;
};

}  // namespace brelvo
