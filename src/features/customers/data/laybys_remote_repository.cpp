/*
 * Keeps laybys, their entries and one claim per order as items in a shop's part of a DynamoDB
 * table. The writes are transactions whose conditions hold the rules: one layby per order,
 * payments only on the amount last read, and changes only while a layby is active. A refusal is
 * understood by the position of the refused item, puts before updates, so the numbers in the catch
 * blocks must follow any change to the item lists. Reads without a site answer with nothing, while
 * writes throw.
 */
#include "features/customers/data/laybys_remote_repository.h"

#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "features/customers/data/guarded_ledger_writes.h"
#include "exceptions/format_exception.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_client.h"

#include <QStringList>

namespace brelvo {

namespace {

QString laybySitePk(const QString& siteId)
{
    return QStringLiteral("SITE#") + siteId;
}

// Splits "T1#k3" into "T1" and "k3"; parts after the second are ignored. An id without "#" throws,
// so an entry with such an id fails while its item is being built, before anything is sent.
QPair<QString, QString> laybyEntryIdParts(const QString& entryId)
{
    const QStringList parts = entryId.split(QLatin1Char('#'));
    if (parts.size() < 2)
        throw FormatException(QStringLiteral("A layby entry id without its time part: ") + entryId);
    return {parts.at(0), parts.at(1)};
}

// With the status first, the laybys of one status lie together in the index, ordered by time, and
// the id keeps two with the same time apart. Each change of status must therefore write this key
// again, as the payment and the cancel do.
QString laybyGsiKey(LaybyStatus status, const QString& time, const QString& laybyId)
{
    return dbName(status) + QLatin1Char('#') + time + QLatin1Char('#') + laybyId;
}

// Creates that meet another create of the same order mid-flight are tried again this often.
constexpr int kLaybyCreateAttempts = 3;

}  // namespace

QString LaybysRemoteRepository::entrySk(const QString& laybyId, const QString& entryId)
{
    // The time comes before the random part so that the entries of a layby sort by time under its
    // id.
    const auto [time, random] = laybyEntryIdParts(entryId);
    return entryPrefix + laybyId + QLatin1Char('#') + time + QLatin1Char('#') + random;
}

QJsonObject LaybysRemoteRepository::laybyItem(const Layby& layby, const QString& siteId, const QString& gsiTime)
{
    // The keys go in after the layby's own fields, so they win over a field of the same name.
    QJsonObject item = layby.toMap();
    item.insert("pk", laybySitePk(siteId));
    item.insert("sk", laybyPrefix + layby.id);
    // The first index gathers the laybys of one customer. Its key names no site, unlike the item's
    // own partition key.
    item.insert("gsi1_pk", QStringLiteral("CUST#") + layby.customerId + QStringLiteral("#LAYBY"));
    item.insert("gsi1_sk", laybyGsiKey(layby.status, gsiTime, layby.id));
    return item;
}

QJsonObject LaybysRemoteRepository::entryItem(const LaybyTransaction& entry, const QString& siteId)
{
    const auto [time, random] = laybyEntryIdParts(entry.id);
    QJsonObject item = entry.toMap();
    item.insert("pk", laybySitePk(siteId));
    item.insert("sk", entrySk(entry.laybyId, entry.id));
    // The second index gathers the entries of all laybys in the shop into one partition. Its sort
    // key leaves out the layby id, so they follow each other by time across laybys.
    item.insert("gsi2_pk", laybySitePk(siteId) + QStringLiteral("#TX"));
    item.insert("gsi2_sk", laybyPrefix + time + QLatin1Char('#') + random);
    return item;
}

std::optional<QString> LaybysRemoteRepository::siteOr(const std::optional<QString>& siteId) const
{
    return guarded::siteOr(m_container, siteId);
}

QString LaybysRemoteRepository::requireSite(const std::optional<QString>& siteId) const
{
    // An empty site id counts as none, both the one passed in and the current one. The writes call
    // this first, so nothing is sent without a site.
    const std::optional<QString> site = siteOr(siteId);
    if (!site)
        throw AppException(QStringLiteral("No site selected"));
    return *site;
}

QCoro::Task<QList<Layby>> LaybysRemoteRepository::listLaybys(QString site, bool desc, std::optional<ItemCondition> filter)
{
    // The read runs on a local copy, so this coroutine no longer needs the repository once it is
    // suspended.
    DynamoService table = m_table;
    FetchListOptions options;
    options.desc = desc;
    options.filter = std::move(filter);
    QCoro::Task<QList<QJsonObject>> reading = table.fetchList(laybySitePk(site), laybyPrefix, std::move(options));
    const QList<QJsonObject> items = co_await std::move(reading);
    QList<Layby> laybys;
    laybys.reserve(items.size());
    for (const QJsonObject& item : items)
        laybys.append(Layby::fromMap(ddbToJson(item)));
    co_return laybys;
}

QCoro::Task<std::optional<Layby>> LaybysRemoteRepository::fetchLayby(QString laybyId, std::optional<QString> siteId)
{
    const std::optional<QString> site = siteOr(siteId);
    // No site and no stored row give the same empty answer; a caller cannot tell them apart here.
    if (!site)
        co_return std::nullopt;
    DynamoService table = m_table;
    QCoro::Task<std::optional<QJsonObject>> reading = table.fetchItem(laybySitePk(*site), laybyPrefix + laybyId, true);
    const std::optional<QJsonObject> item = co_await std::move(reading);
    if (!item)
        co_return std::nullopt;
    co_return Layby::fromMap(ddbToJson(*item));
}

QCoro::Task<QList<LaybyTransaction>> LaybysRemoteRepository::fetchLaybyTransactions(QString laybyId,
                                                                                 std::optional<QString> siteId)
{
    const std::optional<QString> site = siteOr(siteId);
    if (!site)
        co_return QList<LaybyTransaction>{};
    DynamoService table = m_table;
    // After the layby id the sort key goes on with the entry's time, so descending order puts the
    // newest entry first.
    QCoro::Task<QList<QJsonObject>> reading =
        table.fetchList(laybySitePk(*site), entryPrefix + laybyId, {.desc = true});
    const QList<QJsonObject> items = co_await std::move(reading);
    QList<LaybyTransaction> entries;
    for (const QJsonObject& item : items) {
        LaybyTransaction entry = LaybyTransaction::fromMap(ddbToJson(item));
        // The prefix also takes a layby whose id continues this one's.
        if (entry.laybyId == laybyId)
            entries.append(std::move(entry));
    }
    co_return entries;
}

QCoro::Task<QList<Layby>> LaybysRemoteRepository::fetchActiveLaybys()
{
    const std::optional<QString> site = siteOr(std::nullopt);
    if (!site)
        co_return QList<Layby>{};
    // The sort key holds only the layby id after its prefix, so the result is ordered by id and
    // not by time. The whole list is read and the other statuses are dropped afterwards.
    QList<Layby> laybys = co_await listLaybys(*site, false);
    laybys.removeIf([](const Layby& layby) { return layby.status != LaybyStatus::active; });
    co_return laybys;
}

QCoro::Task<QList<Layby>> LaybysRemoteRepository::fetchAllLaybys()
{
    const std::optional<QString> site = siteOr(std::nullopt);
    if (!site)
        co_return QList<Layby>{};
    co_return co_await listLaybys(*site, true);
}

QCoro::Task<std::optional<Layby>> LaybysRemoteRepository::fetchLaybyByOrderId(QString orderId)
{
    const std::optional<QString> site = siteOr(std::nullopt);
    if (!site)
        co_return std::nullopt;
    DynamoService table = m_table;
    // The claim is looked up first because it is a single read by key, and createLayby uses it to
    // keep an order to one layby. It holds only the id of the layby, which then has to be read
    // itself.
    QCoro::Task<std::optional<QJsonObject>> readingClaim = table.fetchItem(laybySitePk(*site), claimPrefix + orderId, true);
    const std::optional<QJsonObject> claim = co_await std::move(readingClaim);
    if (claim) {
        const QString holder = ddbToJson(*claim).value("lId").toString();
        std::optional<Layby> held = co_await fetchLayby(holder, site);
        if (held)
            co_return held;
    }
    // Reached when the order has no claim, or when the claim names a layby that is not stored. It
    // goes through all laybys of the shop, and if several carry the order the one with the lowest
    // id is returned.
    ItemCondition filter{QStringLiteral("ordId = :ordId"), {}, {{":ordId", guarded::textValue(orderId)}}};
    const QList<Layby> found = co_await listLaybys(*site, false, std::move(filter));
    if (found.isEmpty())
        co_return std::nullopt;
    co_return found.first();
}

// Returns the layby that holds the order, which need not be the one passed in, so callers must go
// on with the result. Calling it again for an order that already has a layby answers with the
// stored one and writes nothing.
QCoro::Task<Layby> LaybysRemoteRepository::createLayby(Layby layby, LaybyTransaction creation)
{
    const QString site = requireSite();
    // Sent in this order, which the refusal's reasons follow: the layby, its entry, the claim.
    TransactItems items;
    items.puts = {guarded::createOnly(laybyItem(layby, site, layby.createdAt)), guarded::createOnly(entryItem(creation, site)),
                  guarded::createOnly(QJsonObject{{"pk", laybySitePk(site)},
                                         {"sk", claimPrefix + layby.orderId},
                                         {"lId", layby.id}})};
    DynamoService table = m_table;
    for (int attempt = 1;; ++attempt) {
        // Keeps the refusal beyond the catch block, since the lookup below needs co_await, which
        // C++ forbids in a handler.
        std::exception_ptr refused;
        try {
            // Passed as a copy and not moved, because another attempt sends the same items again.
            co_await table.transactItems(items);
            co_return layby;
        } catch (const DynamoException& failure) {
            // Position 2 is the claim. A failed condition there means the order is already
            // claimed, and a conflict means another transaction is working on the claim right now.
            // With any other reason, such as only the layby's id being taken, the failure goes to
            // the caller.
            const QString claimReason = guarded::reasonAt(failure, 2);
            if (claimReason != QLatin1String("ConditionalCheckFailed")
                && (claimReason != QLatin1String("TransactionConflict") || attempt == kLaybyCreateAttempts))
                throw;
            refused = std::current_exception();
        }
        const QString orderId = layby.orderId;
        // After a conflict the other create may have finished by now, and then its layby is the
        // answer. If nothing is found the loop tries again; a third conflict is thrown from the
        // handler without another lookup.
        std::optional<Layby> holder = co_await fetchLaybyByOrderId(orderId);
        if (holder)
            co_return *holder;
        if (attempt == kLaybyCreateAttempts)
            std::rethrow_exception(refused);
    }
}

// Both amounts are totals and not the payment itself. With 30 paid and a payment of 20, readPaid
// is 30 and newPaid is 50; a second device that also read 30 is refused, as 50 is stored by then.
// The new status is taken as given and not worked out from the amounts.
QCoro::Task<void> LaybysRemoteRepository::applyPayment(QString laybyId, LaybyStatus newStatus,
                                                       LaybyTransaction payment, std::optional<QString> siteId,
                                                       double newPaid, double readPaid)
{
    const QString site = requireSite(siteId);
    TransactUpdate update;
    update.key = guarded::itemKey(laybySitePk(site), laybyPrefix + laybyId);
    update.updateExpression =
        QStringLiteral("SET paid = :newPaid, #status = :newStatus, updAt = :updAt, gsi1_sk = :gsi1sk");
    // The amount paid as read keeps two payments from one reading from both landing; the status
    // keeps a payment from bringing back a layby cancelled meanwhile.
    QString condition = QStringLiteral("#totalAmt >= :newPaid AND #status = :active AND ");
    // A layby without any payment may lack the attribute, and in DynamoDB equality with a missing
    // attribute is false. Reading 0 therefore accepts both a missing amount and a stored 0.
    condition += readPaid == 0 ? QStringLiteral("(attribute_not_exists(paid) OR paid = :readPaid)")
                               : QStringLiteral("paid = :readPaid");
    update.conditionExpression = condition;
    // "status" is a reserved word in DynamoDB expressions and has to go through a placeholder.
    update.expressionAttributeNames = {{"#status", "status"}, {"#totalAmt", "totalAmt"}};
    update.expressionAttributeValues = {{":newPaid", jsonValueToDdb(newPaid)},
                                        {":readPaid", jsonValueToDdb(readPaid)},
                                        {":newStatus", guarded::textValue(dbName(newStatus))},
                                        {":active", guarded::textValue(dbName(LaybyStatus::active))},
                                        {":updAt", guarded::textValue(payment.timestamp)},
                                        {":gsi1sk", guarded::textValue(laybyGsiKey(newStatus, payment.timestamp, laybyId))}};
    TransactItems items;
    // The entry is put only under an unused id, in the same transaction as the new amount. Sending
    // the same payment twice therefore cannot raise the paid amount twice.
    items.puts = {guarded::createOnly(entryItem(payment, site))};
    items.updateItems = {std::move(update)};
    DynamoService table = m_table;
    try {
        co_await table.transactItems(std::move(items));
    } catch (const DynamoException& failure) {
        // The entry must be checked before the layby. When a booked payment is sent again, the
        // paid amount has usually moved as well and both conditions fail; in the other order the
        // caller would hear of a changed layby instead of a payment already booked.
        if (guarded::conditionFailed(failure, 0))
            throw LaybyPaymentBookedException();
        if (guarded::conditionFailed(failure, 1))
            throw LaybyChangedException();
        throw;
    }
}

QCoro::Task<void> LaybysRemoteRepository::cancelLayby(QString laybyId, LaybyTransaction cancel,
                                                      TransactUpdate unlinkOrder)
{
    const QString site = requireSite();
    TransactUpdate update;
    update.key = guarded::itemKey(laybySitePk(site), laybyPrefix + laybyId);
    update.updateExpression =
        QStringLiteral("SET #status = :cancelled, cancelledAt = :cancelledAt, updAt = :updAt, gsi1_sk = :gsi1sk");
    // Refuses a second cancel as well as a cancel of a layby that has left the active status some
    // other way. The paid amount is not touched.
    update.conditionExpression = QStringLiteral("#status = :active");
    update.expressionAttributeNames = {{"#status", "status"}};
    update.expressionAttributeValues = {
        {":active", guarded::textValue(dbName(LaybyStatus::active))},
        {":cancelled", guarded::textValue(dbName(LaybyStatus::cancelled))},
        {":cancelledAt", guarded::textValue(cancel.timestamp)},
        {":updAt", guarded::textValue(cancel.timestamp)},
        {":gsi1sk", guarded::textValue(laybyGsiKey(LaybyStatus::cancelled, laybyEntryIdParts(cancel.id).first, laybyId))}};
    // An order not uploaded yet must refuse the cancel rather than gain a stub item.
    unlinkOrder.conditionExpression = QStringLiteral("attribute_exists(pk)");
    // On the wire: the entry, the layby, the order.
    TransactItems items;
    items.puts = {guarded::createOnly(entryItem(cancel, site))};
    // The caller supplies the change to the order, and it travels with the cancel: if the order
    // refuses, the layby stays active and no entry is booked.
    items.updateItems = {std::move(update), std::move(unlinkOrder)};
    DynamoService table = m_table;
    try {
        co_await table.transactItems(std::move(items));
    } catch (const DynamoException& failure) {
        // When both the layby and the order refuse, the changed layby is reported. A refusal of
        // the entry alone, at position 0, is passed on as it came.
        if (guarded::conditionFailed(failure, 1))
            throw LaybyChangedException();
        if (guarded::conditionFailed(failure, 2))
            throw LaybyOrderMissingException();
        throw;
    }
}

const Provider<LaybysRemoteRepository> laybysRemoteRepositoryProvider{[](Ref& ref) {
    // Watched only for its effect: a change of site replaces the repository, and the providers
    // below, which watch it, read again.
    ref.watch(currentSiteIdProvider);
    return std::make_unique<LaybysRemoteRepository>(ref.container(), ref.read(dynamoServiceProvider));
}};

const FutureProviderFamily<std::optional<Layby>, QString> laybyFutureProvider{
    AutoDispose, [](Ref& ref, const QString& id) -> QCoro::Task<std::optional<Layby>> {
        LaybysRemoteRepository& repository = ref.watch(laybysRemoteRepositoryProvider);
        // No site is passed, so the layby is looked up in the current one.
        QCoro::Task<std::optional<Layby>> reading = repository.fetchLayby(id);
        co_return co_await std::move(reading);
    }};

const FutureProviderFamily<QList<LaybyTransaction>, QString> laybyTransactionsFutureProvider{
    AutoDispose, [](Ref& ref, const QString& id) -> QCoro::Task<QList<LaybyTransaction>> {
        LaybysRemoteRepository& repository = ref.watch(laybysRemoteRepositoryProvider);
        QCoro::Task<QList<LaybyTransaction>> reading = repository.fetchLaybyTransactions(id);
        co_return co_await std::move(reading);
    }};

}  // namespace brelvo
