#pragma once

#include "base/async/cancellation_token.h"
#include "base/clock.h"
#include "features/settings/model/staff.h"
#include "features/settings/model/staff_time.h"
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
                          std::function<std::optional<QString>()> siteId, const Clock& clock = Clock::system());

    // The first page of the site's staff, in display order; empty without a current site. An
    // item still carrying a clear "pin" is rewritten to its hash before the list is returned.
    // A clear PIN read is rewritten as its hash while `alive` holds: a read answered after its
    // owner has gone sends nothing more (the next read rewrites it).
    QCoro::Task<QList<Staff>> fetchStaffList(CancellationToken alive = {});
    QCoro::Task<std::optional<Staff>> fetchStaff(QString id);
    // Replaces the whole item; throws without a current site.
    QCoro::Task<void> upsertStaff(Staff staff);
    QCoro::Task<void> deleteStaff(Staff staff);

    static QJsonObject key(const QString& siteId, const QString& staffId);

    // Clock records: "SITE#<site>#STAFF#<id>" / "TIME#<check-in text>". `siteId` none means
    // the current site; throws without one. Without `replacing` the item is put whatever the
    // table holds; with it (a queued change: the time as the till held it, or none for a time it
    // did not hold) only over that copy or one equal to `time`, so a resend never undoes a payroll
    // correction nor brings back a deleted time (a DynamoException whose isConditionalCheckFailed()).
    // A cancelled `cancel` aborts the send.
    QCoro::Task<void> upsertStaffTime(StaffTime time, std::optional<QString> siteId = std::nullopt,
                                      std::optional<std::optional<StaffTime>> replacing = std::nullopt,
                                      CancellationToken cancel = {});
    // Only while the item holds `time`'s check-out and note as read: one changed or deleted
    // meanwhile is left alone (a DynamoException whose isConditionalCheckFailed()).
    QCoro::Task<void> deleteStaffTime(StaffTime time);
    // A changed check-in is a new key: `to` is put and `from` deleted in one transaction, only
    // while no other item has `to`'s key and `from` is as read; otherwise nothing changes (a
    // DynamoException whose isTransactionCanceled(), reasons in that order).
    QCoro::Task<void> moveStaffTime(StaffTime from, StaffTime to);
    // Whole days from `from`'s to `to`'s (the last 10 days by default), newest first, first page only.
    // A cancelled `cancel` aborts the read.
    QCoro::Task<QList<StaffTime>> fetchStaffTimeList(QString staffId, std::optional<QDateTime> from = std::nullopt,
                                                     std::optional<QDateTime> to = std::nullopt,
                                                     CancellationToken cancel = {});
    // One list per member with records in the period, disabled members too, in display order.
    QCoro::Task<QList<QList<StaffTime>>> fetchAllStaffTimeList(std::optional<QDateTime> from = std::nullopt,
                                                               std::optional<QDateTime> to = std::nullopt,
                                                               CancellationToken cancel = {});
    static QJsonObject timeKey(const QString& siteId, const StaffTime& time);

private:
    Staff read(QJsonObject item);
    QString requiredSiteId() const;
    // Only while "pin" still holds what was read, so a concurrent edit is never overwritten.
    // Failures are left for the next read to try again.
    QCoro::Task<void> hashClearPin(QString siteId, Staff staff, QString clearPin);

    DecimalDocumentClient m_documents;
    std::function<QString()> m_tableName;
    std::function<std::optional<QString>()> m_siteId;
    const Clock* m_clock;
};

}  // namespace brelvo
