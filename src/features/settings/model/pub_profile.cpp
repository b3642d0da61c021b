/*
 * Carries a storefront profile between its JSON map and its typed fields without losing attributes
 * it has no field for. fromMap reads the known keys and sweeps the remainder into extra; toMap
 * starts from extra and lays the typed fields over it. The two stay in step through the list of
 * known keys, which decides what counts as extra.
 */
#include "features/settings/model/pub_profile.h"

#include "exceptions/format_exception.h"
#include "utils/json_fields.h"
#include "utils/json_text.h"
#include "utils/record_copy.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace brelvo {

namespace {

// A new field needs its stored key here as well as in fromMap and toMap. Otherwise the value also
// lands in extra, and clearing the field would not clear the attribute, because toMap starts from
// extra. "pk" and "sk" have no field; listing them is what keeps them out of extra and so out of
// toMap.
const QStringList kNamedAttributes{"pk",         "sk",          "tagline",     "blurb",   "phone",
                                   "hours",      "addr",        "logoKey",     "heroKey", "listed",
                                   "slug",       "notifyEmail", "notifyPhone", "accent",  "layout",
                                   "fulfilment", "terms",       "hoursCfg",    "updAt",   "updBy"};

// QJsonObject::value returns Undefined for an absent key, so a missing attribute and a stored null
// are treated alike: the field keeps its default.
bool isGiven(const QJsonValue& value)
{
    return !value.isUndefined() && !value.isNull();
}

}  // namespace

QSet<QString> PubProfile::offeredFulfilment() const
{
    QSet<QString> offered;
    // Unknown words are skipped and the match is case-sensitive: a list of "pickup" and "drone"
    // offers pickup alone, while "drone" alone falls through to both ways. The result is never
    // empty.
    for (const QString& way : fulfilment.value_or(QStringList()))
        if (way == pickup || way == delivery)
            offered.insert(way);
    if (offered.isEmpty())
        return {pickup, delivery};
    return offered;
}

QJsonObject PubProfile::toMap() const
{
    // The extras go in first, so a typed field written later wins if both hold the same key.
    QJsonObject map = extra;
    insertSet(map, "tagline", tagline);
    insertSet(map, "blurb", blurb);
    insertSet(map, "phone", phone);
    insertSet(map, "hours", hours);
    if (addr)
        map.insert("addr", addr->toMap());
    insertSet(map, "logoKey", logoKey);
    insertSet(map, "heroKey", heroKey);
    // Written even when false, so a profile read without "listed" gains the attribute on its next
    // write.
    map.insert("listed", listed);
    insertSet(map, "slug", slug);
    insertSet(map, "notifyEmail", notifyEmail);
    insertSet(map, "notifyPhone", notifyPhone);
    insertSet(map, "accent", accent);
    insertSet(map, "layout", layout);
    // A list that is set but empty is still written, as an empty array, which keeps it apart from
    // a list that was never given.
    if (fulfilment)
        map.insert("fulfilment", QJsonArray::fromStringList(*fulfilment));
    insertSet(map, "terms", terms);
    if (hoursCfg)
        map.insert("hoursCfg", hoursCfg->toMap());
    insertSet(map, "updAt", updatedAt);
    insertSet(map, "updBy", updatedBy);
    return map;
}

PubProfile PubProfile::fromMap(const QJsonObject& map)
{
    const JsonFields fields(map);
    PubProfile profile;
    profile.tagline = fields.textForm("tagline");
    profile.blurb = fields.textForm("blurb");
    profile.phone = fields.textForm("phone");
    profile.hours = fields.textForm("hours");
    if (const QJsonValue addr = map.value("addr"); isGiven(addr)) {
        if (!addr.isObject())
            throw FormatException(QStringLiteral("\"addr\" must be a map"));
        profile.addr = Address::fromMap(addr.toObject());
    }
    profile.logoKey = fields.textForm("logoKey");
    profile.heroKey = fields.textForm("heroKey");
    // Nothing is converted here: the text "true" or the number 1 throws instead of counting as
    // listed.
    if (const QJsonValue listed = map.value("listed"); isGiven(listed)) {
        if (!listed.isBool())
            throw FormatException(QStringLiteral("\"listed\" must be a boolean"));
        profile.listed = listed.toBool();
    }
    profile.slug = fields.textForm("slug");
    profile.notifyEmail = fields.textForm("notifyEmail");
    profile.notifyPhone = fields.textForm("notifyPhone");
    profile.accent = fields.textForm("accent");
    profile.layout = fields.textForm("layout");
    if (const QJsonValue fulfilment = map.value("fulfilment"); isGiven(fulfilment)) {
        if (!fulfilment.isArray())
            throw FormatException(QStringLiteral("\"fulfilment\" must be a list"));
        QStringList ways;
        // An element without a text form becomes the word "null", so the list keeps its length;
        // offeredFulfilment later ignores that word.
        for (const QJsonValue& way : fulfilment.toArray())
            ways.append(jsonTextForm(way).value_or(QStringLiteral("null")));
        profile.fulfilment = ways;
    }
    profile.terms = fields.textForm("terms");
    // Unlike "addr", a value of the wrong kind does not throw; the hours simply stay unset.
    if (const QJsonValue hoursCfg = map.value("hoursCfg"); hoursCfg.isObject())
        profile.hoursCfg = ServiceHours::fromMap(hoursCfg.toObject());
    profile.updatedAt = fields.textForm("updAt");
    profile.updatedBy = fields.textForm("updBy");
    for (auto it = map.begin(); it != map.end(); ++it)
        if (!kNamedAttributes.contains(it.key()))
            profile.extra.insert(it.key(), it.value());
    return profile;
}

QString PubProfile::toJson() const
{
    // QJsonObject keeps its keys sorted, so equal maps give the same text whatever order they were
    // filled in.
    return QString::fromUtf8(QJsonDocument(toMap()).toJson(QJsonDocument::Compact));
}

QString PubProfile::toString() const
{
    // Labels follow the field names, not the stored keys, so "updAt" shows as updatedAt. The
    // extras are left out.
    const QStringList parts{
        "tagline: " + textOrNull(tagline),
        "blurb: " + textOrNull(blurb),
        "phone: " + textOrNull(phone),
        "hours: " + textOrNull(hours),
        "addr: " + (addr ? addr->toString() : QStringLiteral("null")),
        "logoKey: " + textOrNull(logoKey),
        "heroKey: " + textOrNull(heroKey),
        "listed: " + QString(listed ? "true" : "false"),
        "slug: " + textOrNull(slug),
        "notifyEmail: " + textOrNull(notifyEmail),
        "notifyPhone: " + textOrNull(notifyPhone),
        "accent: " + textOrNull(accent),
        "layout: " + textOrNull(layout),
        "fulfilment: " + (fulfilment ? "[" + fulfilment->join(", ") + "]" : QStringLiteral("null")),
        "terms: " + textOrNull(terms),
        "hoursCfg: " + (hoursCfg ? hoursCfg->toString() : QStringLiteral("null")),
        "updatedAt: " + textOrNull(updatedAt),
        "updatedBy: " + textOrNull(updatedBy),
    };
    return "PubProfile(" + parts.join(", ") + ")";
}

}  // namespace brelvo
