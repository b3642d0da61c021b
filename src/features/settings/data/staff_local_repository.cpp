/*
 * Keeps one JSON text per site in the document database's main store. setStaff wraps the list with
 * its site id and a time stamp; fetchStaff unwraps it, checks the site and sorts. Both go through
 * keyFor, so a write replaces that site's earlier record and leaves those of other sites alone.
 */
#include "features/settings/data/staff_local_repository.h"

#include "core/storage/document_database.h"
#include "exceptions/format_exception.h"
#include "utils/date_extensions.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace brelvo {

QCoro::Task<std::unique_ptr<StaffLocalRepository>> StaffLocalRepository::makeDefault(DocumentDatabase& database,
                                                                                    const Clock& clock)
{
    co_return std::make_unique<StaffLocalRepository>(database, clock);
}

QList<Staff> StaffLocalRepository::fetchStaff(const QString& siteId) const
{
    const std::optional<QJsonValue> stored = m_database.get(mainStore, keyFor(siteId));
    if (!stored)
        return {};
    QJsonParseError error;
    // What was stored is JSON text, so it is parsed here. Text that is no JSON object throws, so a
    // damaged record is not taken for a site without staff.
    const QJsonDocument document = QJsonDocument::fromJson(stored->toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw FormatException(QStringLiteral("The cached staff list cannot be read"));
    const QJsonObject record = document.object();
    if (record.value(QStringLiteral("siteId")).toString() != siteId)
        return {};
    QList<Staff> staff;
    for (const QJsonValue& member : record.value(QStringLiteral("staff")).toArray())
        staff.append(Staff::fromMap(member.toObject()));
    return Staff::inDisplayOrder(std::move(staff));
}

void StaffLocalRepository::setStaff(const QString& siteId, const QList<Staff>& staff)
{
    QJsonArray members;
    for (const Staff& member : staff)
        members.append(member.toMap());
    // fetchStaff compares this siteId with the one it was asked for, so the two must be written
    // alike.
    const QJsonObject record{{"siteId", siteId}, {"staff", members}, {"cachedAt", toIso8601Local(m_clock.now())}};
    m_database.put(mainStore, keyFor(siteId), QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

}  // namespace brelvo
