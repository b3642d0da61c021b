#include "features/customers/data/vouchers_remote_repository.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "features/customers/data/guarded_ledger_writes.h"
#include "exceptions/format_exception.h"
#include "features/customers/model/voucher_code_generator.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_client.h"

#include <QStringList>

#include <chrono>

namespace brelvo {

namespace {

QString voucherSitePk(const QString& siteId)
{
    return QStringLiteral("SITE#") + siteId;
}

QString utcNow(const Clock& clock)
{
    return clock.now().toUTC().toString(Qt::ISODateWithMs);
}

}  // namespace

QString VouchersRemoteRepository::entrySk(const QString& voucherId, const QString& entryId)
{
    return entryPrefix + voucherId + QLatin1Char('#') + entryId;
}

QJsonObject VouchersRemoteRepository::voucherItem(const Voucher& voucher, const QString& siteId)
{
    QJsonObject item = voucher.toMap();
    item.insert("pk", voucherSitePk(siteId));
    item.insert("sk", voucherPrefix + voucher.id);
    item.insert("gsi1_pk", codePrefix + voucher.normalizedCode);
    item.insert("gsi1_sk", voucherSitePk(siteId));
    if (voucher.normalizedReferenceId && !voucher.normalizedReferenceId->isEmpty()) {
        item.insert("gsi2_pk", QStringLiteral("VREF#") + *voucher.normalizedReferenceId);
        item.insert("gsi2_sk", voucherSitePk(siteId));
    }
    return item;
}

QJsonObject VouchersRemoteRepository::entryItem(const VoucherTransaction& entry, const QString& siteId)
{
    const qsizetype hash = entry.id.indexOf(QLatin1Char('#'));
    if (hash < 0)
        throw FormatException(QStringLiteral("A voucher entry id without its time part: ") + entry.id);
    const QString time = entry.id.left(hash);
    const QString random = entry.id.mid(hash + 1);
    QJsonObject item = entry.toMap();
    item.insert("pk", voucherSitePk(siteId));
    item.insert("sk", entrySk(entry.voucherId, entry.id));
    item.insert("gsi2_pk", voucherSitePk(siteId) + QStringLiteral("#TX"));
    item.insert("gsi2_sk", voucherPrefix + time + QLatin1Char('#') + random);
    return item;
}

std::optional<QString> VouchersRemoteRepository::siteOr(const std::optional<QString>& siteId) const
{
    return guarded::siteOr(m_container, siteId);
}

QString VouchersRemoteRepository::requireSite() const
{
    const std::optional<QString> site = siteOr(std::nullopt);
    if (!site)
        throw AppException(QStringLiteral("No site selected"));
    return *site;
}

QCoro::Task<void> VouchersRemoteRepository::createVoucher(Voucher voucher, VoucherTransaction transaction,
                                                          std::optional<QString> siteId)
{
    const std::optional<QString> site = siteOr(siteId);
    if (!site)
        throw AppException(QStringLiteral("No site selected"));
    // Puts are sent in this order: the voucher, its entry, the code's claim.
    TransactItems items;
    items.puts = {guarded::createOnly(voucherItem(voucher, *site)), guarded::createOnly(entryItem(transaction, *site)),
                  guarded::createOnly(QJsonObject{{"pk", voucherSitePk(*site)},
                                         {"sk", codePrefix + voucher.normalizedCode},
                                         {"vId", voucher.id}})};
    DynamoService table = m_table;
    try {
        co_await table.transactItems(std::move(items));
    } catch (const DynamoException& failure) {
        if (guarded::conditionFailed(failure, 0))
            throw VoucherExistsException();
        if (guarded::conditionFailed(failure, 2))
            throw VoucherCodeTakenException();
        throw;
    }
}

QCoro::Task<void> VouchersRemoteRepository::guardedChange(QString voucherId, TransactUpdate update,
                                                          VoucherTransaction transaction)
{
    const QString site = requireSite();
    update.key = guarded::itemKey(voucherSitePk(site), voucherPrefix + voucherId);
    update.expressionAttributeNames.insert("#status", "status");
    TransactItems items;
    items.puts = {guarded::createOnly(entryItem(transaction, site))};   // first: reasons come in this order
    items.updateItems = {std::move(update)};
    DynamoService table = m_table;
    try {
        co_await table.transactItems(std::move(items));
    } catch (const DynamoException& failure) {
        if (guarded::conditionFailed(failure, 0))
            throw VoucherEntryExistsException();
        if (guarded::conditionFailed(failure, 1))
            throw VoucherChangedException();
        throw;
    }
}

QCoro::Task<void> VouchersRemoteRepository::updateVoucherBalance(QString voucherId, VoucherStatus newStatus,
                                                                 VoucherTransaction transaction, double newBalance,
                                                                 double readBalance)
{
    TransactUpdate update;
    update.updateExpression = QStringLiteral("SET currVal = :newBal, #status = :newStatus, updAt = :updAt");
    update.conditionExpression = QStringLiteral("currVal = :readBal AND #status IN (:active, :partial)");
    update.expressionAttributeValues = {{":newBal", jsonValueToDdb(newBalance)},
                                        {":readBal", jsonValueToDdb(readBalance)},
                                        {":newStatus", guarded::textValue(dbName(newStatus))},
                                        {":updAt", guarded::textValue(transaction.timestamp)},
                                        {":active", guarded::textValue(dbName(VoucherStatus::active))},
                                        {":partial", guarded::textValue(dbName(VoucherStatus::partialUsed))}};
    co_await guardedChange(std::move(voucherId), std::move(update), std::move(transaction));
}

QCoro::Task<void> VouchersRemoteRepository::creditVoucherBalance(QString voucherId, VoucherStatus newStatus,
                                                                 VoucherTransaction transaction, double newBalance,
                                                                 double readBalance, VoucherStatus readStatus)
{
    TransactUpdate update;
    update.updateExpression = QStringLiteral("SET currVal = :newBal, #status = :newStatus, updAt = :updAt");
    update.conditionExpression = QStringLiteral("currVal = :readBal AND #status = :readStatus");
    update.expressionAttributeValues = {{":newBal", jsonValueToDdb(newBalance)},
                                        {":readBal", jsonValueToDdb(readBalance)},
                                        {":newStatus", guarded::textValue(dbName(newStatus))},
                                        {":readStatus", guarded::textValue(dbName(readStatus))},
                                        {":updAt", guarded::textValue(transaction.timestamp)}};
    co_await guardedChange(std::move(voucherId), std::move(update), std::move(transaction));
}

QCoro::Task<void> VouchersRemoteRepository::voidVoucher(QString voucherId, VoucherTransaction transaction)
{
    TransactUpdate update;
    update.updateExpression = QStringLiteral("SET #status = :cancelled, updAt = :updAt");
    update.conditionExpression = QStringLiteral("#status IN (:active, :partial)");
    update.expressionAttributeValues = {{":cancelled", guarded::textValue(dbName(VoucherStatus::cancelled))},
                                        {":updAt", guarded::textValue(transaction.timestamp)},
                                        {":active", guarded::textValue(dbName(VoucherStatus::active))},
                                        {":partial", guarded::textValue(dbName(VoucherStatus::partialUsed))}};
    co_await guardedChange(std::move(voucherId), std::move(update), std::move(transaction));
}

QCoro::Task<void> VouchersRemoteRepository::reinstateVoucher(QString voucherId, VoucherStatus status,
                                                             VoucherTransaction transaction)
{
    TransactUpdate update;
    update.updateExpression = QStringLiteral("SET #status = :restored, updAt = :updAt");
    update.conditionExpression = QStringLiteral("#status = :cancelled");
    update.expressionAttributeValues = {{":restored", guarded::textValue(dbName(status))},
                                        {":updAt", guarded::textValue(transaction.timestamp)},
                                        {":cancelled", guarded::textValue(dbName(VoucherStatus::cancelled))}};
    co_await guardedChange(std::move(voucherId), std::move(update), std::move(transaction));
}

QCoro::Task<void> VouchersRemoteRepository::deleteVoucher(QString voucherId)
{
    const QString site = requireSite();
    DynamoService table = m_table;
    QCoro::Task<std::optional<QJsonObject>> readingVoucher = table.fetchItem(voucherSitePk(site), voucherPrefix + voucherId, true);
    const std::optional<QJsonObject> stored = co_await std::move(readingVoucher);
    if (!stored)
        throw VoucherChangedException();
    const QString code = ddbToJson(*stored).value("nCode").toString();
    QCoro::Task<QList<QJsonObject>> readingEntries = table.fetchList(voucherSitePk(site), entryPrefix + voucherId + QLatin1Char('#'));
    const QList<QJsonObject> entries = co_await std::move(readingEntries);
    if (entries.size() + 2 > DynamoService::kMaxTransactItems)
        throw AppException(QStringLiteral("This voucher has too many entries to delete. Void it instead."));
    TransactItems items;
    items.deletes.append(TransactDelete{guarded::itemKey(voucherSitePk(site), voucherPrefix + voucherId),
                                        ItemCondition{QStringLiteral("currVal >= origVal")}});
    for (const QJsonObject& entry : entries)
        items.deletes.append(TransactDelete{QJsonObject{{"pk", entry.value("pk")}, {"sk", entry.value("sk")}},
                                            ItemCondition{QStringLiteral("attribute_exists(pk)")}});
    // The claim frees the code. A voucher stored before codes were claimed has none, and its
    // code may be claimed by another voucher.
    if (!code.isEmpty()) {
        QCoro::Task<std::optional<QJsonObject>> readingClaim = table.fetchItem(voucherSitePk(site), codePrefix + code, true);
        const std::optional<QJsonObject> claim = co_await std::move(readingClaim);
        if (claim && ddbToJson(*claim).value("vId").toString() == voucherId)
            items.deletes.append(TransactDelete{guarded::itemKey(voucherSitePk(site), codePrefix + code),
                                                ItemCondition{QStringLiteral("vId = :vId"), {}, {{":vId", guarded::textValue(voucherId)}}}});
    }
    try {
        co_await table.transactItems(std::move(items));
    } catch (const DynamoException& failure) {
        if (failure.isTransactionCanceled())
            throw VoucherChangedException();
        throw;
    }
}

QCoro::Task<void> VouchersRemoteRepository::updateWithRetries(QString voucherId, TransactUpdate update)
{
    const QString site = requireSite();
    update.key = guarded::itemKey(voucherSitePk(site), voucherPrefix + voucherId);
    update.conditionExpression = QStringLiteral("attribute_exists(pk)");
    DynamoService table = m_table;
    Clock& clock = m_clock;
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr failure;
        try {
            co_await table.transactItems(TransactItems{.updateItems = {update}});
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        if (attempt == 3)
            std::rethrow_exception(failure);
        co_await clock.sleep(std::chrono::milliseconds(200 * attempt));
    }
}

QCoro::Task<void> VouchersRemoteRepository::updateVoucherReferenceId(QString voucherId, std::optional<QString> referenceId)
{
    const QString site = requireSite();
    TransactUpdate update;
    const QString now = utcNow(m_clock);
    if (referenceId && !referenceId->isEmpty()) {
        const QString normal = VoucherCodeGenerator::normalizeCode(*referenceId);
        update.updateExpression =
            QStringLiteral("SET refId = :refId, nRefId = :nRefId, gsi2_pk = :gsi2pk, gsi2_sk = :gsi2sk, updAt = :updAt");
        update.expressionAttributeValues = {{":refId", guarded::textValue(*referenceId)},
                                            {":nRefId", guarded::textValue(normal)},
                                            {":gsi2pk", guarded::textValue(QStringLiteral("VREF#") + normal)},
                                            {":gsi2sk", guarded::textValue(voucherSitePk(site))},
                                            {":updAt", guarded::textValue(now)}};
    } else {
        update.updateExpression = QStringLiteral("REMOVE refId, nRefId, gsi2_pk, gsi2_sk SET updAt = :updAt");
        update.expressionAttributeValues = {{":updAt", guarded::textValue(now)}};
    }
    co_await updateWithRetries(std::move(voucherId), std::move(update));
}

QCoro::Task<void> VouchersRemoteRepository::updateVoucherNote(QString voucherId, std::optional<QString> note)
{
    TransactUpdate update;
    const QString now = utcNow(m_clock);
    update.expressionAttributeNames = {{"#note", "note"}};
    if (note && !note->isEmpty()) {
        update.updateExpression = QStringLiteral("SET #note = :note, updAt = :updAt");
        update.expressionAttributeValues = {{":note", guarded::textValue(*note)}, {":updAt", guarded::textValue(now)}};
    } else {
        update.updateExpression = QStringLiteral("REMOVE #note SET updAt = :updAt");
        update.expressionAttributeValues = {{":updAt", guarded::textValue(now)}};
    }
    co_await updateWithRetries(std::move(voucherId), std::move(update));
}

QCoro::Task<QList<Voucher>> VouchersRemoteRepository::listVouchers(QString site, std::optional<ItemCondition> filter,
                                                                   bool desc)
{
    DynamoService table = m_table;
    FetchListOptions options;
    options.desc = desc;
    options.filter = std::move(filter);
    QCoro::Task<QList<QJsonObject>> reading = table.fetchList(voucherSitePk(site), voucherPrefix, std::move(options));
    const QList<QJsonObject> items = co_await std::move(reading);
    QList<Voucher> vouchers;
    vouchers.reserve(items.size());
    for (const QJsonObject& item : items)
        vouchers.append(Voucher::fromMap(ddbToJson(item)));
    co_return vouchers;
}

QCoro::Task<std::optional<Voucher>> VouchersRemoteRepository::fetchVoucher(QString voucherId)
{
    const std::optional<QString> site = siteOr(std::nullopt);
    if (!site)
        co_return std::nullopt;
    DynamoService table = m_table;
    QCoro::Task<std::optional<QJsonObject>> reading = table.fetchItem(voucherSitePk(*site), voucherPrefix + voucherId, true);
    const std::optional<QJsonObject> item = co_await std::move(reading);
    if (!item)
        co_return std::nullopt;
    co_return Voucher::fromMap(ddbToJson(*item));
}

QCoro::Task<std::optional<Voucher>> VouchersRemoteRepository::fetchVoucherByCode(QString code)
{
    const std::optional<QString> site = siteOr(std::nullopt);
    if (!site)
        co_return std::nullopt;
    ItemCondition filter{QStringLiteral("#attr = :value"), {{"#attr", "nCode"}},
                         {{":value", guarded::textValue(VoucherCodeGenerator::normalizeCode(code))}}};
    const QList<Voucher> found = co_await listVouchers(*site, std::move(filter));
    if (found.isEmpty())
        co_return std::nullopt;
    co_return found.first();
}

QCoro::Task<std::optional<VoucherTransaction>> VouchersRemoteRepository::fetchVoucherTransaction(QString voucherId,
                                                                                               QString entryId)
{
    const std::optional<QString> site = siteOr(std::nullopt);
    if (!site)
        co_return std::nullopt;
    DynamoService table = m_table;
    QCoro::Task<std::optional<QJsonObject>> reading = table.fetchItem(voucherSitePk(*site), entrySk(voucherId, entryId), true);
    const std::optional<QJsonObject> item = co_await std::move(reading);
    if (!item)
        co_return std::nullopt;
    co_return VoucherTransaction::fromMap(ddbToJson(*item));
}

QCoro::Task<QList<Voucher>> VouchersRemoteRepository::fetchAllVouchers()
{
    const std::optional<QString> site = siteOr(std::nullopt);
    if (!site)
        co_return QList<Voucher>{};
    co_return co_await listVouchers(*site, std::nullopt, true);
}

QCoro::Task<QList<Voucher>> VouchersRemoteRepository::fetchActiveVouchers()
{
    const std::optional<QString> site = siteOr(std::nullopt);
    if (!site)
        co_return QList<Voucher>{};
    ItemCondition filter{QStringLiteral("#status IN (:active, :partial)"), {{"#status", "status"}},
                         {{":active", guarded::textValue(dbName(VoucherStatus::active))},
                          {":partial", guarded::textValue(dbName(VoucherStatus::partialUsed))}}};
    co_return co_await listVouchers(*site, std::move(filter));
}

QCoro::Task<QList<Voucher>> VouchersRemoteRepository::fetchVouchersByOrderId(QString orderId, std::optional<QString> siteId)
{
    const std::optional<QString> site = siteOr(siteId);
    if (!site)
        co_return QList<Voucher>{};
    ItemCondition filter{QStringLiteral("ordId = :ordId"), {}, {{":ordId", guarded::textValue(orderId)}}};
    co_return co_await listVouchers(*site, std::move(filter));
}

QCoro::Task<QList<Voucher>> VouchersRemoteRepository::fetchVouchersByBatchId(QString batchId)
{
    const std::optional<QString> site = siteOr(std::nullopt);
    if (!site)
        co_return QList<Voucher>{};
    ItemCondition filter{QStringLiteral("batchId = :batchId"), {}, {{":batchId", guarded::textValue(batchId)}}};
    co_return co_await listVouchers(*site, std::move(filter));
}

QCoro::Task<QList<VoucherTransaction>> VouchersRemoteRepository::fetchVoucherTransactions(QString voucherId)
{
    const std::optional<QString> site = siteOr(std::nullopt);
    if (!site)
        co_return QList<VoucherTransaction>{};
    DynamoService table = m_table;
    QCoro::Task<QList<QJsonObject>> reading =
        table.fetchList(voucherSitePk(*site), entryPrefix + voucherId + QLatin1Char('#'), {.desc = true});
    const QList<QJsonObject> items = co_await std::move(reading);
    QList<VoucherTransaction> entries;
    for (const QJsonObject& item : items)
        entries.append(VoucherTransaction::fromMap(ddbToJson(item)));
    co_return entries;
}

const Provider<VouchersRemoteRepository> vouchersRemoteRepositoryProvider{[](Ref& ref) {
    ref.watch(currentSiteIdProvider);
    return std::make_unique<VouchersRemoteRepository>(ref.container(), ref.read(dynamoServiceProvider),
                                                      ref.read(clockProvider));
}};

const FutureProviderFamily<std::optional<Voucher>, QString> voucherFutureProvider{
    AutoDispose, [](Ref& ref, const QString& id) -> QCoro::Task<std::optional<Voucher>> {
        VouchersRemoteRepository& repository = ref.watch(vouchersRemoteRepositoryProvider);
        QCoro::Task<std::optional<Voucher>> reading = repository.fetchVoucher(id);
        co_return co_await std::move(reading);
    }};

const FutureProviderFamily<QList<VoucherTransaction>, QString> voucherTransactionsFutureProvider{
    AutoDispose, [](Ref& ref, const QString& id) -> QCoro::Task<QList<VoucherTransaction>> {
        VouchersRemoteRepository& repository = ref.watch(vouchersRemoteRepositoryProvider);
        QCoro::Task<QList<VoucherTransaction>> reading = repository.fetchVoucherTransactions(id);
        co_return co_await std::move(reading);
    }};

const FutureProviderFamily<QList<Voucher>, QString> vouchersByBatchIdFutureProvider{
    AutoDispose, [](Ref& ref, const QString& batchId) -> QCoro::Task<QList<Voucher>> {
        VouchersRemoteRepository& repository = ref.watch(vouchersRemoteRepositoryProvider);
        QCoro::Task<QList<Voucher>> reading = repository.fetchVouchersByBatchId(batchId);
        co_return co_await std::move(reading);
    }};

}  // namespace brelvo
