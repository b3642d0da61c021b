/*
 * Queues the issue of a gift voucher as a change and issues it through the voucher service when
 * that change is sent. VoucherIssueQueue does both halves: record writes the data map and
 * syncToRemote reads the same keys back, so the two must stay in step.
 */
#include "features/customers/data/voucher_issue_sync_repository.h"

#include "core/sync/sync_coordinator.h"
#include "exceptions/app_exception.h"
#include "features/customers/services/vouchers/voucher_service.h"
#include "utils/json_fields.h"

namespace brelvo {

AfterCommit VoucherIssueSyncRepository::applyDelete(const QJsonObject&)
{
    throw AppException(QStringLiteral("Voucher issues are create-only"));
}

QCoro::Task<void> VoucherIssueQueue::record(double amount, std::optional<QString> customerId,
                                            std::optional<QString> customerName, QString lineKey,
                                            std::optional<QString> note, QString orderId)
{
    // The amount, order and line are needed for sending; the optional values go in separately
    // below.
    QJsonObject data{{"amount", amount}, {"orderId", orderId}, {"lineKey", lineKey}};
    insertSet(data, "customerName", customerName);
    insertSet(data, "customerId", customerId);
    insertSet(data, "note", note);
    // The record id is the order id, so two voucher lines of one order share it and are told apart
    // by lineKey in the data.
    co_await m_container.read(syncCoordinatorProvider)
        .recordChange(std::move(data), entityType, QStringLiteral("create"), orderId);
}

QCoro::Task<void> VoucherIssueQueue::syncToRemote(SyncEvent event, CancellationToken)
{
    const JsonFields fields(event.data);
    // These three are read before the service is called, so a map lacking one of them fails with
    // nothing issued.
    const double amount = fields.required<double>(QStringLiteral("amount"));
    const QString orderId = fields.required<QString>(QStringLiteral("orderId"));
    const QString lineKey = fields.required<QString>(QStringLiteral("lineKey"));
    QCoro::Task<Voucher> issuing = m_container.read(voucherServiceProvider)
                                       .issueVoucher(amount, fields.optional<QString>(QStringLiteral("customerId")),
                                                     fields.optional<QString>(QStringLiteral("customerName")), lineKey,
                                                     fields.optional<QString>(QStringLiteral("note")), orderId,
                                                     event.siteId);
    // The issued voucher is dropped; what matters to the queue is whether the call completes or
    // throws.
    co_await std::move(issuing);
}

// Built as a VoucherIssueQueue but handed out as the abstract type, so readers depend on the
// interface alone.
const Provider<VoucherIssueSyncRepository> voucherIssueSyncRepositoryProvider{[](Ref& ref) {
    return std::shared_ptr<VoucherIssueSyncRepository>(std::make_shared<VoucherIssueQueue>(ref.container()));
}};

}  // namespace brelvo
