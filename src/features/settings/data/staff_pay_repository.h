#pragma once

// Pay rates in the data table: "SITE#<site>" / "STAFF_PAY#<staff id>", at most one per member.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "features/settings/model/staff_pay.h"
#include "utils/decimal_document_client.h"

#include <QCoro/QCoroTask>

#include <QMap>

#include <functional>
#include <optional>

namespace brelvo {

class StaffPayRepository {
public:
    // `tableName` and `siteId` are asked at each call.
    StaffPayRepository(DecimalDocumentClient documents, std::function<QString()> tableName,
                       std::function<std::optional<QString>()> siteId);

    // None without a current site or an item.
    QCoro::Task<std::optional<StaffPay>> fetch(QString staffId);
    // The first page of the site's rates by staff id; empty without a current site.
    QCoro::Task<QMap<QString, StaffPay>> fetchAll();
    // Both throw "No site selected" without a current site.
    QCoro::Task<void> upsert(StaffPay pay);
    QCoro::Task<void> remove(QString staffId);

private:
    DecimalDocumentClient m_documents;
    std::function<QString()> m_tableName;
    std::function<std::optional<QString>()> m_siteId;
};

// Rebuilt when the current site changes.
extern const Provider<StaffPayRepository> staffPayRepositoryProvider;
// Empty, and the table not asked, unless the current user may view pay rates.
extern const FutureProvider<QMap<QString, StaffPay>> staffPayRatesProvider;

}  // namespace brelvo
