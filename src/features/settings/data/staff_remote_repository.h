#pragma once

#include "features/settings/model/staff.h"
#include "utils/decimal_document_client.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

// The current site's staff items in the data table: "SITE#<site>" / "STAFF#<id>".
class StaffRemoteRepository {
public:
    // `tableName` and `siteId` are asked at each call.
    StaffRemoteRepository(DecimalDocumentClient documents, std::function<QString()> tableName,
                          std::function<std::optional<QString>()> siteId);

    // The first page of the site's staff, in display order; empty without a current site. An
    // item still carrying a clear "pin" is rewritten to its hash before the list is returned.
    QCoro::Task<QList<Staff>> fetchStaffList();
    QCoro::Task<std::optional<Staff>> fetchStaff(QString id);
    // Replaces the whole item; throws without a current site.
    QCoro::Task<void> upsertStaff(Staff staff);
    QCoro::Task<void> deleteStaff(Staff staff);

    static QJsonObject key(const QString& siteId, const QString& staffId);

private:
    Staff read(QJsonObject item);
    QString requiredSiteId() const;
    // Only while "pin" still holds what was read, so a concurrent edit is never overwritten.
    // Failures are left for the next read to try again.
    QCoro::Task<void> hashClearPin(QString siteId, Staff staff, QString clearPin);

    DecimalDocumentClient m_documents;
    std::function<QString()> m_tableName;
    std::function<std::optional<QString>()> m_siteId;
};

}  // namespace brelvo
