#pragma once

// A site's ad campaigns: the tag that is at once the customers' code and the "?ref=" of the
// campaign link, where the ad ran, where its link leads, and the offer the code gives.

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace brelvo {

enum class OfferKind { percent, amount };

enum class CampaignChannel { newspaper, flyer, window, social, email, other };
// The stored value name; any other text reads as `other`.
QString campaignChannelName(CampaignChannel channel);
CampaignChannel campaignChannelFromWire(const QString& text);

enum class CampaignDestinationType { store, category, product };
QString campaignDestinationTypeName(CampaignDestinationType type);

// Text forms: "CampaignChannel.flyer", "CampaignDestinationType.store", "OfferKind.percent".
QString toString(CampaignChannel channel);
QString toString(CampaignDestinationType type);
QString toString(OfferKind kind);

// Where a campaign link leads: the storefront's front page, a category or a product.
struct CampaignDestination {
    CampaignDestinationType type = CampaignDestinationType::store;
    std::optional<QString> id{};
    std::optional<QString> label{};

    // "Your store's front page", "The Coffee category", or the product's name.
    QString describe() const;
    bool operator==(const CampaignDestination&) const = default;
};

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

    bool isScoped() const { return !categoryIds.isEmpty() || !productIds.isEmpty(); }
    bool endedBy(const QDateTime& now) const { return ends && now > *ends; }
    // The local calendar day of `ends` in `zone`; none without an end.
    std::optional<QDate> lastDay(const QTimeZone& zone) const;
    // "10% off", "12.5% off", "$5 off", "$2.50 off".
    QString headline() const;
    CampaignOffer copyWith(bool switchedOn) const
    {
        CampaignOffer copy = *this;
        copy.on = switchedOn;
        return copy;
    }
    bool operator==(const CampaignOffer&) const = default;

    // "$30", "$2.50".
    static QString money(double amount);
    // 23:59:59.999 of `day` in `zone`: the last instant an offer ending that day still works.
    static QDateTime endOfDay(QDate day, const QTimeZone& zone);

    // The "offer" map of a stored campaign, in attribute form; none without a numeric value.
    static std::optional<CampaignOffer> fromDdb(const QJsonObject& map);
    // The "offer" map in attribute form.
    QJsonObject toDdb() const;
};

// What `Campaign::copyWith` replaces; a cost or offer of none clears it.
struct CampaignEdit {
    std::optional<QString> name{};
    std::optional<CampaignDestination> to{};
    std::optional<std::optional<double>> cost{};
    std::optional<bool> archived{};
    std::optional<bool> hasLink{};
    std::optional<std::optional<CampaignOffer>> offer{};
};

struct Campaign {
    QString tag{};    // lower case; customers type it as the code; never changes
    QString name{};
    CampaignChannel channel = CampaignChannel::other;
    CampaignDestination to{};
    QDate start{};    // the local day the campaign started
    std::optional<double> cost{};
    bool archived = false;
    bool hasCode = true;    // false for an ad that went out without one
    bool hasLink = true;    // false for a code people only type
    std::optional<CampaignOffer> offer{};
    int offerUses = 0;      // changed only by the table's atomic counter
    std::optional<QString> updatedAt{};  // "updAt" as read: the version a change is made on

    QString code() const { return tag.toUpper(); }
    // On, not ended and, with a use limit, not used up.
    bool hasLiveOffer(const QDateTime& now) const;
    // Tag, channel, start, hasCode and offerUses always stay.
    Campaign copyWith(const CampaignEdit& edit) const;
    bool operator==(const Campaign&) const = default;

    // A stored campaign item in attribute form; none when its sort key holds no tag. A missing
    // or unreadable start reads as the day of `now`.
    static std::optional<Campaign> fromDdb(const QJsonObject& item, const QDateTime& now = {});
    // Every stored attribute but the key, "offerUses", "crAt" and "updAt", in attribute form and
    // in the stored order: "name", "chan", "to", "start", then those of "cost", "arch", "code",
    // "link", "offer" that are set.
    QList<QPair<QString, QJsonObject>> toDdb() const;
};

// Campaign tags, and the codes the till takes once trimmed and lower-cased.
inline constexpr const char* campaignTagPattern = "^[a-z0-9][a-z0-9_-]{0,39}$";
// The tag the new-campaign route would collide with.
inline constexpr const char* reservedCampaignTag = "new";

// The tag suggested for a campaign name: lower case, runs of other characters as one "-", at
// most 24 characters, no dash at either end; empty for a name of punctuation only.
QString campaignTagFrom(const QString& name);

}  // namespace brelvo
