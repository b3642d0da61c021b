/*
 * Turns cash-ups into DynamoDB items and back, and reads and writes them for one site. Values use
 * DynamoDB's typed form, such as {"S": text}, {"N": number as text} and {"M": map}, with a pair of
 * helpers for each nested shape. toDdb() and fromDdb() mirror each other, so a new field has to go
 * into both. Writes are guarded by an edit stamp: creation() demands that the record does not
 * exist yet, and replaceCashup() that it still carries the stamp the cash-up was read with.
 */
#include "features/settings/data/cashup_remote_repository.h"

#include "features/settings/data/site_remote_repository.h"
#include "utils/date_extensions.h"
#include "utils/dynamo_client.h"
#include "utils/json_fields.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

const QString kCashupSitePrefix = QStringLiteral("SITE#");

QJsonObject cashupS(const QString& text) { return {{"S", text}}; }
// DynamoDB carries numbers as text, so the number is formatted before it goes under "N".
QJsonObject cashupN(double number) { return {{"N", SiteRemoteRepository::realNumberText(number)}}; }

// An attribute of the wrong type reads as if it were missing, so the defaults passed to valueOr()
// cover both cases.
JsonFields cashupFields(const QJsonObject& attributes)
{
    return JsonFields(attributes, {.form = FieldForm::attributes, .mistyped = Mistyped::readsAsAbsent});
}

// The figure-map keys, in the record's order.
const char* const kFigureKeys[] = {"cash", "float", "petty", "totCash", "card", "fees", "totCard"};

// The values must stand in the same order as kFigureKeys, as only the position ties them together:
// values[3], totalCash, is stored under "totCash". figuresFromDdb() uses the same positions, so a
// new figure changes the keys, both functions and the count of 7.
QJsonObject figuresToDdb(const CashupCounts& counts)
{
    const double values[] = {counts.cash, counts.floatAmount, counts.pettyCash, counts.totalCash,
                             counts.card, counts.cardFees,   counts.totalCard};
    QJsonObject map;
    for (int i = 0; i < 7; ++i)
        map.insert(QLatin1String(kFigureKeys[i]), cashupN(values[i]));
    return {{"M", map}};
}

CashupCounts figuresFromDdb(const QJsonObject& map)
{
    const JsonFields fields = cashupFields(map);
    // A figure that is missing reads as 0, so a partial map still gives a full set.
    const auto figure = [&](int i) { return fields.valueOr<double>(QLatin1String(kFigureKeys[i]), 0); };
    return CashupCounts{.cash = figure(0),
                        .floatAmount = figure(1),
                        .pettyCash = figure(2),
                        .totalCash = figure(3),
                        .card = figure(4),
                        .cardFees = figure(5),
                        .totalCard = figure(6)};
}

QJsonObject valueToDdb(const CashupValue& value)
{
    if (const double* number = std::get_if<double>(&value))
        return cashupN(*number);
    if (const QString* text = std::get_if<QString>(&value))
        return cashupS(*text);
    // No value is stored as an explicit NULL, so a change from or to nothing keeps both of its
    // sides.
    return {{"NULL", true}};
}

// Reads {"N": "12.5"} as the number 12.5 and {"S": "x"} as text. A number that does not parse
// falls through, and with no text either the result is no value, which is also how a stored NULL
// comes back.
CashupValue valueFromDdb(const QJsonObject& attribute)
{
    if (attribute.contains("N")) {
        bool ok = false;
        const double number = attribute.value("N").toString().toDouble(&ok);
        if (ok)
            return number;
    }
    if (attribute.contains("S"))
        return attribute.value("S").toString();
    return std::monostate{};
}

QJsonObject amendmentToDdb(const CashupAmendment& amendment)
{
    QJsonObject changes;
    // Each change becomes a small map with the old value under "f" and the new one under "t",
    // keyed by the field it concerns.
    for (const auto& [key, change] : amendment.changes)
        changes.insert(key, QJsonObject{{"M", QJsonObject{{"f", valueToDdb(change.from)}, {"t", valueToDdb(change.to)}}}});
    QJsonObject map{{"at", cashupS(amendment.at)},
                    {"byId", cashupS(amendment.byId)},
                    {"byName", cashupS(amendment.byName)},
                    {"reason", cashupS(amendment.reason)},
                    {"chg", QJsonObject{{"M", changes}}}};
    // Left out when there is none, so it reads back as absent and not as an empty id.
    if (amendment.byStaffId)
        map.insert("staff", cashupS(*amendment.byStaffId));
    return {{"M", map}};
}

// Position of a change key: the fields' order, which is the order corrections compare them in,
// since the stored map keeps none; other keys after them, by name.
int changeRank(const QString& key)
{
    for (CashupField field : {CashupField::cash, CashupField::floatAmount, CashupField::pettyCash, CashupField::card,
                              CashupField::cardFees, CashupField::cashUnits, CashupField::note})
        if (cashupFieldKey(field) == key)
            return static_cast<int>(field);
    // Unknown keys share this rank, which places them behind the fields listed above.
    return 100;
}

CashupAmendment amendmentFromDdb(const QJsonObject& map)
{
    const JsonFields fields = cashupFields(map);
    CashupAmendment amendment{.at = fields.valueOr<QString>("at", {}),
                              .byId = fields.valueOr<QString>("byId", {}),
                              .byName = fields.valueOr<QString>("byName", {}),
                              .byStaffId = fields.optional<QString>("staff"),
                              .reason = fields.valueOr<QString>("reason", {}),
                              .changes = {}};
    const QJsonObject changes = fields.valueOr<QJsonObject>("chg", {});
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // toObject() and value() give empty results for anything missing or of another type, so a
        // damaged change ends up with empty sides instead of stopping the read.
        const QJsonObject change = it.value().toObject().value("M").toObject();
        amendment.changes.append({it.key(), CashupChange{valueFromDdb(change.value("f").toObject()),
                                                         valueFromDdb(change.value("t").toObject())}});
    }
    // The sort has to be stable: keys that share rank 100 then keep the order in which QJsonObject
    // lists them, which is by key.
    std::stable_sort(amendment.changes.begin(), amendment.changes.end(), [](const auto& a, const auto& b) {
        return changeRank(a.first) < changeRank(b.first);
    });
    return amendment;
}

// A count travels as a number in any form; one with a fraction is no count.
std::optional<qint64> wholeCount(const QJsonObject& attribute)
{
    bool ok = false;
    const double number = attribute.value("N").toString().toDouble(&ok);
    // "3" and "3.0" both give 3, while "2.5" gives none. A missing "N" becomes an empty string,
    // which does not parse, so it gives none too.
    if (!ok || std::trunc(number) != number)
        return std::nullopt;
    return static_cast<qint64>(number);
}

}  // namespace

// Writes the stamp passed in, not cashup.edit, which still holds the one that was read. Optional
// fields without a value are left out instead of being stored empty, so fromDdb() can tell absent
// from blank.
QJsonObject CashupRemoteRepository::toDdb(const Cashup& cashup, const QString& editStamp)
{
    QJsonObject cash;
    // The denomination's text is the map key, so a denomination listed twice would keep only its
    // later count.
    for (const auto& [unit, count] : cashup.cash)
        cash.insert(SiteRemoteRepository::realNumberText(unit),
                    QJsonObject{{"N", SiteRemoteRepository::wholeNumberText(count)}});
    // Id and name of a user are packed into one string, which fromDdb() splits again into parts 0
    // and 1. The total is derived from the counts and is not read back by fromDdb().
    QJsonObject item{{"pk", cashupS(kCashupSitePrefix + cashup.siteId)},
                     {"sk", cashupS(skPrefix + cashup.id)},
                     {"name", cashupS(cashup.name)},
                     {"user", cashupS(DynamoService::makeMultipart({cashup.userId, cashup.username}))},
                     {"date", cashupS(cashup.timestamp)},
                     {"openDate", cashupS(cashup.openDate)},
                     {"openUser", cashupS(DynamoService::makeMultipart({cashup.openUserId, cashup.openUserName}))},
                     {"total", cashupN(cashup.counts.total())},
                     {"counts", figuresToDdb(cashup.counts)},
                     {"cash", QJsonObject{{"M", cash}}},
                     {"edit", cashupS(editStamp)}};
    if (cashup.regId)
        item.insert("regId", cashupS(*cashup.regId));
    if (cashup.openNote)
        item.insert("openNote", cashupS(*cashup.openNote));
    if (cashup.openCash)
        item.insert("openCash", cashupN(*cashup.openCash));
    if (cashup.note)
        item.insert("note", cashupS(*cashup.note));
    if (cashup.expected)
        item.insert("expected", figuresToDdb(*cashup.expected));
    // An empty list is written too: it means something other than no list, and both survive the
    // round trip.
    if (cashup.counted) {
        QJsonArray ids;
        for (const QString& id : *cashup.counted)
            ids.append(cashupS(id));
        item.insert("paid", QJsonObject{{"L", ids}});
    }
    if (cashup.from)
        item.insert("from", cashupS(*cashup.from));
    if (!cashup.amendments.isEmpty()) {
        QJsonArray amendments;
        for (const CashupAmendment& amendment : cashup.amendments)
            amendments.append(amendmentToDdb(amendment));
        item.insert("amd", QJsonObject{{"L", amendments}});
    }
    return item;
}

// Reads leniently: a missing field gets a default or stays absent, and nothing here rejects the
// item. The clock serves only an item without a date, which is given the current time.
Cashup CashupRemoteRepository::fromDdb(const QJsonObject& item, const Clock& clock)
{
    const JsonFields fields = cashupFields(item);
    const QString pk = fields.valueOr<QString>("pk", {});
    const QString sk = fields.valueOr<QString>("sk", {});
    const std::optional<QString> user = fields.optional<QString>("user");
    const std::optional<QString> openUser = fields.optional<QString>("openUser");
    // The id is the sort key without its prefix, or the whole key if the prefix is not there. The
    // site id is everything after the first '#', so "SITE#a#b" gives "a#b".
    Cashup cashup{.id = sk.startsWith(skPrefix) ? sk.mid(skPrefix.size()) : sk,
                  .siteId = pk.contains(QLatin1Char('#')) ? pk.section(QLatin1Char('#'), 1) : QString(),
                  .name = fields.valueOr<QString>("name", {}),
                  .regId = fields.optional<QString>("regId"),
                  .userId = DynamoService::getFromMultipart(0, user),
                  .username = DynamoService::getFromMultipart(1, user),
                  .timestamp = fields.optional<QString>("date").value_or(toIso8601WithTz(clock.now())),
                  .openDate = fields.valueOr<QString>("openDate", {}),
                  .openUserId = DynamoService::getFromMultipart(0, openUser),
                  .openUserName = DynamoService::getFromMultipart(1, openUser),
                  .openNote = fields.optional<QString>("openNote"),
                  .openCash = fields.optional<double>("openCash"),
                  .note = fields.optional<QString>("note"),
                  .cash = {},
                  .counts = figuresFromDdb(fields.valueOr<QJsonObject>("counts", {})),
                  .expected = std::nullopt,
                  .amendments = {},
                  .edit = fields.optional<QString>("edit")};
    const QJsonObject cash = fields.valueOr<QJsonObject>("cash", {});
    for (auto it = cash.begin(); it != cash.end(); ++it) {
        bool ok = false;
        const double unit = it.key().toDouble(&ok);
        const std::optional<qint64> count = wholeCount(it.value().toObject());
        // An entry whose denomination or count cannot be read is skipped, and the rest of the till
        // count is kept.
        if (ok && count)
            cashup.cash.append({unit, *count});
    }
    // The stored map keeps no order: largest denomination first, as a till counts them.
    std::sort(cashup.cash.begin(), cashup.cash.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Stays unset when the item has no such map, so "nothing expected was recorded" is not
    // mistaken for figures of zero.
    if (const std::optional<QJsonObject> expected = fields.optional<QJsonObject>("expected"))
        cashup.expected = figuresFromDdb(*expected);
    if (const std::optional<QJsonArray> paid = fields.optional<QJsonArray>("paid")) {
        QStringList ids;
        for (const QJsonValue& id : *paid)
            ids.append(id.toObject().value("S").toString());
        cashup.counted = ids;
    }
    cashup.from = fields.optional<QString>("from");
    for (const QJsonValue& amendment : fields.valueOr<QJsonArray>("amd", {}))
        cashup.amendments.append(amendmentFromDdb(amendment.toObject().value("M").toObject()));
    return cashup;
}

QCoro::Task<QList<Cashup>> CashupRemoteRepository::fetchCashups(QString siteId) const
{
    co_return co_await fetchList(std::move(siteId), FetchListOptions{.desc = true});
}

// Looks one day further on each side, so the result can hold cash-ups from outside the given
// range, and a caller that needs exact bounds has to filter. Both ends carry skPrefix because the
// range is compared with whole sort keys.
QCoro::Task<QList<Cashup>> CashupRemoteRepository::fetchCashupsAround(QString siteId, QDateTime from, QDateTime to) const
{
    const auto [low, high] = DynamoService::getRangeAsIdStrings(from.addDays(-1), to.addDays(1), 14);
    co_return co_await fetchList(std::move(siteId), FetchListOptions{.between = {{skPrefix + low, skPrefix + high}},
                                                                     .desc = true});
}

QCoro::Task<QList<Cashup>> CashupRemoteRepository::fetchList(QString siteId, FetchListOptions options) const
{
    // Members are copied first: the repository may be replaced while the read runs.
    DynamoService table = m_table;
    const Clock& clock = m_clock;
    const QList<QJsonObject> items = co_await table.fetchList(kCashupSitePrefix + siteId, skPrefix, std::move(options));
    QList<Cashup> cashups;
    // Keeps the order of the fetched items.
    for (const QJsonObject& item : items)
        cashups.append(fromDdb(item, clock));
    co_return cashups;
}

// Gives none when the item does not exist. A consistent read asks DynamoDB for the latest written
// state, where a normal one may lag slightly behind.
QCoro::Task<std::optional<Cashup>> CashupRemoteRepository::fetchCashup(QString siteId, QString id, QString,
                                                                       bool consistentRead) const
{
    DynamoService table = m_table;
    const Clock& clock = m_clock;
    const std::optional<QJsonObject> item =
        co_await table.fetchItem(kCashupSitePrefix + siteId, skPrefix + id, consistentRead);
    if (!item)
        co_return std::nullopt;
    co_return fromDdb(*item, clock);
}

// Writes nothing itself. It returns the put for the caller's transaction, and the cash-up with the
// stamp it will carry once that transaction succeeds. The condition makes the put fail if a record
// with this key already exists, so a repeated creation does not overwrite it.
std::pair<TransactPut, Cashup> CashupRemoteRepository::creation(Cashup cashup, const QString& userId) const
{
    const QString stamp = editStamp(m_clock, userId);
    TransactPut put{.item = toDdb(cashup, stamp), .conditionExpression = QStringLiteral("attribute_not_exists(sk)")};
    cashup.edit = stamp;
    return {std::move(put), std::move(cashup)};
}

// Replaces the whole stored item, but only if nobody has changed it since it was read. On success
// the returned cash-up carries the new stamp, and a further correction must start from that one,
// since the old stamp no longer matches.
QCoro::Task<Cashup> CashupRemoteRepository::replaceCashup(Cashup cashup, QString userId) const
{
    DynamoService table = m_table;
    const QString stamp = editStamp(m_clock, userId);
    // A correction never re-creates a cash-up deleted meanwhile.
    const QString condition = cashup.edit ? QStringLiteral("edit = :read")
                                          : QStringLiteral("attribute_exists(pk) AND attribute_not_exists(edit)");
    // The value is sent only with the condition that names it, because DynamoDB rejects expression
    // values that no expression uses.
    const QJsonObject values = cashup.edit ? QJsonObject{{":read", cashupS(*cashup.edit)}} : QJsonObject{};
    bool changedElsewhere = false;
    try {
        co_await table.putItemIf(toDdb(cashup, stamp), condition, values);
    } catch (const DynamoException& failure) {
        // Only a failed condition means that someone else was faster; other failures, such as a
        // lost connection, pass on unchanged.
        if (!failure.isConditionalCheckFailed())
            throw;
        changedElsewhere = true;
    }
    // Stands for a changed and for a deleted record alike, as the failed condition does not tell
    // them apart.
    if (changedElsewhere)
        throw CashupChangedException();
    // Set only after the write has succeeded, so a stamp that was never stored is not handed out.
    cashup.edit = stamp;
    co_return cashup;
}

}  // namespace brelvo
