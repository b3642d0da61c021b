#pragma once

// A stocktake: one counting pass over some of a shop's stock, the line counted for each item,
// what the pass covers, and the map form it is stored and sent in.

#include "base/clock.h"
#include "base/random_source.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brelvo {

// Which items go on the counting list; the stocktake screens work it out.
enum class CountScopeKind { site, location, category, negatives, stale, adhoc };
// In this order a stocktake moves on; `posted` and `voided` are finished.
enum class CountStatus { open, review, posted, voided };

QString dbName(CountScopeKind kind);
QString dbName(CountStatus status);
namespace CountScopeKinds {
// Letter case ignored; none for unknown text, a missing text read as "".
std::optional<CountScopeKind> fromDbName(const std::optional<QString>& text);
}  // namespace CountScopeKinds
namespace CountStatuses {
std::optional<CountStatus> fromDbName(const std::optional<QString>& text);
}  // namespace CountStatuses

struct CountScope {
    CountScopeKind kind = CountScopeKind::site;
    std::optional<QString> value{};  // the location or category, for those kinds

    QJsonObject toJson() const;
    static CountScope fromJson(const QJsonObject& json);
    QString toString() const;

    bool operator==(const CountScope&) const = default;
};

struct CountLine {
    QString itemId{};
    double qty = 0;   // found, in the item's base unit
    QString at{};     // ISO-8601: the ledger is compared at this moment
    std::optional<QString> user{};
    std::optional<QString> device{};

    CountLine copyWith(std::function<std::optional<QString>()> user) const;

    QJsonObject toJson() const;
    static CountLine fromJson(const QJsonObject& json);
    QString toString() const;

    bool operator==(const CountLine&) const = default;
};

struct CountSession {
    QString id{};
    QString siteId{};
    CountScope scope{};
    QString startedAt{};  // ISO-8601 in UTC
    CountStatus status = CountStatus::open;
    QList<CountLine> lines{};  // at most one per item
    std::optional<QString> postedAt{};
    std::optional<QString> name{};
    std::optional<QString> voidedAt{};
    // The count movements finishing recorded, so a void knows what it waits for.
    QStringList movementIds{};

    // A new open stocktake of the site: a time-ordered id, started now (UTC), no lines.
    static CountSession start(QString siteId, CountScope scope, std::optional<QString> name,
                              const Clock& clock = Clock::system(), RandomSource& random = RandomSource::secure());

    // `id`, `siteId`, `scope`, `startedAt` and `name` never change.
    struct Changes {
        std::optional<QList<CountLine>> lines{};
        std::optional<CountStatus> status{};
        std::function<std::optional<QString>()> postedAt{};
        std::function<std::optional<QString>()> voidedAt{};
        std::optional<QStringList> movementIds{};
    };
    CountSession copyWith(const Changes& changes) const;

    // The line of the same item replaced in its place, else appended.
    CountSession withLine(const CountLine& line) const;
    std::optional<CountLine> lineFor(const QString& itemId) const;
    bool isFinished() const { return status == CountStatus::posted || status == CountStatus::voided; }

    // "COUNT#" + id.
    QString sk() const;

    QJsonObject toJson() const;
    // A record without an id or a start is given them as `start` would.
    static CountSession fromJson(const QJsonObject& json, const Clock& clock = Clock::system(),
                                 RandomSource& random = RandomSource::secure());
    QString toString() const;

    bool operator==(const CountSession&) const = default;
};

}  // namespace brelvo
