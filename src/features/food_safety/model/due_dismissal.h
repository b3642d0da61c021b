#pragma once

// The forms staff dismissed from one day's due list at a site.

#include "utils/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace brelvo {

struct DueDismissal {
    QString siteId{};
    QString date{};          // day key YYYY-MM-DD of the dismissed day
    QStringList formIds{};   // first-dismissed order, each once
    QStringList formNames{};   // beside formIds
    QString dismissedBy{};
    QString dismissedByName{};
    QDateTime dismissedAt{};   // the latest dismissal, local time
    std::optional<qint64> ttl{};

    // Missing keys take their defaults ("dismissedAt" absent or unreadable: 1 January 1970 local);
    // a key of the wrong kind throws FormatException.
    static DueDismissal fromJson(const QJsonObject& json, const QTimeZone& zone);
    OrderedJsonObject toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    // This stored record with a newer one: new ids appended with their names, the rest from the
    // newer one, "ttl" the newer one's when it has one.
    DueDismissal mergedWith(const DueDismissal& newer) const;
    QString toString() const;

    bool operator==(const DueDismissal&) const = default;
};

}  // namespace brelvo
