#include "features/settings/data/staff_remote_repository.h"

#include "exceptions/app_exception.h"

namespace brelvo {

namespace {

const QString kStaffPrefix = QStringLiteral("STAFF#");

QString sitePartition(const QString& siteId) { return QStringLiteral("SITE#") + siteId; }

std::optional<QString> clearPinOf(const QJsonObject& item)
{
    if (item.contains(QStringLiteral("pinHash")))
        return std::nullopt;
    const QJsonValue pin = item.value(QStringLiteral("pin"));
    if (!pin.isString() || pin.toString().isEmpty())
        return std::nullopt;
    return pin.toString();
}

}  // namespace

StaffRemoteRepository::StaffRemoteRepository(DecimalDocumentClient documents, std::function<QString()> tableName,
                                             std::function<std::optional<QString>()> siteId)
    : m_documents(std::move(documents)), m_tableName(std::move(tableName)), m_siteId(std::move(siteId))
{
}

QJsonObject StaffRemoteRepository::key(const QString& siteId, const QString& staffId)
{
    return QJsonObject{{"pk", sitePartition(siteId)}, {"sk", kStaffPrefix + staffId}};
}

Staff StaffRemoteRepository::read(QJsonObject item)
{
    const QString sk = item.value(QStringLiteral("sk")).toString();
    item.insert(QStringLiteral("id"), sk.mid(sk.lastIndexOf(QLatin1Char('#')) + 1));
    return Staff::fromMap(item);
}

QCoro::Task<QList<Staff>> StaffRemoteRepository::fetchStaffList()
{
    const std::optional<QString> siteId = m_siteId();
    if (!siteId)
        co_return QList<Staff>{};
    DocumentQuery query;
    query.tableName = m_tableName();
    query.keyConditionExpression = QStringLiteral("#pk = :pk and begins_with(#sk, :sk)");
    query.expressionAttributeNames = QJsonObject{{"#pk", "pk"}, {"#sk", "sk"}};
    query.expressionAttributeValues = QJsonObject{{":pk", sitePartition(*siteId)}, {":sk", kStaffPrefix}};
    const DocumentQueryPage page = co_await m_documents.query(std::move(query));
    QList<Staff> staff;
    for (const QJsonObject& item : page.items) {
        staff.append(read(item));
        if (const std::optional<QString> pin = clearPinOf(item))
            co_await hashClearPin(*siteId, staff.last(), *pin);
    }
    co_return Staff::inDisplayOrder(std::move(staff));
}

QCoro::Task<std::optional<Staff>> StaffRemoteRepository::fetchStaff(QString id)
{
    const std::optional<QString> siteId = m_siteId();
    if (!siteId)
        co_return std::nullopt;
    const DocumentGetResult answer = co_await m_documents.get(key(*siteId, id), m_tableName());
    if (answer.item.isEmpty())
        co_return std::nullopt;
    Staff staff = read(answer.item);
    if (const std::optional<QString> pin = clearPinOf(answer.item))
        co_await hashClearPin(*siteId, staff, *pin);
    co_return staff;
}

QCoro::Task<void> StaffRemoteRepository::hashClearPin(QString siteId, Staff staff, QString clearPin)
{
    QJsonObject input;
    input.insert(QStringLiteral("TableName"), m_tableName());
    input.insert(QStringLiteral("Key"), key(siteId, staff.id));
    input.insert(QStringLiteral("UpdateExpression"), QStringLiteral("SET pinHash = :h REMOVE pin"));
    input.insert(QStringLiteral("ConditionExpression"), QStringLiteral("pin = :read"));
    input.insert(QStringLiteral("ExpressionAttributeValues"),
                 QJsonObject{{QStringLiteral(":h"), *staff.pinHash}, {QStringLiteral(":read"), clearPin}});
    try {
        co_await m_documents.update(std::move(input));
    } catch (...) {
    }
}

QString StaffRemoteRepository::requiredSiteId() const
{
    const std::optional<QString> siteId = m_siteId();
    if (!siteId)
        throw AppException(QStringLiteral("No site selected"));
    return *siteId;
}

QCoro::Task<void> StaffRemoteRepository::upsertStaff(Staff staff)
{
    const QString siteId = requiredSiteId();
    QJsonObject item = staff.toMap();
    item.remove(QStringLiteral("id"));
    const QJsonObject itemKey = key(siteId, staff.id);
    for (auto it = itemKey.begin(); it != itemKey.end(); ++it)
        item.insert(it.key(), it.value());
    QJsonObject input{{QStringLiteral("TableName"), m_tableName()}, {QStringLiteral("Item"), item}};
    co_await m_documents.put(std::move(input));
}

QCoro::Task<void> StaffRemoteRepository::deleteStaff(Staff staff)
{
    const QString siteId = requiredSiteId();
    QJsonObject input{{QStringLiteral("TableName"), m_tableName()}, {QStringLiteral("Key"), key(siteId, staff.id)}};
    co_await m_documents.remove(std::move(input));
}

}  // namespace brelvo
