/*
 * Keeps gift vouchers in a DynamoDB table with one partition per site, holding the vouchers, their
 * ledger entries, a claim per code and a link per order. Creating a voucher writes these in one
 * transaction, and a balance or status change is written together with its ledger entry, so
 * neither lands without the other. Look-ups by code or order rely on claims and links once the
 * site carries a mark that they are complete, and until then filter the site's vouchers.
 * VoucherClaimsBackfill writes the missing claims and links in the background and sets that mark
 * last.
 */
#include "features/customers/data/vouchers_remote_repository.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "features/customers/data/guarded_ledger_writes.h"
#include "exceptions/format_exception.h"
#include "features/customers/model/voucher_code_generator.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_client.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <vector>

namespace brelvo {

namespace {

// Site "7" gives "SITE#7". The same text is also the sort key in the indexes by code and by
// reference, so changing it would cut off stored items there too.
QString voucherSitePk(const QString& siteId)
{
    return QStringLiteral("SITE#") + siteId;
}

QString utcNow(const Clock& clock)
{
    return clock.now().toUTC().toString(Qt::ISODateWithMs);
}

// Backfill puts at once: enough to keep the table busy, few enough to leave the till its share.
constexpr int kBackfillPutsInFlight = 16;

// Three results in two fields: written, failed with an exception, or neither, which means an item
// was already stored under the key.
struct PutOutcome {
    bool written = false;
    std::exception_ptr failure{};
};

// Only where nothing is stored under its key; an item stored already (by another till's run, or
// a voucher's own create) is left as it is. Nothing is thrown out of it, so the caller can wait
// for every put it started before it goes on.
QCoro::Task<PutOutcome> putIfAbsent(DynamoService table, QJsonObject item)
{
    try {
        // DynamoDB checks the condition against the item with the same full key, so a missing pk
        // means that nothing is stored there.
        co_await table.putItemIf(jsonToDdb(item), QStringLiteral("attribute_not_exists(pk)"), QJsonObject());
        co_return PutOutcome{.written = true};
    } catch (const DynamoException& refused) {
        // A refused condition is an expected result and not a failure, which lets a backfill be
        // repeated over items that are already there.
        if (refused.isConditionalCheckFailed())
            co_return PutOutcome{};
        co_return PutOutcome{.failure = std::current_exception()};
    } catch (...) {
        co_return PutOutcome{.failure = std::current_exception()};
    }
}

// The puts a few at a time; how many landed. The first failure other than a stored item is
// thrown once the puts already started have ended.
QCoro::Task<int> putAllIfAbsent(DynamoService table, QList<QJsonObject> items)
{
    int written = 0;
    // Forty items go out as groups of 16, 16 and 8, and a group starts after the one before it has
    // ended.
    for (qsizetype start = 0; start < items.size(); start += kBackfillPutsInFlight) {
        std::vector<QCoro::Task<PutOutcome>> puts;
        // A QCoro task starts running when it is created, so this loop sends the puts and the loop
        // below merely collects their results.
        for (qsizetype i = start; i < std::min<qsizetype>(items.size(), start + kBackfillPutsInFlight); ++i)
            puts.push_back(putIfAbsent(table, items.at(i)));
        std::exception_ptr failure;
        // Every put of the group is awaited even after one has failed, so none is still running
        // when the exception leaves.
        for (QCoro::Task<PutOutcome>& put : puts) {
            const PutOutcome outcome = co_await std::move(put);
            written += outcome.written ? 1 : 0;
            if (outcome.failure && !failure)
                failure = outcome.failure;
        }
        // Later groups are not started. Puts that landed stay stored, though their count is lost
        // with the exception.
        if (failure)
            std::rethrow_exception(failure);
    }
    co_return written;
}

}  // namespace

// The voucher id comes before the entry id, so a read by prefix finds one voucher's entries
// together. The entry id begins with its time part, which puts them in time order within the
// voucher.
QString VouchersRemoteRepository::entrySk(const QString& voucherId, const QString& entryId)
{
    return entryPrefix + voucherId + QLatin1Char('#') + entryId;
}

// The normalized code is part of the key, so two vouchers with the same code in a site meet on the
// same item. A create-only put then refuses the second one.
QJsonObject VouchersRemoteRepository::claimItem(const QString& siteId, const QString& normalizedCode,
                                                const QString& voucherId)
{
    return QJsonObject{{"pk", voucherSitePk(siteId)}, {"sk", codePrefix + normalizedCode}, {"vId", voucherId}};
}

// The order id is stored as a field besides being in the key, because the key alone can't be split
// reliably when an order id contains '#'. fetchVouchersByOrderId compares that field.
QJsonObject VouchersRemoteRepository::orderLinkItem(const QString& siteId, const QString& orderId,
                                                    const QString& voucherId)
{
    return QJsonObject{{"pk", voucherSitePk(siteId)},
                       {"sk", orderLinkPrefix + orderId + QLatin1Char('#') + voucherId},
                       {"vId", voucherId},
                       {"ordId", orderId}};
}

QJsonObject VouchersRemoteRepository::voucherItem(const Voucher& voucher, const QString& siteId)
{
    QJsonObject item = voucher.toMap();
    // The keys go in after toMap, so they replace any field of the same name in the voucher's own
    // map.
    item.insert("pk", voucherSitePk(siteId));
    item.insert("sk", voucherPrefix + voucher.id);
    item.insert("gsi1_pk", codePrefix + voucher.normalizedCode);
    item.insert("gsi1_sk", voucherSitePk(siteId));
    // Without a reference the item has no gsi2 keys and so stays out of that index.
    // updateVoucherReferenceId adds and removes the same keys and must build them in the same
    // form.
    if (voucher.normalizedReferenceId && !voucher.normalizedReferenceId->isEmpty()) {
        item.insert("gsi2_pk", QStringLiteral("VREF#") + *voucher.normalizedReferenceId);
        item.insert("gsi2_sk", voucherSitePk(siteId));
    }
    return item;
}

QJsonObject VouchersRemoteRepository::entryItem(const VoucherTransaction& entry, const QString& siteId)
{
    // Split at the first '#': "t1#r1" gives the time "t1" and the random part "r1". An id with no
    // '#' is refused, since no time could be taken from it for the index.
    const qsizetype hash = entry.id.indexOf(QLatin1Char('#'));
    if (hash < 0)
        throw FormatException(QStringLiteral("A voucher entry id without its time part: ") + entry.id);
    const QString time = entry.id.left(hash);
    const QString random = entry.id.mid(hash + 1);
    QJsonObject item = entry.toMap();
    item.insert("pk", voucherSitePk(siteId));
    item.insert("sk", entrySk(entry.voucherId, entry.id));
    // This index puts the entries of the whole site under one key. The voucher id is left out of
    // the sort key, so entries of different vouchers sort together by time.
    item.insert("gsi2_pk", voucherSitePk(siteId) + QStringLiteral("#TX"));
    item.insert("gsi2_sk", voucherPrefix + time + QLatin1Char('#') + random);
    return item;
}

std::optional<QString> VouchersRemoteRepository::siteOr(const std::optional<QString>& siteId) const
{
    return guarded::siteOr(m_container, siteId);
}

// For the changes that need a site: having none is an error here, while the reads below answer it
// with an empty result.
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
    // Puts are sent in this order: the voucher, its entry, the code's claim, the order's link.
    TransactItems items;
    // The positions are used in the catch below: 0 voucher, 1 entry, 2 claim, and 3 the order link
    // when there is one. Moving a put without changing those numbers would report the wrong
    // reason.
    items.puts = {guarded::createOnly(voucherItem(voucher, *site)), guarded::createOnly(entryItem(transaction, *site)),
                  guarded::createOnly(claimItem(*site, voucher.normalizedCode, voucher.id))};
    if (voucher.purchaseOrderId && !voucher.purchaseOrderId->isEmpty())
        items.puts.append(guarded::createOnly(orderLinkItem(*site, *voucher.purchaseOrderId, voucher.id)));
    DynamoService table = m_table;
    try {
        co_await table.transactItems(std::move(items));
    } catch (const DynamoException& failure) {
        // Tested before the claim. Sending the same voucher a second time is refused on its claim
        // as well, and has to be reported as existing and not as a taken code. The link's key
        // contains the voucher id, so a refusal at position 3 also means this same voucher.
        if (guarded::conditionFailed(failure, 0) || guarded::conditionFailed(failure, 3))
            throw VoucherExistsException();
        if (guarded::conditionFailed(failure, 2))
            throw VoucherCodeTakenException();
        // A refusal of the entry alone, at position 1, and failures such as a lost connection go
        // on to the caller unchanged.
        throw;
    }
}

// Shared end of the four balance and status changes: the caller brings the expressions and values,
// and the key, the #status name and the ledger entry are added here. Both writes land or neither
// does.
QCoro::Task<void> VouchersRemoteRepository::guardedChange(QString voucherId, TransactUpdate update,
                                                          VoucherTransaction transaction)
{
    const QString site = requireSite();
    update.key = guarded::itemKey(voucherSitePk(site), voucherPrefix + voucherId);
    // "status" is a reserved word in DynamoDB expressions, hence the alias. DynamoDB also rejects
    // an alias that no expression uses, so an update passed in here has to mention #status.
    update.expressionAttributeNames.insert("#status", "status");
    TransactItems items;
    items.puts = {guarded::createOnly(entryItem(transaction, site))};   // first: reasons come in this order
    items.updateItems = {std::move(update)};
    DynamoService table = m_table;
    try {
        co_await table.transactItems(std::move(items));
    } catch (const DynamoException& failure) {
        // The entry is tested first. When a change that already landed is sent again, its entry
        // exists and the balance has usually moved too; the caller then learns that the entry is
        // there, not that someone else changed the voucher.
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
    // The write holds just while the balance is still the one read. Spending 20 of 50 sends 30 on
    // condition that 50 is stored; if another till has made it 40, the change is refused with
    // VoucherChangedException. The condition also fails for a voucher that doesn't exist, so the
    // update can't create one.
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
    // The status must equal the one that was read, whichever that was, instead of being active or
    // partly used. A voucher in another status can thus be credited, provided that neither its
    // status nor its balance has changed since the read.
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
    // The balance is neither changed nor checked, so it stays on the cancelled voucher. Voiding it
    // again with a new entry is refused, because cancelled is not among the accepted statuses.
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
    // The counterpart of voidVoucher: it starts from cancelled alone, and the caller decides which
    // status to put back, as the cancelled voucher doesn't record its earlier one in this update.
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
    // A voucher that is already gone is reported in the same way as one that changed before the
    // delete.
    if (!stored)
        throw VoucherChangedException();
    const QJsonObject storedMap = ddbToJson(*stored);
    const QString code = storedMap.value("nCode").toString();
    const QString orderId = storedMap.value("ordId").toString();
    // The closing '#' keeps the prefix of voucher "v1" from matching the entries of "v10".
    QCoro::Task<QList<QJsonObject>> readingEntries = table.fetchList(voucherSitePk(site), entryPrefix + voucherId + QLatin1Char('#'));
    const QList<QJsonObject> entries = co_await std::move(readingEntries);
    // Up to three deletes come on top of the entries: the voucher, its order link and its claim.
    // With 97 entries that makes 100. The delete isn't split, since a part that failed would leave
    // the voucher half removed.
    if (entries.size() + 3 > DynamoService::kMaxTransactItems)
        throw AppException(QStringLiteral("This voucher has too many entries to delete. Void it instead."));
    TransactItems items;
    // Refuses a voucher that has been spent from: with 50 originally and 30 left, 30 >= 50 fails
    // and the transaction is cancelled. It is checked at the write, so a sale made after the read
    // above counts too.
    items.deletes.append(TransactDelete{guarded::itemKey(voucherSitePk(site), voucherPrefix + voucherId),
                                        ItemCondition{QStringLiteral("currVal >= origVal")}});
    // The entries are still in DynamoDB's attribute form, so their pk and sk can be used as a key
    // without conversion. An entry that has gone since the read cancels the whole delete.
    for (const QJsonObject& entry : entries)
        items.deletes.append(TransactDelete{QJsonObject{{"pk", entry.value("pk")}, {"sk", entry.value("sk")}},
                                            ItemCondition{QStringLiteral("attribute_exists(pk)")}});
    if (!orderId.isEmpty())   // gone with the voucher, stored or not
        items.deletes.append(TransactDelete{guarded::itemKey(voucherSitePk(site), orderLinkPrefix + orderId + QLatin1Char('#') + voucherId)});
    // The claim frees the code. A voucher stored before codes were claimed has none, and its
    // code may be claimed by another voucher; a claim several such vouchers shared stays.
    if (!code.isEmpty()) {
        QCoro::Task<std::optional<QJsonObject>> readingClaim = table.fetchItem(voucherSitePk(site), codePrefix + code, true);
        const std::optional<QJsonObject> claim = co_await std::move(readingClaim);
        // The claim is removed when it names this voucher and isn't marked as shared. The
        // condition on the delete repeats the check of vId, in case the claim changes hands
        // between the read and the write.
        if (claim && ddbToJson(*claim).value("vId").toString() == voucherId && !ddbToJson(*claim).value("shared").toBool())
            items.deletes.append(TransactDelete{guarded::itemKey(voucherSitePk(site), codePrefix + code),
                                                ItemCondition{QStringLiteral("vId = :vId"), {}, {{":vId", guarded::textValue(voucherId)}}}});
    }
    try {
        co_await table.transactItems(std::move(items));
    } catch (const DynamoException& failure) {
        // Whichever condition cancelled the transaction, the caller gets the same answer: the
        // voucher is no longer in a state that can be deleted.
        if (failure.isTransactionCanceled())
            throw VoucherChangedException();
        throw;
    }
}

// For edits of descriptive fields, which need no ledger entry and no check of an earlier value:
// the last writer wins. A repeat after a write that did land sets the same values again, because
// they are fixed before the first attempt.
QCoro::Task<void> VouchersRemoteRepository::updateWithRetries(QString voucherId, TransactUpdate update)
{
    const QString site = requireSite();
    update.key = guarded::itemKey(voucherSitePk(site), voucherPrefix + voucherId);
    // Without this condition an update to a missing voucher would create an item holding little
    // more than its key. It replaces any condition the caller has set.
    update.conditionExpression = QStringLiteral("attribute_exists(pk)");
    DynamoService table = m_table;
    Clock& clock = m_clock;
    for (int attempt = 1;; ++attempt) {
        // The exception is kept and handled after the catch, because C++ doesn't allow co_await
        // inside a handler.
        std::exception_ptr failure;
        try {
            // The update is copied, not moved, so that it is still whole for the next attempt.
            co_await table.transactItems(TransactItems{.updateItems = {update}});
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        // Any failure is retried, a refused condition included. The waits are 200 ms after the
        // first attempt and 400 ms after the second; the third failure goes to the caller.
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
    // A null and an empty reference both mean removal.
    if (referenceId && !referenceId->isEmpty()) {
        // The reference is kept as typed in refId and normalized in nRefId and the index key. The
        // four attributes change together, or the index would find the voucher under an old
        // reference.
        const QString normal = VoucherCodeGenerator::normalizeCode(*referenceId);
        update.updateExpression =
            QStringLiteral("SET refId = :refId, nRefId = :nRefId, gsi2_pk = :gsi2pk, gsi2_sk = :gsi2sk, updAt = :updAt");
        update.expressionAttributeValues = {{":refId", guarded::textValue(*referenceId)},
                                            {":nRefId", guarded::textValue(normal)},
                                            {":gsi2pk", guarded::textValue(QStringLiteral("VREF#") + normal)},
                                            {":gsi2sk", guarded::textValue(voucherSitePk(site))},
                                            {":updAt", guarded::textValue(now)}};
    } else {
        // Removing the gsi2 keys takes the voucher out of the index by reference.
        update.updateExpression = QStringLiteral("REMOVE refId, nRefId, gsi2_pk, gsi2_sk SET updAt = :updAt");
        update.expressionAttributeValues = {{":updAt", guarded::textValue(now)}};
    }
    co_await updateWithRetries(std::move(voucherId), std::move(update));
}

QCoro::Task<void> VouchersRemoteRepository::updateVoucherNote(QString voucherId, std::optional<QString> note)
{
    TransactUpdate update;
    const QString now = utcNow(m_clock);
    // Both branches below use #note, as they must: DynamoDB rejects a name that is declared and
    // not used.
    update.expressionAttributeNames = {{"#note", "note"}};
    if (note && !note->isEmpty()) {
        update.updateExpression = QStringLiteral("SET #note = :note, updAt = :updAt");
        update.expressionAttributeValues = {{":note", guarded::textValue(*note)}, {":updAt", guarded::textValue(now)}};
    } else {
        // An empty note is removed rather than stored as empty text.
        update.updateExpression = QStringLiteral("REMOVE #note SET updAt = :updAt");
        update.expressionAttributeValues = {{":updAt", guarded::textValue(now)}};
    }
    co_await updateWithRetries(std::move(voucherId), std::move(update));
}

// Common read behind the voucher lists. A between range narrows what is read by sort key, whereas
// DynamoDB applies a filter after reading, so a filter alone still goes through the site's whole
// set of vouchers.
QCoro::Task<QList<Voucher>> VouchersRemoteRepository::listVouchers(QString site, std::optional<ItemCondition> filter,
                                                                   bool desc, std::optional<QPair<QString, QString>> between)
{
    DynamoService table = m_table;
    FetchListOptions options;
    options.between = std::move(between);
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

QCoro::Task<std::optional<Voucher>> VouchersRemoteRepository::fetchVoucher(QString voucherId, std::optional<QString> siteId)
{
    const std::optional<QString> site = siteOr(siteId);
    // No site and no such voucher give the same empty result.
    if (!site)
        co_return std::nullopt;
    DynamoService table = m_table;
    QCoro::Task<std::optional<QJsonObject>> reading = table.fetchItem(voucherSitePk(*site), voucherPrefix + voucherId, true);
    const std::optional<QJsonObject> item = co_await std::move(reading);
    if (!item)
        co_return std::nullopt;
    co_return Voucher::fromMap(ddbToJson(*item));
}

QCoro::Task<bool> VouchersRemoteRepository::codesClaimed(QString site)
{
    // The pointer is copied so that the flag can be set after the await without going through this
    // object. Once true it answers without a read; while false, the mark is read again at each
    // call, so a backfill that finishes meanwhile is noticed.
    std::shared_ptr<bool> known = m_codesClaimed;
    if (*known)
        co_return true;
    DynamoService table = m_table;
    QCoro::Task<std::optional<QJsonObject>> reading = table.fetchItem(voucherSitePk(site), claimsMarkSk, true);
    const std::optional<QJsonObject> mark = co_await std::move(reading);
    *known = mark && ddbToJson(*mark).value("claimed").toBool();
    co_return *known;
}

// Tries the claim first, which costs two reads by key. With no claim, a marked site means the code
// is unknown, and an unmarked one has its vouchers filtered by code.
QCoro::Task<std::optional<Voucher>> VouchersRemoteRepository::fetchVoucherByCode(QString code)
{
    const std::optional<QString> site = siteOr(std::nullopt);
    if (!site)
        co_return std::nullopt;
    const QString normal = VoucherCodeGenerator::normalizeCode(code);
    // A code with nothing left after normalizing would otherwise be looked up under the bare
    // prefix.
    if (normal.isEmpty())
        co_return std::nullopt;
    DynamoService table = m_table;
    QCoro::Task<std::optional<QJsonObject>> readingClaim = table.fetchItem(voucherSitePk(*site), codePrefix + normal, true);
    const std::optional<QJsonObject> claim = co_await std::move(readingClaim);
    if (claim) {
        QCoro::Task<std::optional<QJsonObject>> reading =
            table.fetchItem(voucherSitePk(*site), voucherPrefix + ddbToJson(*claim).value("vId").toString(), true);
        if (const std::optional<QJsonObject> item = co_await std::move(reading)) {
            Voucher voucher = Voucher::fromMap(ddbToJson(*item));
            // A claim is trusted as far as its voucher exists and still has this code; otherwise
            // the search goes on to the filtered list below.
            if (voucher.normalizedCode == normal)
                co_return voucher;
        }
        // The claim of a deleted voucher whose code others held before claims, or one left by a
        // voucher deleted while the site's claims were written: the vouchers are read.
    } else if (co_await codesClaimed(*site)) {
        co_return std::nullopt;
    }
    ItemCondition filter{QStringLiteral("#attr = :value"), {{"#attr", "nCode"}}, {{":value", guarded::textValue(normal)}}};
    const QList<Voucher> found = co_await listVouchers(*site, std::move(filter));
    if (found.isEmpty())
        co_return std::nullopt;
    // Several older vouchers may hold the same code. The list is in id order, so the first is also
    // the one that claimStoredCodes gives the claim to.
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
    // Descending by sort key, so the highest id comes first.
    co_return co_await listVouchers(*site, std::nullopt, true);
}

QCoro::Task<QList<Voucher>> VouchersRemoteRepository::fetchActiveVouchers()
{
    const std::optional<QString> site = siteOr(std::nullopt);
    if (!site)
        co_return QList<Voucher>{};
    // The status is not part of the key, so this reads the site's vouchers and drops the others by
    // filter.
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
    // Until the site is marked, older vouchers may have no link, and reading the links alone could
    // miss them.
    if (!co_await codesClaimed(*site)) {
        ItemCondition filter{QStringLiteral("ordId = :ordId"), {}, {{":ordId", guarded::textValue(orderId)}}};
        co_return co_await listVouchers(*site, std::move(filter));
    }
    DynamoService table = m_table;
    QCoro::Task<QList<QJsonObject>> readingLinks =
        table.fetchList(voucherSitePk(*site), orderLinkPrefix + orderId + QLatin1Char('#'), {.fields = QStringLiteral("vId,ordId")});
    const QList<QJsonObject> links = co_await std::move(readingLinks);
    QList<Voucher> vouchers;
    for (const QJsonObject& stored : links) {
        const QJsonObject link = ddbToJson(stored);
        if (link.value("ordId").toString() != orderId)
            continue;   // another order whose id runs on from this one's
        QCoro::Task<std::optional<QJsonObject>> reading =
            table.fetchItem(voucherSitePk(*site), voucherPrefix + link.value("vId").toString(), true);
        // A link whose voucher is no longer stored is passed over.
        if (const std::optional<QJsonObject> item = co_await std::move(reading))
            vouchers.append(Voucher::fromMap(ddbToJson(*item)));
    }
    co_return vouchers;
}

QCoro::Task<QList<Voucher>> VouchersRemoteRepository::fetchVouchersByBatchId(QString batchId)
{
    const std::optional<QString> site = siteOr(std::nullopt);
    if (!site)
        co_return QList<Voucher>{};
    ItemCondition filter{QStringLiteral("batchId = :batchId"), {}, {{":batchId", guarded::textValue(batchId)}}};
    // A batch's vouchers take their ids as they are made, from the day its id names: that day's
    // vouchers and the next's (a batch begun just before midnight), not the whole site's.
    const QString day = batchId.section(QLatin1Char('#'), 0, 0);
    // Batch id "20250131#x" has the day 20250131, which gives a range from that day's prefix to
    // the prefix of "20250201~". '~' sorts after digits, letters and '#', so ids that begin with
    // the second day fall inside.
    const QDate date = QDate::fromString(day, QStringLiteral("yyyyMMdd"));
    // Left empty when the id doesn't begin with a valid eight-digit day; the filter then runs over
    // the site's whole list, slower but with nothing missed.
    std::optional<QPair<QString, QString>> days;
    if (day.size() == 8 && date.isValid())
        days = QPair<QString, QString>(voucherPrefix + day,
                                       voucherPrefix + date.addDays(1).toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('~'));
    co_return co_await listVouchers(*site, std::move(filter), false, std::move(days));
}

// Gives vouchers stored without a claim or link the ones they lack, then marks the site. It gets
// the table and clock as parameters and uses no repository object, so a run isn't tied to the life
// of one.
QCoro::Task<VouchersRemoteRepository::ClaimsBackfill> VouchersRemoteRepository::claimStoredCodes(DynamoService table,
                                                                                                 QString siteId,
                                                                                                 Clock& clock)
{
    const QString pk = voucherSitePk(siteId);
    ClaimsBackfill done;
    QCoro::Task<std::optional<QJsonObject>> readingMark = table.fetchItem(pk, claimsMarkSk, true);
    // A marked site ends here after a single read.
    if (const std::optional<QJsonObject> mark = co_await std::move(readingMark); mark && ddbToJson(*mark).value("claimed").toBool()) {
        done.alreadyMarked = true;
        co_return done;
    }
    QSet<QString> claimed;
    QCoro::Task<QList<QJsonObject>> readingClaims = table.fetchList(pk, codePrefix, {.fields = QStringLiteral("sk")});
    // The code is what follows the prefix in the sort key, so it can be compared directly with
    // nCode.
    for (const QJsonObject& claim : co_await std::move(readingClaims))
        claimed.insert(ddbToJson(claim).value("sk").toString().mid(codePrefix.size()));
    QSet<QString> linked;
    QCoro::Task<QList<QJsonObject>> readingLinks = table.fetchList(pk, orderLinkPrefix, {.fields = QStringLiteral("vId")});
    for (const QJsonObject& link : co_await std::move(readingLinks))
        linked.insert(ddbToJson(link).value("vId").toString());
    // In id order, as the look-up by code read them: the first voucher of a shared code keeps it.
    QCoro::Task<QList<QJsonObject>> readingVouchers =
        table.fetchList(pk, voucherPrefix, {.fields = QStringLiteral("id,nCode,ordId")});
    const QList<QJsonObject> vouchers = co_await std::move(readingVouchers);
    // Counted over the whole list beforehand, because the first holder of a code must already know
    // whether others follow.
    QHash<QString, int> holders;
    for (const QJsonObject& stored : vouchers)
        ++holders[ddbToJson(stored).value("nCode").toString()];
    QList<QJsonObject> claims;
    QList<QJsonObject> links;
    for (const QJsonObject& stored : vouchers) {
        const QJsonObject voucher = ddbToJson(stored);
        const QString id = voucher.value("id").toString();
        const QString code = voucher.value("nCode").toString();
        const QString orderId = voucher.value("ordId").toString();
        if (!code.isEmpty() && !claimed.contains(code)) {
            // Noted at once so that a later voucher with the same code is skipped. If v1 and v2
            // both hold "ABC", the count is 2, v1 gets a claim marked shared and v2 gets none.
            claimed.insert(code);
            QJsonObject claim = claimItem(siteId, code, id);
            // Kept when its voucher goes, so the others that hold the code are still read.
            if (holders.value(code) > 1)
                claim.insert("shared", true);
            claims.append(claim);
        }
        // Links are tracked by voucher id, not by order, since one order may have several
        // vouchers.
        if (!orderId.isEmpty() && !linked.contains(id))
            links.append(orderLinkItem(siteId, orderId, id));
    }
    done.claims = co_await putAllIfAbsent(table, std::move(claims));
    done.links = co_await putAllIfAbsent(table, std::move(links));
    // The mark has to come last: once it is there, a missing claim is taken as proof that the code
    // doesn't exist. If a put above throws, the site stays unmarked and the next run continues,
    // passing over what is already stored.
    co_await table.upsertItem(jsonToDdb(QJsonObject{{"pk", pk}, {"sk", claimsMarkSk}, {"claimed", true}, {"at", utcNow(clock)}}));
    co_return done;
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
    // Watched so that a change of site builds a new repository; the providers below watch the
    // repository and are read again in turn.
    ref.watch(currentSiteIdProvider);
    return std::make_unique<VouchersRemoteRepository>(ref.container(), ref.read(dynamoServiceProvider),
                                                      ref.read(clockProvider));
}};

const FutureProviderFamily<std::optional<Voucher>, QString> voucherFutureProvider{
    AutoDispose, [](Ref& ref, const QString& id) -> QCoro::Task<std::optional<Voucher>> {
        VouchersRemoteRepository& repository = ref.watch(vouchersRemoteRepositoryProvider);
        // The id is a reference, but it is copied into the call's own parameter before this
        // coroutine first suspends.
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

VoucherClaimsBackfill::VoucherClaimsBackfill(ProviderContainer& container)
    : m_container(container), m_tasks(logFailureTo(lcCustomers(), "VoucherClaimsBackfill"))
{
}

// Starts a run for the current site and returns without waiting for it. m_running names the site
// last started: a second trigger for it is ignored while it runs, but another site may start
// alongside.
void VoucherClaimsBackfill::trigger()
{
    const std::optional<QString> site = guarded::siteOr(m_container, std::nullopt);
    if (!site || m_running == *site)
        return;
    m_running = *site;
    // The table calls share the cancellation token of m_tasks, so cancelling the tasks reaches a
    // run in the middle of its reads and writes.
    DynamoService table = m_container.read(dynamoServiceProvider).cancellable(m_tasks.token());
    Clock& clock = m_container.read(clockProvider);
    m_tasks.start([this, table, site = *site, &clock](CancellationToken alive) -> QCoro::Task<void> {
        // The failure is held back so that m_running is cleared before the exception leaves;
        // otherwise a failed site would be shut out from further triggers.
        std::exception_ptr failure;
        VouchersRemoteRepository::ClaimsBackfill done;
        try {
            done = co_await VouchersRemoteRepository::claimStoredCodes(table, site, clock);
        } catch (...) {
            failure = std::current_exception();
        }
        // Tested before any member is used, because a cancelled run may outlast this object.
        if (alive.isCancelled())
            co_return;
        // If the user moved from site A to B meanwhile, m_running names B, and the end of A's run
        // must leave it alone.
        if (m_running == site)
            m_running.clear();   // a failed run goes again at the next trigger; a marked site costs one read
        // Passed on to m_tasks, whose handler logs it.
        if (failure)
            std::rethrow_exception(failure);
        if (!done.alreadyMarked)
            qCInfo(lcCustomers).noquote() << QStringLiteral("Voucher codes claimed for site %1: %2 claims, %3 order links")
                                                 .arg(site).arg(done.claims).arg(done.links);
    });
}

const Provider<VoucherClaimsBackfill> voucherClaimsBackfillProvider{[](Ref& ref) {
    auto backfill = std::make_unique<VoucherClaimsBackfill>(ref.container());
    // The listener needs the object after the unique_ptr has been returned. Moving the pointer
    // doesn't move the object, so this address stays right.
    VoucherClaimsBackfill* raw = backfill.get();
    ref.listen(currentSiteIdProvider, [raw](const std::optional<QString>& before, const std::optional<QString>& now) {
        // Losing the site or getting the same one again starts nothing.
        if (now && now != before)
            raw->trigger();
    });
    // Covers a site that is already selected when the provider is built; with none selected,
    // trigger returns at once.
    raw->trigger();
    return backfill;
}};

}  // namespace brelvo
