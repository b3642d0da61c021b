#pragma once

// A site's own free-text rules and habits, which the AI features read to tailor what they build.

#include "utils/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace brelvo {

struct SiteRules {
    QString siteId;
    QString content{};
    int version = 1;   // saves so far; one never saved is 0
    QDateTime updatedAt{};

    // Throws FormatException when "siteId" or "updatedAt" is missing or no text, "content" no
    // text, "version" no number or the time unreadable.
    static SiteRules fromJson(const QJsonObject& json, const QTimeZone& zone);
    // Rules a site has not saved yet.
    static SiteRules unsaved(const QString& siteId, const QDateTime& now) { return {siteId, QString(), 0, now}; }
    OrderedJsonObject toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    SiteRules copyWith(std::optional<QString> newContent = std::nullopt, std::optional<int> newVersion = std::nullopt,
                       std::optional<QDateTime> newUpdatedAt = std::nullopt) const;
    QString toString() const;

    bool operator==(const SiteRules&) const = default;
};

// A proposed full replacement of the rules, shown for confirmation and never stored.
struct SiteRulesUpdateProposal {
    QString siteId;
    QString oldContent;   // empty when the site has none
    QString newContent;

    OrderedJsonObject toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
};

}  // namespace brelvo
