/*
 * Converts campaigns and their offers between the table's typed attribute form and the model, and
 * builds the texts shown for them. Reading is tolerant: a missing or unreadable field falls back
 * to a default, and only an empty tag drops a campaign and only a missing numeric value drops an
 * offer. Writing leaves out most fields that hold their default, so the defaults in each `fromDdb`
 * and the conditions in its `toDdb` must change together. The use count is read here but never
 * written.
 */
#include "features/online/model/campaign.h"

#include "utils/double_extensions.h"
#include "utils/dynamo_attributes.h"
#include "utils/json_fields.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace brelvo {

namespace {

std::optional<double> campaignNumberIn(const QJsonValue& value)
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

QJsonObject textAttribute(const QString& text) { return QJsonObject{{"S", text}}; }
// DynamoDB carries numbers as text inside "N", so 12.5 is sent as a string and not as a JSON
// number.
QJsonObject realAttribute(double value) { return QJsonObject{{"N", plainDecimal(value)}}; }
QJsonObject boolAttribute(bool value) { return QJsonObject{{"BOOL", value}}; }
QJsonObject textListAttribute(const QStringList& texts)
{
    QJsonArray list;
    for (const QString& text : texts)
        list.append(textAttribute(text));
    return QJsonObject{{"L", list}};
}

// The position in each array is the enum's value, so the order must match the declarations in the
// header. The texts are also what is stored: renaming one would make saved campaigns read as
// something else.
constexpr std::array<const char*, 6> kChannelNames{"newspaper", "flyer", "window", "social", "email", "other"};
constexpr std::array<const char*, 3> kDestinationNames{"store", "category", "product"};

}  // namespace

QString campaignChannelName(CampaignChannel channel)
{
    return QString::fromLatin1(kChannelNames.at(static_cast<std::size_t>(channel)));
}

// The match is exact, including case: "window" is found at index 2, while "Window" reads as
// `other`.
CampaignChannel campaignChannelFromWire(const QString& text)
{
    for (std::size_t i = 0; i < kChannelNames.size(); ++i)
        if (text == QLatin1String(kChannelNames[i]))
            return static_cast<CampaignChannel>(i);
    return CampaignChannel::other;
}

QString campaignDestinationTypeName(CampaignDestinationType type)
{
    return QString::fromLatin1(kDestinationNames.at(static_cast<std::size_t>(type)));
}

QString toString(CampaignChannel channel) { return QStringLiteral("CampaignChannel.") + campaignChannelName(channel); }
QString toString(CampaignDestinationType type)
{
    return QStringLiteral("CampaignDestinationType.") + campaignDestinationTypeName(type);
}
QString toString(OfferKind kind)
{
    return kind == OfferKind::percent ? QStringLiteral("OfferKind.percent") : QStringLiteral("OfferKind.amount");
}

QString CampaignDestination::describe() const
{
    switch (type) {
    case CampaignDestinationType::store:
        return QStringLiteral("Your store's front page");
    case CampaignDestinationType::category:
        // An empty label counts as none, since `Campaign::fromDdb` stores an empty text when the
        // label is missing: "The chosen category".
        return QStringLiteral("The ") + (label && !label->isEmpty() ? *label : QStringLiteral("chosen"))
               + QStringLiteral(" category");
    case CampaignDestinationType::product:
        return label && !label->isEmpty() ? *label : QStringLiteral("The chosen product");
    }
    return {};
}

QString CampaignOffer::money(double amount)
{
    // Format 'f' with no decimals keeps large whole amounts out of exponent form: 1000000 gives
    // "$1000000".
    return QStringLiteral("$") + (isWhole(amount) ? QString::number(amount, 'f', 0) : twoDecimalText(amount));
}

QDateTime CampaignOffer::endOfDay(QDate day, const QTimeZone& zone)
{
    // Takes midnight of the following day and steps back 1 ms. `endedBy` tests for later than
    // `ends`, so that last millisecond still counts.
    return QDateTime(day.addDays(1), QTime(0, 0), zone).addMSecs(-1);
}

std::optional<QDate> CampaignOffer::lastDay(const QTimeZone& zone) const
{
    if (!ends)
        return std::nullopt;
    // The zone has to be the one given to `endOfDay`. In a zone five hours behind UTC, an offer
    // ending on the 4th is stored as 04:59:59.999 UTC on the 5th; converting first gives the 4th
    // again.
    return ends->toTimeZone(zone).date();
}

QString CampaignOffer::headline() const
{
    if (kind == OfferKind::percent) {
        // Fifteen significant digits with 'g' drop trailing zeros and binary rounding noise, so
        // 12.5 stays "12.5".
        const QString number = isWhole(value) ? QString::number(value, 'f', 0) : QString::number(value, 'g', 15);
        return number + QStringLiteral("% off");
    }
    return money(value) + QStringLiteral(" off");
}

std::optional<CampaignOffer> CampaignOffer::fromDdb(const QJsonObject& map)
{
    const QJsonObject plain = ddbToJson(map);
    const JsonFields fields(plain, kTolerantJson);
    const std::optional<double> value = campaignNumberIn(plain.value("value"));
    if (!value)
        return std::nullopt;
    CampaignOffer offer;
    offer.value = *value;
    // Only "amt" means dollars; a missing or unknown kind reads as a percentage.
    offer.kind = fields.optional<QString>("kind") == QLatin1String("amt") ? OfferKind::amount : OfferKind::percent;
    offer.on = fields.valueOr<bool>("on", true);
    offer.minSpend = campaignNumberIn(plain.value("minSpend"));
    const JsonFields scope(fields.valueOr<QJsonObject>("scope", {}), kTolerantJson);
    offer.categoryIds = scope.texts("cats");
    offer.productIds = scope.texts("prods");
    // An end that is missing or cannot be parsed leaves `ends` unset, and `endedBy` then answers
    // false at any time.
    if (plain.value("ends").isString()) {
        const QDateTime ends = QDateTime::fromString(plain.value("ends").toString(), Qt::ISODateWithMs);
        if (ends.isValid())
            offer.ends = ends;
    }
    // A limit must be a whole number: "50" becomes 50, while 2.5 leaves `maxUses` unset.
    if (const std::optional<double> uses = campaignNumberIn(plain.value("maxUses")); uses && isWhole(*uses))
        offer.maxUses = static_cast<int>(*uses);
    offer.onePer = fields.valueOr<bool>("onePer", false);
    return offer;
}

QJsonObject CampaignOffer::toDdb() const
{
    // These three are written even at their defaults; without "value" the offer could not be read
    // back.
    QJsonObject map{{"on", boolAttribute(on)},
                    {"kind", textAttribute(kind == OfferKind::amount ? QStringLiteral("amt") : QStringLiteral("pct"))},
                    {"value", realAttribute(value)}};
    if (minSpend)
        map.insert("minSpend", realAttribute(*minSpend));
    if (isScoped()) {
        QJsonObject scope;
        if (!categoryIds.isEmpty())
            scope.insert("cats", textListAttribute(categoryIds));
        if (!productIds.isEmpty())
            scope.insert("prods", textListAttribute(productIds));
        map.insert("scope", QJsonObject{{"M", scope}});
    }
    // UTC with milliseconds keeps the exact instant; without them an end of 23:59:59.999 would
    // come back almost a second early.
    if (ends)
        map.insert("ends", textAttribute(ends->toUTC().toString(Qt::ISODateWithMs)));
    if (maxUses)
        map.insert("maxUses", QJsonObject{{"N", QString::number(*maxUses)}});
    if (onePer)
        map.insert("onePer", boolAttribute(true));
    return map;
}

bool Campaign::hasLiveOffer(const QDateTime& now) const
{
    // The limit itself is already too many: with `maxUses` 50, 49 uses are live and 50 are not.
    return offer && offer->on && !offer->endedBy(now) && (!offer->maxUses || offerUses < *offer->maxUses);
}

Campaign Campaign::copyWith(const CampaignEdit& edit) const
{
    Campaign copy = *this;
    if (edit.name)
        copy.name = *edit.name;
    if (edit.to)
        copy.to = *edit.to;
    // The outer optional says whether to change the cost, the inner one is the new cost. An edit
    // holding an empty inner value therefore clears it, while an empty outer value leaves it
    // alone.
    if (edit.cost)
        copy.cost = *edit.cost;
    if (edit.archived)
        copy.archived = *edit.archived;
    if (edit.hasLink)
        copy.hasLink = *edit.hasLink;
    if (edit.offer)
        copy.offer = *edit.offer;
    return copy;
}

std::optional<Campaign> Campaign::fromDdb(const QJsonObject& item, const QDateTime& now)
{
    const QString sk = item.value("sk").toObject().value("S").toString();
    static const QString prefix = QStringLiteral("CAMPAIGN#");
    // "CAMPAIGN#spring" gives "spring", and a key without the prefix is taken whole as the tag.
    // The bare prefix leaves nothing, so the item is not a campaign.
    const qsizetype at = sk.indexOf(prefix);
    QString tag = at < 0 ? sk : QString(sk).remove(at, prefix.size());
    if (tag.isEmpty())
        return std::nullopt;
    const QJsonObject plain = ddbToJson(item);
    const JsonFields fields(plain, kTolerantJson);
    Campaign campaign;
    campaign.tag = tag;
    campaign.name = fields.valueOr<QString>("name", tag);
    campaign.channel = campaignChannelFromWire(fields.valueOr<QString>("chan", {}));
    const JsonFields to(fields.valueOr<QJsonObject>("to", {}), kTolerantJson);
    const std::optional<QString> toType = to.optional<QString>("type");
    const std::optional<QString> toId = to.optional<QString>("id");
    // A category or product without an id cannot be linked to, so the destination stays the
    // store's front page.
    if (toId && (toType == QLatin1String("category") || toType == QLatin1String("product")))
        campaign.to = CampaignDestination{.type = toType == QLatin1String("category") ? CampaignDestinationType::category
                                                                                      : CampaignDestinationType::product,
                                          .id = toId,
                                          .label = to.valueOr<QString>("label", {})};
    const QString start = fields.valueOr<QString>("start", {});
    QDate day = QDate::fromString(start, Qt::ISODate);
    if (!day.isValid()) {
        const QDateTime moment = QDateTime::fromString(start, Qt::ISODateWithMs);
        // With the default `now`, which is invalid, an unreadable start leaves `start` invalid as
        // well.
        day = moment.isValid() ? moment.date() : now.date();
    }
    campaign.start = day;
    campaign.cost = campaignNumberIn(plain.value("cost"));
    campaign.archived = fields.valueOr<bool>("arch", false);
    // Missing means true for both, which is why `toDdb` writes them only when false.
    campaign.hasCode = fields.valueOr<bool>("code", true);
    campaign.hasLink = fields.valueOr<bool>("link", true);
    // Passes the raw attribute map, not the one in `plain`, because `CampaignOffer::fromDdb` does
    // its own conversion.
    if (item.value("offer").isObject())
        campaign.offer = CampaignOffer::fromDdb(item.value("offer").toObject().value("M").toObject());
    const std::optional<double> uses = campaignNumberIn(plain.value("offerUses"));
    campaign.offerUses = uses && isWhole(*uses) ? static_cast<int>(*uses) : 0;
    campaign.updatedAt = fields.optional<QString>("updAt");
    return campaign;
}

// A list of pairs because `QJsonObject` sorts its keys and would lose the order. `offerUses` is
// left out so that saving an edit cannot overwrite uses the tills have counted since the campaign
// was read.
QList<QPair<QString, QJsonObject>> Campaign::toDdb() const
{
    QJsonObject destination{{"type", textAttribute(campaignDestinationTypeName(to.type))}};
    if (to.id)
        destination.insert("id", textAttribute(*to.id));
    if (to.label)
        destination.insert("label", textAttribute(*to.label));
    QList<QPair<QString, QJsonObject>> attrs{
        {QStringLiteral("name"), textAttribute(name.trimmed())},
        {QStringLiteral("chan"), textAttribute(campaignChannelName(channel))},
        {QStringLiteral("to"), QJsonObject{{"M", destination}}},
        {QStringLiteral("start"), textAttribute(start.toString(QStringLiteral("yyyy-MM-dd")))},
    };
    if (cost)
        attrs.append({QStringLiteral("cost"), realAttribute(*cost)});
    if (archived)
        attrs.append({QStringLiteral("arch"), boolAttribute(true)});
    if (!hasCode)
        attrs.append({QStringLiteral("code"), boolAttribute(false)});
    if (!hasLink)
        attrs.append({QStringLiteral("link"), boolAttribute(false)});
    if (offer)
        attrs.append({QStringLiteral("offer"), QJsonObject{{"M", offer->toDdb()}}});
    return attrs;
}

// "Café Week!" becomes "caf-week": the accented letter and the space form one run, and the last
// dash is trimmed. The result may still be "new", which is reserved, so the caller has to check
// for that.
QString campaignTagFrom(const QString& name)
{
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    QString tag = name.toLower();
    tag.replace(others, QStringLiteral("-"));
    const auto trimDashes = [](QString& text, bool leading) {
        while (text.endsWith(u'-'))
            text.chop(1);
        while (leading && text.startsWith(u'-'))
            text.remove(0, 1);
    };
    trimDashes(tag, true);
    if (tag.size() > 24)
        tag.truncate(24);
    // The cut can leave a dash at the end: "Spring Sales for Winter Coats" cut to 24 characters is
    // "spring-sales-for-winter-", trimmed here to 23. The start was trimmed before the cut and
    // needs no second pass.
    trimDashes(tag, false);
    return tag;
}

}  // namespace brelvo
