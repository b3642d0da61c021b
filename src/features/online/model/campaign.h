#pragma once

// A site's ad campaigns as the till sees them: the tag that is also the customers' code, and the
// offer the code gives. The campaign screens fill in the rest of the record.

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

enum class OfferKind { percent, amount };

struct CampaignOffer {
    OfferKind kind = OfferKind::percent;
    double value = 0;   // percent off, or dollars off
    bool on = true;     // false while paused
    std::optional<double> minSpend{};
    QStringList categoryIds{};
    QStringList productIds{};
    std::optional<QDateTime> ends{};
    std::optional<int> maxUses{};
    bool onePer = false;   // once per customer

    bool endedBy(const QDateTime& now) const { return ends && now > *ends; }
    // "10% off", "12.5% off", "$5 off", "$2.50 off".
    QString headline() const;
    bool operator==(const CampaignOffer&) const = default;

    // The "offer" map of a stored campaign, in attribute form; none without a numeric value.
    static std::optional<CampaignOffer> fromDdb(const QJsonObject& map);
};

struct Campaign {
    QString tag{};    // lower case; customers type it as the code
    QString name{};
    std::optional<CampaignOffer> offer{};
    int offerUses = 0;

    QString code() const { return tag.toUpper(); }
    // On, not ended and, with a use limit, not used up.
    bool hasLiveOffer(const QDateTime& now) const;
    bool operator==(const Campaign&) const = default;

    // A stored campaign item in attribute form; none when its sort key holds no tag.
    static std::optional<Campaign> fromDdb(const QJsonObject& item);
};

// Campaign tags, and the codes the till takes once trimmed and lower-cased.
inline constexpr const char* campaignTagPattern = "^[a-z0-9][a-z0-9_-]{0,39}$";

}  // namespace brelvo
