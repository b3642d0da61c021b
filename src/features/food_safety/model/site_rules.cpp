/*
 * Reads a site's rules from JSON and writes them, and proposed replacements, back out as ordered
 * JSON. Copies start from the existing rules and change just the values handed in.
 */
#include "features/food_safety/model/site_rules.h"

#include "core/sync/sync_event.h"
#include "features/food_safety/model/fs_json.h"

#include <cmath>

namespace brelvo {

SiteRules SiteRules::fromJson(const QJsonObject& json, const QTimeZone& zone)
{
    const JsonFields fields(json);
    SiteRules rules;
    rules.siteId = fields.required<QString>("siteId");
    rules.content = fields.valueOr<QString>("content", QString());
    // The number is read as a double and cut toward zero, so 2.9 gives 2. A missing version gives
    // 1, not the 0 that `unsaved` uses.
    rules.version = static_cast<int>(std::trunc(fields.valueOr("version", 1.0)));
    rules.updatedAt = fsjson::requiredTime(fields, QStringLiteral("updatedAt"), zone);
    return rules;
}

OrderedJsonObject SiteRules::toOrderedJson() const
{
    OrderedJsonObject json;
    json.insert("siteId", siteId).insert("content", content).insert("version", version).insert("updatedAt", syncTimeText(updatedAt));
    return json;
}

// Absent arguments keep the current values. An empty string is a given value, so it clears the
// content; the site id always carries over.
SiteRules SiteRules::copyWith(std::optional<QString> newContent, std::optional<int> newVersion,
                              std::optional<QDateTime> newUpdatedAt) const
{
    SiteRules copy = *this;
    if (newContent)
        copy.content = *newContent;
    if (newVersion)
        copy.version = *newVersion;
    if (newUpdatedAt)
        copy.updatedAt = *newUpdatedAt;
    return copy;
}

QString SiteRules::toString() const
{
    return QStringLiteral("SiteRules(%1, v%2)").arg(siteId).arg(version);
}

OrderedJsonObject SiteRulesUpdateProposal::toOrderedJson() const
{
    OrderedJsonObject json;
    json.insert("siteId", siteId).insert("oldContent", oldContent).insert("newContent", newContent);
    return json;
}

}  // namespace brelvo
