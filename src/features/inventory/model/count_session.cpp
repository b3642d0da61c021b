/*
 * Converts stocktakes to and from JSON and makes changed copies of them. The methods that change
 * something are const and return a new session, so a caller must keep the result. Reading is
 * lenient: missing, mistyped or unknown fields fall back to defaults, so a damaged record still
 * loads. Kinds and statuses are stored as text through two tables, which `dbName` reads by
 * position and the `fromDbName` functions search by name.
 */
#include "features/inventory/model/count_session.h"

#include "features/inventory/model/stored_names.h"

#include "utils/id_gen.h"
#include "utils/json_fields.h"
#include "utils/record_copy.h"

#include <QJsonArray>

#include <array>

namespace brelvo {

namespace {

// Shared by the three `fromJson` functions: a field of the wrong type is treated as missing, so it
// takes the same default.
constexpr FieldRules kTolerantCount{.mistyped = Mistyped::readsAsAbsent};

struct ScopeKindRow {
    CountScopeKind value;
    const char* name;
};
// Rows must stand in the order of the enum, because `dbName` uses the enum's value as the index.
// `negatives` is 3 and so takes the fourth row.
constexpr std::array kScopeKinds{
    ScopeKindRow{CountScopeKind::site, "site"},         ScopeKindRow{CountScopeKind::location, "location"},
    ScopeKindRow{CountScopeKind::category, "category"}, ScopeKindRow{CountScopeKind::negatives, "negatives"},
    ScopeKindRow{CountScopeKind::stale, "stale"},       ScopeKindRow{CountScopeKind::adhoc, "adhoc"},
};

struct StatusRow {
    CountStatus value;
    const char* name;
};
// Also in enum order. These texts are in stored records, so a renamed one would no longer be
// recognised and such records would read as open.
constexpr std::array kStatuses{
    StatusRow{CountStatus::open, "open"},
    StatusRow{CountStatus::review, "review"},
    StatusRow{CountStatus::posted, "posted"},
    StatusRow{CountStatus::voided, "voided"},
};

// Converting to UTC first makes the text end in "Z", as in "2025-03-07T09:30:00.000Z".
QString utcNowText(const Clock& clock)
{
    return clock.now().toUTC().toString(Qt::ISODateWithMs);
}

}  // namespace

QString dbName(CountScopeKind kind)
{
    return QString::fromLatin1(kScopeKinds[static_cast<std::size_t>(kind)].name);
}

QString dbName(CountStatus status)
{
    return QString::fromLatin1(kStatuses[static_cast<std::size_t>(status)].name);
}

std::optional<CountScopeKind> CountScopeKinds::fromDbName(const std::optional<QString>& text)
{
    return storedNames::find(kScopeKinds, text.value_or(QString()));
}

std::optional<CountStatus> CountStatuses::fromDbName(const std::optional<QString>& text)
{
    return storedNames::find(kStatuses, text.value_or(QString()));
}

QJsonObject CountScope::toJson() const
{
    QJsonObject json{{"kind", dbName(kind)}};
    insertSet(json, "value", value);
    return json;
}

CountScope CountScope::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json, kTolerantCount);
    // An unknown or missing kind becomes the whole site, while `value` is kept as it was read.
    return CountScope{CountScopeKinds::fromDbName(fields.optional<QString>("kind")).value_or(CountScopeKind::site),
                      fields.optional<QString>("value")};
}

QString CountScope::toString() const
{
    return QStringLiteral("CountScope(kind: %1, value: %2)").arg(dbName(kind), textOrNull(value));
}

CountLine CountLine::copyWith(std::function<std::optional<QString>()> newUser) const
{
    CountLine copy = *this;
    // The function wrapper allows three cases: no function leaves the user alone, one that returns
    // nothing clears it, and one that returns a name sets it.
    assignGiven(copy.user, newUser);
    return copy;
}

QJsonObject CountLine::toJson() const
{
    QJsonObject json{{"itemId", itemId}, {"qty", qty}, {"at", at}};
    insertSet(json, "user", user);
    insertSet(json, "device", device);
    return json;
}

CountLine CountLine::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json, kTolerantCount);
    // A line without an item id or quantity still loads, with "" and 0.
    return CountLine{fields.valueOr<QString>("itemId", {}), fields.valueOr<double>("qty", 0),
                     fields.valueOr<QString>("at", {}), fields.optional<QString>("user"),
                     fields.optional<QString>("device")};
}

QString CountLine::toString() const
{
    return QStringLiteral("CountLine(stockItemId: %1, countedBase: %2, countedAt: %3)")
        .arg(itemId, QString::number(qty), at);
}

// Clock and random source are parameters so that a caller can fix both and get a repeatable id and
// start time. Status and lines keep the struct's defaults.
CountSession CountSession::start(QString siteId, CountScope scope, std::optional<QString> name, const Clock& clock,
                                 RandomSource& random)
{
    CountSession session;
    session.id = timeOrderedId(clock, random);
    session.siteId = std::move(siteId);
    session.scope = std::move(scope);
    session.startedAt = utcNowText(clock);
    session.name = std::move(name);
    return session;
}

CountSession CountSession::copyWith(const Changes& changes) const
{
    // Members without a given change keep their value. `postedAt` and `voidedAt` are functions so
    // that they can also be cleared.
    CountSession copy = *this;
    assignGiven(copy.lines, changes.lines);
    assignGiven(copy.status, changes.status);
    assignGiven(copy.postedAt, changes.postedAt);
    assignGiven(copy.voidedAt, changes.voidedAt);
    assignGiven(copy.movementIds, changes.movementIds);
    return copy;
}

CountSession CountSession::withLine(const CountLine& line) const
{
    CountSession copy = *this;
    // The loop runs over the copy, and Qt's list detaches before the write, so this session's own
    // lines stay unchanged. With A 2 and B 5, a new line A 3 gives A 3 and B 5, while C 1 would go
    // to the end. The whole line is replaced, including its time and user.
    for (CountLine& existing : copy.lines) {
        if (existing.itemId == line.itemId) {
            existing = line;
            return copy;
        }
    }
    copy.lines.append(line);
    return copy;
}

std::optional<CountLine> CountSession::lineFor(const QString& itemId) const
{
    for (const CountLine& line : lines)
        if (line.itemId == itemId)
            return line;
    return std::nullopt;
}

QString CountSession::sk() const
{
    return QStringLiteral("COUNT#") + id;
}

QJsonObject CountSession::toJson() const
{
    QJsonArray lineMaps;
    for (const CountLine& line : lines)
        lineMaps.append(line.toJson());
    QJsonObject json{{"id", id},
                     {"siteId", siteId},
                     {"scope", scope.toJson()},
                     {"startedAt", startedAt},
                     {"status", dbName(status)},
                     {"lines", lineMaps}};
    insertSet(json, "postedAt", postedAt);
    insertSet(json, "name", name);
    insertSet(json, "voidedAt", voidedAt);
    // An empty list leaves the key out, and `fromJson` reads a missing key as an empty list, so
    // the round trip gives the same value.
    if (!movementIds.isEmpty())
        json.insert("movementIds", QJsonArray::fromStringList(movementIds));
    return json;
}

CountSession CountSession::fromJson(const QJsonObject& json, const Clock& clock, RandomSource& random)
{
    const JsonFields fields(json, kTolerantCount);
    CountSession session;
    const std::optional<QString> id = fields.optional<QString>("id");
    // A record without an id gets a new one at each reading, so it has to be saved before the id
    // can be relied on.
    session.id = id ? *id : timeOrderedId(clock, random);
    session.siteId = fields.valueOr<QString>("siteId", {});
    session.scope = CountScope::fromJson(fields.valueOr<QJsonObject>("scope", {}));
    const std::optional<QString> startedAt = fields.optional<QString>("startedAt");
    session.startedAt = startedAt ? *startedAt : utcNowText(clock);
    // An unknown status reads as open, which `isFinished` counts as unfinished.
    session.status = CountStatuses::fromDbName(fields.optional<QString>("status")).value_or(CountStatus::open);
    // A missing or mistyped "lines" gives an empty array, and entries that are not objects are
    // skipped.
    for (const QJsonValue& line : json.value("lines").toArray())
        if (line.isObject())
            session.lines.append(CountLine::fromJson(line.toObject()));
    session.postedAt = fields.optional<QString>("postedAt");
    session.name = fields.optional<QString>("name");
    session.voidedAt = fields.optional<QString>("voidedAt");
    // Entries that are not text are skipped, so the list may come out shorter than the stored one.
    for (const QJsonValue& id : json.value("movementIds").toArray())
        if (id.isString())
            session.movementIds.append(id.toString());
    return session;
}

QString CountSession::toString() const
{
    // Gives the number of lines and not their contents, which keeps the text short for a large
    // count.
    return QStringLiteral("CountSession(id: %1, siteId: %2, status: %3, lines: %4)")
        .arg(id, siteId, dbName(status), QString::number(lines.size()));
}

}  // namespace brelvo
