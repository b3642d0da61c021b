/*
 * Stores audit events as DynamoDB items and reads them back by site, period or order, with helpers
 * that turn metadata into display text. An item's sort key starts with the event's UTC time, so a
 * period is a range of keys and newest first is descending key order. Metadata is stored as one
 * JSON text and comes back with each value as text, so a number saved as 7 is read as "7". The
 * order history is filtered out of the site's events in memory.
 */
#include "core/audit/audit_repository.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "exceptions/format_exception.h"
#include "utils/date_extensions.h"
#include "utils/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

QJsonObject attributeS(const QString& text)
{
    return QJsonObject{{"S", text}};
}

}  // namespace

QString auditMoneyText(const QJsonValue& value)
{
    if (value.isDouble())
        return QString::number(value.toDouble(), 'f', 2);
    // Metadata read from the table holds amounts as text, so " 7 " becomes "7.00" just as the
    // number 7 does. Text such as "inf" can parse as a number, hence the check for finite;
    // whatever is no amount is shown unchanged by auditValueText.
    bool number = false;
    const double read = value.toString().trimmed().toDouble(&number);
    return number && std::isfinite(read) ? QString::number(read, 'f', 2) : auditValueText(value);
}

bool isAuditMoneyKey(const QString& key)
{
    static const QStringList words{QStringLiteral("amount"), QStringLiteral("price"), QStringLiteral("total"),
                                   QStringLiteral("balance"), QStringLiteral("cashout")};
    const QString lower = key.toLower();
    if (lower.contains(QLatin1String("count")) || lower.contains(QLatin1String("orders")))
        return false;  // "totalOrders" counts, it costs nothing
    // Matches anywhere in the lower-cased key, so "unitPrice" is found through "price".
    return std::any_of(words.begin(), words.end(), [&lower](const QString& word) { return lower.contains(word); });
}

QString auditValueText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers are printed as integers, 3.0 as "3", because the general format may switch
        // to an exponent for large ones. The limit keeps the cast well inside qint64; 2.5 and
        // larger values take the line below.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array: {
        // Nested values go through this same function, so [1, {"a": true}] becomes "[1, {a:
        // true}]". This form is for reading by people and is not escaped; storage uses
        // auditMetadataText.
        QStringList parts;
        for (const QJsonValue& element : value.toArray())
            parts.append(auditValueText(element));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case QJsonValue::Object: {
        QStringList parts;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            parts.append(it.key() + QStringLiteral(": ") + auditValueText(it.value()));
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("null");
}

QString auditMetadataText(const QJsonObject& metadata)
{
    // JSON text, escaped, so commas, colons and quotes in keys and values read back.
    return QString::fromUtf8(QJsonDocument(metadata).toJson(QJsonDocument::Compact));
}

QHash<QString, QString> readAuditMetadataText(const QString& text)
{
    QHash<QString, QString> read;
    if (text.isEmpty() || text == QStringLiteral("{}"))
        return read;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        const QJsonObject object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it)
            read.insert(it.key(), auditValueText(it.value()));
        return read;
    }
    // Items written before the text was JSON: nothing was escaped there.
    const QString inner = text.mid(1, text.size() - 2);
    // "{total: 12, note: a:b}" gives total = "12", while the note splits into three parts and is
    // dropped because its key and value cannot be told apart. The size check also guards the
    // access to parts[1].
    for (const QString& piece : inner.split(QLatin1Char(','))) {
        QStringList parts = piece.split(QLatin1Char(':'));
        if (parts.size() != 2)
            continue;
        for (QString& part : parts)
            part = part.remove(QLatin1Char('"')).trimmed();
        read.insert(parts[0], parts[1]);
    }
    return read;
}

std::pair<QDateTime, QDateTime> auditDayRange(const QDateTime& day)
{
    // The end is the start of the next calendar day, not 24 hours on, since a day with a clock
    // change is shorter or longer.
    return {startOfDay(day), startOfDay(addCalendarDays(day, 1))};
}

QString auditUtcText(const QDateTime& time)
{
    // Fixed width with three millisecond digits, so comparing texts compares times.
    // 2026-03-01T09:30:00+13:00 becomes "2026-02-28T20:30:00.000Z".
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

AuditRepository::AuditRepository(DynamoService table, const Clock& clock) : m_table(std::move(table)), m_clock(clock) {}

QJsonObject AuditRepository::toItem(const AuditEvent& event)
{
    // Checked first because both the sort key and the expiry are derived from the instant; an
    // event without one is refused before an item is built.
    const std::optional<qint64> instant = auditInstantMillis(event.timestamp);
    if (!instant)
        throw FormatException(QStringLiteral("Audit event time stamp is not a time with offset: ") + event.timestamp);
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(*instant, QTimeZone::utc());
    const QString code = event.actionCode();
    // The keys depend on the event alone, so saving the same event twice addresses the same item.
    // The code and id after the time keep events of the same millisecond apart. The ttl is in
    // seconds, as DynamoDB expects, and counts from the event's own time, so a late upload does
    // not extend it.
    QJsonObject item{{"pk", attributeS(QStringLiteral("SITE#") + event.siteId)},
                     {"sk", attributeS(auditUtcText(at) + QLatin1Char('#') + code + QLatin1Char('#') + event.id)},
                     {"id", attributeS(event.id)},
                     {"timestamp", attributeS(event.timestamp)},
                     {"siteId", attributeS(event.siteId)},
                     {"deviceId", attributeS(event.deviceId)},
                     {"accountId", attributeS(event.accountId)},
                     {"userId", attributeS(event.userId)},
                     {"actorName", attributeS(event.actorName)},
                     {"actorId", attributeS(event.actorId)},
                     {"action", attributeS(code)},
                     {"metadata", attributeS(auditMetadataText(event.metadata))},
                     {"ttl", QJsonObject{{"N", QString::number(*instant / 1000 + kKeptSeconds)}}}};
    // Empty optionals are left out of the item, unlike in the queue's form, which writes them as
    // null.
    if (event.staffId)
        item.insert("staffId", attributeS(*event.staffId));
    if (event.entityType)
        item.insert("entityType", attributeS(*event.entityType));
    if (event.entityId)
        item.insert("entityId", attributeS(*event.entityId));
    return item;
}

QList<AuditEvent> AuditRepository::parseEvents(const QList<QJsonObject>& items)
{
    QList<AuditEvent> events;
    events.reserve(items.size());
    for (const QJsonObject& item : items) {
        const JsonFields fields(item, kTolerantAttributes);
        // Missing texts are allowed here, so one incomplete item does not keep the rest of the
        // list from being read.
        AuditEvent event = AuditEvent::fromFields(fields, false);
        const QHash<QString, QString> metadata =
            readAuditMetadataText(fields.valueOr<QString>(QStringLiteral("metadata"), QStringLiteral("{}")));
        for (auto it = metadata.begin(); it != metadata.end(); ++it)
            event.metadata.insert(it.key(), it.value());
        events.append(std::move(event));
    }
    return events;
}

QCoro::Task<void> AuditRepository::saveEvent(AuditEvent event, CancellationToken cancel)
{
    const QJsonObject item = toItem(event);
    // Held as a local so that it lives in the coroutine's frame until the awaited write is done.
    DynamoService table = m_table.cancellable(cancel);
    co_await table.upsertItem(item);
}

QCoro::Task<QList<AuditEvent>> AuditRepository::getEventsBySite(QString siteId, QDateTime startDate, QDateTime endDate)
{
    // Every page, not only the first: a busy period past 1 MB of items would lose its oldest events.
    FetchListOptions options;
    // The bounds have the form of the sort key's beginning. A key from exactly the end's
    // millisecond is longer than the bound and sorts after it, so neighbouring days do not share
    // an event.
    options.between = qMakePair(auditUtcText(startDate), auditUtcText(endDate));
    options.desc = true;
    const QList<QJsonObject> items = co_await m_table.fetchList(QStringLiteral("SITE#") + siteId, QString(), options);
    co_return parseEvents(items);
}

QCoro::Task<QList<AuditEvent>> AuditRepository::getEventsByEntity(QString entityId, QString siteId)
{
    const QDateTime now = m_clock.now();
    // The widest useful range: items expire kKeptSeconds after their event.
    QDateTime from = now.addSecs(-kKeptSeconds);
    // An order's id begins with its creation time in UTC digits: nothing about it is older, but
    // for another till's clock running behind.
    const QDateTime created(QDate::fromString(entityId.left(8), QStringLiteral("yyyyMMdd")),
                            QTime::fromString(entityId.mid(8, 6), QStringLiteral("HHmmss")), QTimeZone::utc());
    // "20260301093000#7" puts the creation at 09:30:00 UTC on 1 March 2026. The length is tested
    // before at(14) is read, and digits that form no date leave the full range. The maximum means
    // an old order never widens the search past the kept period.
    if (entityId.size() > 14 && entityId.at(14) == QLatin1Char('#') && created.isValid())
        from = std::max(from, created.addSecs(-kClockSkewSeconds));
    const QList<AuditEvent> recent = co_await getEventsBySite(siteId, from, now);
    QList<AuditEvent> events;
    for (const AuditEvent& event : recent) {
        // Both type and id must match, so another kind of entity with an equal id stays out; an
        // event lacking either never matches.
        if (event.entityType == orderEntityType && event.entityId == entityId)
            events.append(event);
        // The events arrive newest first, so stopping at the limit keeps the latest ones and drops
        // the oldest.
        if (events.size() == kEntityHistoryLimit)
            break;
    }
    co_return events;
}

const Provider<AuditRepository> auditRepositoryProvider{
    [](Ref& ref) { return std::make_unique<AuditRepository>(ref.watch(auditTableProvider), ref.read(clockProvider)); }};

}  // namespace brelvo
