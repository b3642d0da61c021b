/*
 * Reads and writes pay rates as items keyed by site and prefixed staff id, and offers them through
 * two providers. Each operation first asks for the current site: without one, reads answer empty
 * and writes throw. Calls for a single item build their key with payKey, while fetchAll queries
 * the same partition by prefix and recovers the staff id from the sort key. The rates provider
 * checks the permission before it touches the repository.
 */
#include "features/settings/data/staff_pay_repository.h"

#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/permissions/permission_providers.h"
#include "exceptions/app_exception.h"

namespace brelvo {

namespace {

const QString kPayPrefix = QStringLiteral("STAFF_PAY#");

// Site "7" and member "12" give pk "SITE#7" and sk "STAFF_PAY#12". fetchAll depends on this form,
// so change the two together.
QJsonObject payKey(const QString& siteId, const QString& staffId)
{
    return QJsonObject{{"pk", QStringLiteral("SITE#") + siteId}, {"sk", kPayPrefix + staffId}};
}

}  // namespace

StaffPayRepository::StaffPayRepository(DecimalDocumentClient documents, std::function<QString()> tableName,
                                       std::function<std::optional<QString>()> siteId)
    : m_documents(std::move(documents)), m_tableName(std::move(tableName)), m_siteId(std::move(siteId))
{
}

QCoro::Task<std::optional<StaffPay>> StaffPayRepository::fetch(QString staffId)
{
    const std::optional<QString> siteId = m_siteId();
    if (!siteId)
        co_return std::nullopt;
    const DocumentGetResult answer = co_await m_documents.get(payKey(*siteId, staffId), m_tableName());
    if (answer.item.isEmpty())
        co_return std::nullopt;
    co_return StaffPay::fromMap(staffId, answer.item);
}

QCoro::Task<QMap<QString, StaffPay>> StaffPayRepository::fetchAll()
{
    const std::optional<QString> siteId = m_siteId();
    if (!siteId)
        co_return QMap<QString, StaffPay>{};
    DocumentQuery query;
    query.tableName = m_tableName();
    query.keyConditionExpression = QStringLiteral("#pk = :pk and begins_with(#sk, :sk)");
    query.expressionAttributeNames = QJsonObject{{"#pk", "pk"}, {"#sk", "sk"}};
    query.expressionAttributeValues = QJsonObject{{":pk", QStringLiteral("SITE#") + *siteId}, {":sk", kPayPrefix}};
    const DocumentQueryPage page = co_await m_documents.query(std::move(query));
    QMap<QString, StaffPay> rates;
    for (const QJsonObject& item : page.items) {
        // Cuts off the ten characters of the prefix: "STAFF_PAY#12" leaves "12". A sort key that
        // is the bare prefix leaves nothing and is skipped.
        const QString staffId = item.value(QStringLiteral("sk")).toString().mid(kPayPrefix.size());
        if (!staffId.isEmpty())
            rates.insert(staffId, StaffPay::fromMap(staffId, item));
    }
    co_return rates;
}

QCoro::Task<void> StaffPayRepository::upsert(StaffPay pay)
{
    const std::optional<QString> siteId = m_siteId();
    if (!siteId)
        throw AppException(QStringLiteral("No site selected"));
    QJsonObject item = pay.toMap();
    const QJsonObject key = payKey(*siteId, pay.staffId);
    // The key fields go in last, so they win over a pk or sk the map might carry.
    for (auto it = key.begin(); it != key.end(); ++it)
        item.insert(it.key(), it.value());
    QJsonObject input{{QStringLiteral("TableName"), m_tableName()}, {QStringLiteral("Item"), item}};
    co_await m_documents.put(std::move(input));
}

QCoro::Task<void> StaffPayRepository::remove(QString staffId)
{
    const std::optional<QString> siteId = m_siteId();
    if (!siteId)
        throw AppException(QStringLiteral("No site selected"));
    QJsonObject input{{QStringLiteral("TableName"), m_tableName()}, {QStringLiteral("Key"), payKey(*siteId, staffId)}};
    co_await m_documents.remove(std::move(input));
}

const Provider<StaffPayRepository> staffPayRepositoryProvider{[](Ref& ref) {
    // Watched only for its effect: a change of site rebuilds the repository, and with it the rates
    // that watch it.
    ref.watch(currentSiteIdProvider);
    ProviderContainer& container = ref.container();
    // The callback runs at each repository call, after this function has returned, so it reads
    // through the container instead of `ref`. It holds the container by reference, which must
    // therefore outlive the repository.
    return std::make_unique<StaffPayRepository>(ref.watch(documentClientProvider), dataTableName(ref),
                                                [&container] { return container.read(currentSiteIdProvider); });
}};

const FutureProvider<QMap<QString, StaffPay>> staffPayRatesProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QMap<QString, StaffPay>> {
        if (!ref.watch(permissionServiceProvider).canViewPayRates())
            co_return QMap<QString, StaffPay>{};
        co_return co_await ref.watch(staffPayRepositoryProvider).fetchAll();
    }};

}  // namespace brelvo
