#include "features/online/model/campaign.h"

#include "utils/double_extensions.h"
#include "utils/dynamo_attributes.h"
#include "utils/json_fields.h"

#include <QJsonArray>

#include <cmath>

namespace brelvo {

namespace {

std::optional<double> numberIn(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().toDouble(&ok);
        if (ok && std::isfinite(number))
            return number;
    }
    return std::nullopt;
}

bool isWhole(double value) { return std::trunc(value) == value; }

}  // namespace

QString CampaignOffer::headline() const
{
    if (kind == OfferKind::percent) {
        const QString number = isWhole(value) ? QString::number(value, 'f', 0) : QString::number(value, 'g', 15);
        return number + QStringLiteral("% off");
    }
    const QString number = isWhole(value) ? QString::number(value, 'f', 0) : twoDecimalText(value);
    return QStringLiteral("$") + number + QStringLiteral(" off");
}

std::optional<CampaignOffer> CampaignOffer::fromDdb(const QJsonObject& map)
{
    const QJsonObject plain = ddbToJson(map);
    const JsonFields fields(plain, kTolerantJson);
    const std::optional<double> value = numberIn(plain.value("value"));
    if (!value)
        return std::nullopt;
    CampaignOffer offer;
    offer.value = *value;
    offer.kind = fields.optional<QString>("kind") == QLatin1String("amt") ? OfferKind::amount : OfferKind::percent;
    offer.on = fields.valueOr<bool>("on", true);
    offer.minSpend = numberIn(plain.value("minSpend"));
    const JsonFields scope(fields.valueOr<QJsonObject>("scope", {}), kTolerantJson);
    offer.categoryIds = scope.texts("cats");
    offer.productIds = scope.texts("prods");
    if (plain.value("ends").isString()) {
        const QDateTime ends = QDateTime::fromString(plain.value("ends").toString(), Qt::ISODateWithMs);
        if (ends.isValid())
            offer.ends = ends;
    }
    if (const std::optional<double> uses = numberIn(plain.value("maxUses")); uses && isWhole(*uses))
        offer.maxUses = static_cast<int>(*uses);
    offer.onePer = fields.valueOr<bool>("onePer", false);
    return offer;
}

bool Campaign::hasLiveOffer(const QDateTime& now) const
{
    return offer && offer->on && !offer->endedBy(now) && (!offer->maxUses || offerUses < *offer->maxUses);
}

std::optional<Campaign> Campaign::fromDdb(const QJsonObject& item)
{
    const QString sk = item.value("sk").toObject().value("S").toString();
    static const QString prefix = QStringLiteral("CAMPAIGN#");
    const qsizetype at = sk.indexOf(prefix);
    QString tag = at < 0 ? sk : QString(sk).remove(at, prefix.size());
    if (tag.isEmpty())
        return std::nullopt;
    Campaign campaign;
    campaign.tag = tag;
    const QJsonValue name = item.value("name").toObject().value("S");
    campaign.name = name.isString() ? name.toString() : tag;
    if (item.value("offer").isObject())
        campaign.offer = CampaignOffer::fromDdb(item.value("offer").toObject().value("M").toObject());
    const std::optional<double> uses = numberIn(item.value("offerUses").toObject().value("N"));
    campaign.offerUses = uses && isWhole(*uses) ? static_cast<int>(*uses) : 0;
    return campaign;
}

}  // namespace brelvo
