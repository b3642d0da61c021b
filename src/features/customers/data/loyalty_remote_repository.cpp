#include "features/customers/data/loyalty_remote_repository.h"

#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "features/customers/data/guarded_ledger_writes.h"
#include "utils/dynamo_attributes.h"

namespace brelvo {

namespace {

QString loyaltySitePk(const QString& siteId)
{
    return QStringLiteral("SITE#") + siteId;
}

// The record's own attributes, without the key.
QJsonObject loyaltyRecordOf(const QJsonObject& item)
{
    QJsonObject json = ddbToJson(item);
    json.remove("pk");
    json.remove("sk");
    return json;
}

}  // namespace

std::optional<QString> LoyaltyTableRepository::siteOr(const std::optional<QString>& siteId) const
{
    return guarded::siteOr(m_container, siteId);
}

QCoro::Task<QList<LoyaltyProgram>> LoyaltyTableRepository::fetchPrograms(bool activeOnly, std::optional<QString> siteId)
{
    const std::optional<QString> site = siteOr(siteId);
    if (!site)
        co_return QList<LoyaltyProgram>{};
    QCoro::Task<QList<QJsonObject>> reading = m_table.fetchList(loyaltySitePk(*site), QStringLiteral("LOYALTY_PROGRAM#"));
    const QList<QJsonObject> items = co_await std::move(reading);
    QList<LoyaltyProgram> programs;
    for (const QJsonObject& item : items) {
        LoyaltyProgram program = LoyaltyProgram::fromMap(loyaltyRecordOf(item));
        if (!activeOnly || program.active)
            programs.append(std::move(program));
    }
    co_return programs;
}

QCoro::Task<QList<LoyaltyEnrollment>> LoyaltyTableRepository::fetchCustomerEnrollments(QString customerId,
                                                                                      std::optional<QString> siteId)
{
    const std::optional<QString> site = siteOr(siteId);
    if (!site)
        co_return QList<LoyaltyEnrollment>{};
    const QString prefix = QStringLiteral("LOYALTY#") + customerId + QStringLiteral("#");
    QCoro::Task<QList<QJsonObject>> reading = m_table.fetchList(loyaltySitePk(*site), prefix);
    const QList<QJsonObject> items = co_await std::move(reading);
    QList<LoyaltyEnrollment> cards;
    for (const QJsonObject& item : items)
        cards.append(LoyaltyEnrollment::fromMap(loyaltyRecordOf(item)));
    co_return cards;
}

const Provider<LoyaltyRemoteRepository> loyaltyRemoteRepositoryProvider{[](Ref& ref) {
    ref.watch(currentSiteIdProvider);
    return std::shared_ptr<LoyaltyRemoteRepository>(
        std::make_shared<LoyaltyTableRepository>(ref.container(), ref.read(dynamoServiceProvider)));
}};

const FutureProviderFamily<QList<LoyaltyProgram>, bool> loyaltyProgramsFutureProvider{
    AutoDispose, [](Ref& ref, const bool& activeOnly) -> QCoro::Task<QList<LoyaltyProgram>> {
        LoyaltyRemoteRepository& repository = ref.watch(loyaltyRemoteRepositoryProvider);
        const std::optional<QString> currentSite;
        QCoro::Task<QList<LoyaltyProgram>> reading = repository.fetchPrograms(activeOnly, currentSite);
        co_return co_await std::move(reading);
    }};

const FutureProviderFamily<QList<LoyaltyEnrollment>, QString> customerLoyaltyEnrollmentsFutureProvider{
    AutoDispose, [](Ref& ref, const QString& customerId) -> QCoro::Task<QList<LoyaltyEnrollment>> {
        LoyaltyRemoteRepository& repository = ref.watch(loyaltyRemoteRepositoryProvider);
        const QString id = customerId;
        const std::optional<QString> currentSite;
        QCoro::Task<QList<LoyaltyEnrollment>> reading = repository.fetchCustomerEnrollments(id, currentSite);
        co_return co_await std::move(reading);
    }};

}  // namespace brelvo
