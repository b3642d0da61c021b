#pragma once

// The audit table: one item per event under "SITE#" + site id, sorted by the event's UTC time,
// kept 90 days by the table's time-to-live. Its own table (the "auditTable" setting), beside the
// data table, reached with the signed-in user's credentials.

#include "core/audit/audit_event.h"
#include "base/clock.h"
#include "base/di/provider.h"
#include "utils/dynamo_service.h"

#include <QDateTime>
#include <QHash>
#include <QList>

#include <utility>

#include <QCoro/QCoroTask>

namespace brelvo {

class AuditRepository {
public:
    static constexpr qint64 kKeptSeconds = 7776000;  // 90 days
    static constexpr int kEntityHistoryLimit = 100;
    // How far before an order's creation its history is read.
    static constexpr qint64 kClockSkewSeconds = 3600;
    // The one entity type an order's history reads.
    static inline const QString orderEntityType = QStringLiteral("ORDER");

    AuditRepository(DynamoService table, const Clock& clock);

    // Puts the item unconditionally: the same event sent again replaces it with the same content.
    // A failure, a malformed time stamp included, is the caller's.
    QCoro::Task<void> saveEvent(AuditEvent event, CancellationToken cancel = {});
    // The site's events whose sort-key time lies between the two times, newest first.
    QCoro::Task<QList<AuditEvent>> getEventsBySite(QString siteId, QDateTime startDate, QDateTime endDate);
    // The newest 100 events of one order ("ORDER") from the last 90 days, newest first; read
    // from an hour before the order's creation when its id tells it.
    QCoro::Task<QList<AuditEvent>> getEventsByEntity(QString entityId, QString siteId);

    // The item in the table's attribute form. Throws FormatException for a stamp without offset.
    static QJsonObject toItem(const AuditEvent& event);
    static QList<AuditEvent> parseEvents(const QList<QJsonObject>& items);

private:
    DynamoService m_table;
    const Clock& m_clock;
};

// A value's own printed form: text unchanged, 5, 5.5, true, null, [a, b], {k: v}.
QString auditValueText(const QJsonValue& value);
// A money value with two decimals (5.00, 12.50), written as a number or as text; anything that
// does not read as a number shows as it came.
QString auditMoneyText(const QJsonValue& value);
// Whether a metadata key holds money: amount, price, total, balance and their kin.
bool isAuditMoneyKey(const QString& key);
// The one-line text the table keeps for metadata, JSON. The reader gives each value's printed
// form (5, true, [a, b], {k: v}) and still reads the older unescaped {"key":"value",...} items.
QString auditMetadataText(const QJsonObject& metadata);
QHash<QString, QString> readAuditMetadataText(const QString& text);
// The calendar day of `day` in its own zone, from its local start to the next day's local start
// (23 or 25 hours when the clocks change). The sort key's "#..." suffix after the time keeps an
// event at the next midnight out, and one at 23:59:59 in.
std::pair<QDateTime, QDateTime> auditDayRange(const QDateTime& day);
// A UTC time as the sort key writes it: 2026-02-28T20:30:00.000Z.
QString auditUtcText(const QDateTime& time);

// The application's one repository, on the bound session's region, credentials and "auditTable".
extern const Provider<AuditRepository> auditRepositoryProvider;

}  // namespace brelvo
