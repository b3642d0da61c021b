/*
 * Turns loyalty calls into reads and guarded writes on one cloud table, and turns refused writes
 * into outcomes or exceptions a caller can act on. A list read settles the site, fetches by sort
 * key prefix, strips the storage keys and hands what is left to the model's fromMap. A stamp
 * change sends a create-only ledger entry and a card update in one transaction. earn and
 * settleRedeem build only the card half, and guardedStampWrite sends both and tells the failures
 * apart by position, so the entry has to stay first. The providers at the end rest on the
 * repository provider, which follows the current site.
 */
#include "features/customers/data/loyalty_remote_repository.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "features/customers/data/guarded_ledger_writes.h"
#include "exceptions/app_exception.h"
#include "exceptions/format_exception.h"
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
    // Undoes what the writes add to a model's map form: the typed attribute values become plain
    // JSON again and the two key attributes go.
    QJsonObject json = ddbToJson(item);
    json.remove("pk");
    json.remove("sk");
    return json;
}

// The customer comes before the programme, so one prefix finds a customer's cards: customer "c1"
// in programme "p1" gives "LOYALTY#c1#p1", found by "LOYALTY#c1#".
QString loyaltyCardSk(const QString& customerId, const QString& programId)
{
    return QStringLiteral("LOYALTY#") + customerId + QLatin1Char('#') + programId;
}

// The closing "#" ends the programme id. Without it the ledger of programme "p1" would also take
// in the entries of "p10".
QString loyaltyLedgerPrefix(const QString& customerId, const QString& programId)
{
    return QStringLiteral("LOYALTY_TX#") + customerId + QLatin1Char('#') + programId + QLatin1Char('#');
}

// The card's key, customer and programme ids and the change's time, as both stamp writes set them.
TransactUpdate loyaltyCardUpdate(const LoyaltyTransaction& entry, const QString& siteId, QString expression)
{
    TransactUpdate update;
    update.key = guarded::itemKey(loyaltySitePk(siteId), loyaltyCardSk(entry.customerId, entry.programId));
    update.updateExpression = std::move(expression);
    // The table refuses a request with a value its expression doesn't use, so an expression passed
    // in here has to use :c, :p and :u. Callers add their own further values afterwards.
    update.expressionAttributeValues = jsonToDdb(QJsonObject{
        {":c", entry.customerId}, {":p", entry.programId}, {":u", entry.timestamp}});
    return update;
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
        // The filter runs after the read: inactive programmes are fetched and dropped here, so
        // `activeOnly` shortens the result but not the read.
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
    // The trailing "#" keeps customer "c1" from picking up the cards of "c12".
    const QString prefix = QStringLiteral("LOYALTY#") + customerId + QStringLiteral("#");
    QCoro::Task<QList<QJsonObject>> reading = m_table.fetchList(loyaltySitePk(*site), prefix);
    const QList<QJsonObject> items = co_await std::move(reading);
    QList<LoyaltyEnrollment> cards;
    for (const QJsonObject& item : items)
        cards.append(LoyaltyEnrollment::fromMap(loyaltyRecordOf(item)));
    co_return cards;
}

// The writes that take no site id start here, so without a site they throw before anything is
// sent, where the reads give an empty list.
QString LoyaltyTableRepository::requireSite() const
{
    const std::optional<QString> site = siteOr(std::nullopt);
    if (!site)
        throw AppException(QStringLiteral("No site selected"));
    return *site;
}

QJsonObject LoyaltyTableRepository::entryItem(const LoyaltyTransaction& transaction, const QString& siteId)
{
    // An id "a#b" splits into two parts and passes. "a" gives one part, "a#b#c" three and "a#" an
    // empty second one, and these are refused, because the parts build both the sort key and the
    // index key below.
    const QStringList parts = transaction.id.split(QLatin1Char('#'));
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
        throw FormatException(QStringLiteral("Loyalty entry id must be two parts joined by \"#\": ") + transaction.id);
    QJsonObject item{{"pk", loyaltySitePk(siteId)},
                     {"sk", loyaltyLedgerPrefix(transaction.customerId, transaction.programId) + parts[0]
                                + QLatin1Char('#') + parts[1]}};
    const QJsonObject record = transaction.toMap();
    // insert replaces a value of the same name, so the map form must not carry "pk" or "sk" of its
    // own. The index keys are set after this loop and win over the map's.
    for (auto field = record.begin(); field != record.end(); ++field)
        item.insert(field.key(), field.value());
    item.insert("gsi2_pk", loyaltySitePk(siteId) + QStringLiteral("#TX"));
    // The index key leaves out customer and programme, so the entries of all cards in a site stand
    // together under its "#TX" partition, ordered by entry id: id "a#b" gives "LOYALTY#a#b".
    item.insert("gsi2_sk", QStringLiteral("LOYALTY#") + parts[0] + QLatin1Char('#') + parts[1]);
    return item;
}

QCoro::Task<QList<LoyaltyEnrollment>> LoyaltyTableRepository::fetchSiteEnrollments()
{
    const std::optional<QString> site = siteOr(std::nullopt);
    if (!site)
        co_return QList<LoyaltyEnrollment>{};
    // This prefix matches cards only: programme and ledger keys have "_" after "LOYALTY" where a
    // card has "#".
    QCoro::Task<QList<QJsonObject>> reading = m_table.fetchList(loyaltySitePk(*site), QStringLiteral("LOYALTY#"));
    const QList<QJsonObject> items = co_await std::move(reading);
    QList<LoyaltyEnrollment> cards;
    for (const QJsonObject& item : items)
        cards.append(LoyaltyEnrollment::fromMap(loyaltyRecordOf(item)));
    co_return cards;
}

QCoro::Task<QList<LoyaltyTransaction>> LoyaltyTableRepository::fetchTransactions(QString customerId, QString programId)
{
    const std::optional<QString> site = siteOr(std::nullopt);
    if (!site)
        co_return QList<LoyaltyTransaction>{};
    FetchListOptions newestFirst;
    // Within one card the sort keys differ only in the entry id, so descending key order is newest
    // first as long as the id's first part sorts by time.
    newestFirst.desc = true;
    QCoro::Task<QList<QJsonObject>> reading =
        m_table.fetchList(loyaltySitePk(*site), loyaltyLedgerPrefix(customerId, programId), std::move(newestFirst));
    const QList<QJsonObject> items = co_await std::move(reading);
    QList<LoyaltyTransaction> entries;
    for (const QJsonObject& item : items) {
        QJsonObject record = loyaltyRecordOf(item);
        // The index keys were added by entryItem on top of the map form and come off again, so the
        // model gets back the fields it wrote.
        record.remove("gsi2_pk");
        record.remove("gsi2_sk");
        entries.append(LoyaltyTransaction::fromMap(record));
    }
    co_return entries;
}

// Tries one conditional put. If the condition refuses it, the stored programme is read back to
// tell a repeat of this save from somebody else's change.
QCoro::Task<void> LoyaltyTableRepository::saveProgram(LoyaltyProgram program, std::optional<QString> read)
{
    const QString site = requireSite();
    const QString pk = loyaltySitePk(site);
    const QString sk = QStringLiteral("LOYALTY_PROGRAM#") + program.id;
    QJsonObject item = program.toMap();
    item.insert("pk", pk);
    item.insert("sk", sk);
    ItemCondition over;
    over.names = QJsonObject{{"#updated", "updAt"}};
    // The save's own new time also passes the condition, so sending the same put again after it
    // has landed writes the same content over itself instead of being refused.
    over.values = QJsonObject{{":mine", QJsonObject{{"S", program.lastUpdatedAt}}}};
    // With `read` 10:00 and a new time of 10:05, a stored 10:00 or 10:05 is overwritten and a
    // stored 10:03 refuses the save. A programme deleted meanwhile meets none of the three tests,
    // so the save does not bring it back.
    if (read) {
        // A programme stored before it carried a time lands as read.
        over.expression = QStringLiteral(
            "#updated = :read OR #updated = :mine OR (attribute_exists(sk) AND attribute_not_exists(#updated))");
        // Added only in this branch, because the expression for a new programme has no :read and
        // an unused value would fail the request.
        over.values.insert(":read", QJsonObject{{"S", *read}});
    } else {
        // A new programme must not land on an id already taken, unless what is stored there
        // carries this save's own time.
        over.expression = QStringLiteral("attribute_not_exists(sk) OR #updated = :mine");
    }
    // The copy lives in the coroutine's frame, so nothing after the first await goes through the
    // repository, which can be replaced when the site changes.
    DynamoService table = m_table;
    try {
        co_await table.putItemIf(jsonToDdb(item), std::move(over));
        co_return;
    } catch (const DynamoException& refused) {
        // Only a failed condition leads to the comparison below. A lost connection or any other
        // failure goes to the caller as it came.
        if (!refused.isConditionalCheckFailed())
            throw;
    }
    const std::optional<QJsonObject> stored = co_await table.fetchItem(pk, sk, true);
    std::optional<LoyaltyProgram> standing;
    if (stored) {
        standing = LoyaltyProgram::fromMap(loyaltyRecordOf(*stored));
        // A save whose answer was lost, pressed again: already written.
        LoyaltyProgram timesAside = *standing;
        // Each press of save may bring a new time, so the times are made equal and only the
        // content counts. Content stored at 10:05 and saved again at 10:06 returns as written, and
        // the stored time stays 10:05.
        timesAside.lastUpdatedAt = program.lastUpdatedAt;
        if (timesAside == program)
            co_return;
    }
    // `standing` is empty here when the read found no programme, which tells the caller it is gone
    // rather than changed.
    throw LoyaltyProgramChangedException(program.name, std::move(standing));
}

QCoro::Task<void> LoyaltyTableRepository::setProgramActive(QString programId, bool active)
{
    const QString site = requireSite();
    UpdateItemOptions update;
    update.setExpressions = {{QStringLiteral("#active"), QStringLiteral(":active")},
                             {QStringLiteral("#updated"), QStringLiteral(":updated")}};
    // The new time makes a full save based on an earlier read fail its condition, so an editor
    // opened before the switch cannot undo it unnoticed.
    update.values =
        jsonToDdb(QJsonObject{{":active", active},
                              {":updated", m_container.read(clockProvider).now().toUTC().toString(Qt::ISODateWithMs)}});
    // An update creates a missing item by default. Without this condition an unknown id would
    // leave a programme holding nothing but these two fields. The refusal is not caught here and
    // reaches the caller.
    update.condition = QStringLiteral("attribute_exists(sk)");
    DynamoService table = m_table;
    co_await table.updateItem(loyaltySitePk(site), QStringLiteral("LOYALTY_PROGRAM#") + programId,
                              QJsonObject{{"#active", "active"}, {"#updated", "updAt"}}, std::move(update));
}

QCoro::Task<void> LoyaltyTableRepository::upsertEnrollment(LoyaltyEnrollment enrollment)
{
    const QString site = requireSite();
    QJsonObject item = enrollment.toMap();
    item.insert("pk", loyaltySitePk(site));
    item.insert("sk", loyaltyCardSk(enrollment.customerId, enrollment.programId));
    DynamoService table = m_table;
    // No condition goes with this write, so unlike applyTransaction it does not check that the
    // card still stands as the caller read it.
    co_await table.upsertItem(jsonToDdb(item));
}

QCoro::Task<void> LoyaltyTableRepository::setEnrolled(QString customerId, QString programId, bool enrolled)
{
    const QString site = requireSite();
    // A stamp earned at a till meanwhile stays: the count is never written from a read.
    TransactUpdate update;
    update.key = guarded::itemKey(loyaltySitePk(site), loyaltyCardSk(customerId, programId));
    // if_not_exists keeps a stored count and fills in a missing one: a card with 7 stamps stays at
    // 7, and a card made by this update starts at 0.
    update.updateExpression =
        QStringLiteral("SET enrolled = :e, cId = :c, pId = :p, updAt = :u, stamps = if_not_exists(stamps, :zero)");
    update.expressionAttributeValues = jsonToDdb(QJsonObject{{":e", enrolled},
                                                             {":c", customerId},
                                                             {":p", programId},
                                                             {":u", m_container.read(clockProvider).now().toUTC().toString(Qt::ISODateWithMs)},
                                                             {":zero", 0}});
    TransactItems items;
    items.updateItems = {std::move(update)};
    DynamoService table = m_table;
    co_await table.transactItems(std::move(items));
}

QCoro::Task<void> LoyaltyTableRepository::applyTransaction(LoyaltyEnrollment enrollment, int readStamps,
                                                           LoyaltyTransaction transaction)
{
    const QString site = requireSite();
    // The count as read, not the whole card: a stamp earned at a till meanwhile refuses the set,
    // and an opt-out made meanwhile stays. A card never stored was read as none.
    TransactUpdate card;
    card.key = guarded::itemKey(loyaltySitePk(site), loyaltyCardSk(enrollment.customerId, enrollment.programId));
    // Only the count is forced. The enrolled flag and the time are filled in when the card lacks
    // them and otherwise stay as stored.
    card.updateExpression = QStringLiteral(
        "SET stamps = :n, cId = :c, pId = :p, enrolled = if_not_exists(enrolled, :e), updAt = if_not_exists(updAt, :u)");
    // A missing card and a card with 0 stamps both read as 0, so only then may the attribute be
    // absent. Read as 4 and set to 6, a card that meanwhile went to 5 refuses the change.
    card.conditionExpression = readStamps == 0 ? QStringLiteral("attribute_not_exists(stamps) OR stamps = :read")
                                               : QStringLiteral("stamps = :read");
    card.expressionAttributeValues = jsonToDdb(QJsonObject{{":n", enrollment.stamps},
                                                           {":c", enrollment.customerId},
                                                           {":p", enrollment.programId},
                                                           {":e", enrollment.enrolled},
                                                           {":u", enrollment.updatedAt},
                                                           {":read", readStamps}});
    TransactItems items;
    items.puts = {guarded::createOnly(entryItem(transaction, site))};
    items.updateItems = {std::move(card)};
    DynamoService table = m_table;
    try {
        co_await table.transactItems(std::move(items));
    } catch (const DynamoException& failure) {
        // The entry first: a repeat of an override already booked is not a change of the card.
        if (guarded::reasonAt(failure, 0) != QLatin1String("ConditionalCheckFailed")
            && guarded::conditionFailed(failure, 1))
            throw LoyaltyCardChangedException();
        // A repeat of an entry already booked leaves here too, as the DynamoException it arrived
        // as and not as an outcome.
        throw;
    }
}

QCoro::Task<LoyaltyWriteOutcome> LoyaltyTableRepository::earn(LoyaltyTransaction transaction, QString siteId)
{
    // ADD counts on from the stored value, or from zero where there is none, so no earlier read is
    // needed and two tills earning at once both count: 7 stamps and a delta of 2 make 9, a missing
    // card gets 2. A customer who left the programme stays out, since the flag is set only where
    // it is absent.
    TransactUpdate card = loyaltyCardUpdate(
        transaction, siteId,
        QStringLiteral("SET cId = :c, pId = :p, updAt = :u, enrolled = if_not_exists(enrolled, :t) ADD stamps :delta"));
    card.expressionAttributeValues.insert(":t", QJsonObject{{"BOOL", true}});
    // jsonToDdb takes an object, so the number is wrapped under "n" and its typed value taken out
    // again.
    card.expressionAttributeValues.insert(":delta", jsonToDdb(QJsonObject{{"n", transaction.delta}}).value("n"));
    co_return co_await guardedStampWrite(std::move(card), std::move(transaction), std::move(siteId), false);
}

// The entry's delta is negative and :n is its positive size. A delta of -10 takes a card from 12
// to 2; a card holding 9 fails the condition, keeps its 9, and the call gives `shortfall`.
QCoro::Task<LoyaltyWriteOutcome> LoyaltyTableRepository::settleRedeem(LoyaltyTransaction transaction, QString siteId)
{
    TransactUpdate card =
        loyaltyCardUpdate(transaction, siteId, QStringLiteral("SET stamps = stamps - :n, cId = :c, pId = :p, updAt = :u"));
    card.conditionExpression = QStringLiteral("stamps >= :n");   // a missing card fails it too
    card.expressionAttributeValues.insert(":n", jsonToDdb(QJsonObject{{"n", -transaction.delta}}).value("n"));
    co_return co_await guardedStampWrite(std::move(card), std::move(transaction), std::move(siteId), true);
}

QCoro::Task<LoyaltyWriteOutcome> LoyaltyTableRepository::guardedStampWrite(TransactUpdate card,
                                                                            LoyaltyTransaction transaction,
                                                                            QString siteId, bool mayFallShort)
{
    // Puts go on the wire before updates: the entry's reason comes first, the card's second.
    TransactItems items;
    // Create-only is what makes a retry harmless: the same entry id cannot be booked twice, and a
    // refused entry takes the card update down with it.
    items.puts = {guarded::createOnly(entryItem(transaction, siteId))};
    items.updateItems = {std::move(card)};
    DynamoService table = m_table;
    try {
        co_await table.transactItems(std::move(items));
    } catch (const DynamoException& failure) {
        const QString entryReason = guarded::reasonAt(failure, 0);
        const QString cardReason = guarded::reasonAt(failure, 1);
        // The entry is there, whatever the card said: this write was done before.
        if (entryReason == QLatin1String("ConditionalCheckFailed"))
            co_return LoyaltyWriteOutcome::alreadyWritten;
        // The entry must have had no objection of its own, so that the card's count is the one
        // cause. earn passes false, as its card update has no condition that could fall short.
        if (mayFallShort && entryReason == QLatin1String("None") && cardReason == QLatin1String("ConditionalCheckFailed"))
            co_return LoyaltyWriteOutcome::shortfall;
        // Anything else, such as a clash with another transaction or a lost answer, leaves the
        // result open. Sending the same entry again settles it, since one that did land comes back
        // as `alreadyWritten`.
        throw;
    }
    co_return LoyaltyWriteOutcome::written;
}

const Provider<LoyaltyRemoteRepository> loyaltyRemoteRepositoryProvider{[](Ref& ref) {
    // The id itself is not used, because the repository looks up the site on each call that needs
    // it. Watching it rebuilds the repository, and with it the reads below that watch this
    // provider.
    ref.watch(currentSiteIdProvider);
    return std::shared_ptr<LoyaltyRemoteRepository>(
        std::make_shared<LoyaltyTableRepository>(ref.container(), ref.read(dynamoServiceProvider)));
}};

const FutureProviderFamily<QList<LoyaltyProgram>, bool> loyaltyProgramsFutureProvider{
    AutoDispose, [](Ref& ref, const bool& activeOnly) -> QCoro::Task<QList<LoyaltyProgram>> {
        LoyaltyRemoteRepository& repository = ref.watch(loyaltyRemoteRepositoryProvider);
        // Left empty on purpose, which makes the repository use the current site.
        const std::optional<QString> currentSite;
        QCoro::Task<QList<LoyaltyProgram>> reading = repository.fetchPrograms(activeOnly, currentSite);
        co_return co_await std::move(reading);
    }};

const FutureProviderFamily<std::optional<LoyaltyProgram>, QString> loyaltyProgramFutureProvider{
    AutoDispose, [](Ref& ref, const QString& programId) -> QCoro::Task<std::optional<LoyaltyProgram>> {
        LoyaltyRemoteRepository& repository = ref.watch(loyaltyRemoteRepositoryProvider);
        // The key arrives by reference and a coroutine does not copy what a reference points to,
        // so the id is copied before the first await and compared after it.
        const QString id = programId;
        const std::optional<QString> currentSite;
        // The whole list is read, inactive programmes included, and searched by id; the cost is
        // that of the list, not of one item.
        QCoro::Task<QList<LoyaltyProgram>> reading = repository.fetchPrograms(false, currentSite);
        for (const LoyaltyProgram& program : co_await std::move(reading))
            if (program.id == id)
                co_return program;
        co_return std::nullopt;
    }};

const FutureProviderFamily<QList<LoyaltyEnrollment>, QString> customerLoyaltyEnrollmentsFutureProvider{
    AutoDispose, [](Ref& ref, const QString& customerId) -> QCoro::Task<QList<LoyaltyEnrollment>> {
        LoyaltyRemoteRepository& repository = ref.watch(loyaltyRemoteRepositoryProvider);
        // Copied for the same reason as the programme id above: the key reference may not outlive
        // the wait.
        const QString id = customerId;
        const std::optional<QString> currentSite;
        QCoro::Task<QList<LoyaltyEnrollment>> reading = repository.fetchCustomerEnrollments(id, currentSite);
        co_return co_await std::move(reading);
    }};

const FutureProvider<QList<LoyaltyEnrollment>> siteLoyaltyEnrollmentsFutureProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<LoyaltyEnrollment>> {
        LoyaltyRemoteRepository& repository = ref.watch(loyaltyRemoteRepositoryProvider);
        co_return co_await repository.fetchSiteEnrollments();
    }};

const FutureProviderFamily<QList<LoyaltyTransaction>, QPair<QString, QString>> loyaltyTransactionsFutureProvider{
    AutoDispose,
    [](Ref& ref, const QPair<QString, QString>& card) -> QCoro::Task<QList<LoyaltyTransaction>> {
        LoyaltyRemoteRepository& repository = ref.watch(loyaltyRemoteRepositoryProvider);
        // Both halves of the key are copied out before the wait; their order, customer then
        // programme, has to match the pair the caller builds.
        const QString customerId = card.first;
        const QString programId = card.second;
        co_return co_await repository.fetchTransactions(customerId, programId);
    }};

}  // namespace brelvo
