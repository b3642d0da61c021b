/*
 * Redeems a typed campaign code for a sale and gives the use back later. A redeem checks the
 * code's shape, reads the campaign and turns its offer into a `CartOffer`; for an offer with a use
 * limit, or a once-per-customer offer on a sale with a customer, it also writes a use record under
 * a hashed key. The record carries the cart id, so a repeated try recognises its own earlier
 * write. With a use limit, redeeming writes the record and raises the campaign's `offerUses` in
 * one transaction. The returned `CartOffer` holds the marker and cart id that `giveBack` needs to
 * undo this.
 */
#include "features/online/data/till_codes_repository.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/connectivity/offline_error.h"
#include "core/connectivity/staff_sentence.h"
#include "features/online/model/campaign.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_service.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <memory>

namespace brelvo {

namespace {

// Shared by `failureText` and `redeem`, so a lost connection reads the same whether it struck a
// read or a write.
const QString kOffline = QStringLiteral("Codes need an internet connection. Try again when the till is back online.");

QString usedUp(const QString& shown) { return QStringLiteral("The offer for ") + shown + QStringLiteral(" has been used up."); }

// What staff are told of a failure: a lost connection in the till's words, else one sentence with
// the technical text logged.
QString failureText(const std::exception& error)
{
    // Has to run inside a catch block: `std::current_exception()` is null once the handler has
    // ended.
    return isOfflineError(error) ? kOffline
                                 : staffSentence(std::current_exception(),
                                                 QStringLiteral("Couldn't check the code. Try again."), lcOnline());
}

// A refused condition is a definite answer that nothing was written. After other errors the write
// may still have landed, so callers treat the two differently.
bool conditionRefused(const std::exception& error)
{
    const auto* table = dynamic_cast<const DynamoException*>(&error);
    return table && table->isConditionalCheckFailed();
}

// The coroutines take their arguments by value because each frame outlives the caller's expression
// across a `co_await`. They reach the members through `this`, so the repository must outlive its
// running tasks, and the clock, held by reference, must outlive the repository.
class CloudTillCodes : public TillCodesRepository {
public:
    CloudTillCodes(DynamoService table, Clock& clock) : m_table(std::move(table)), m_clock(clock) {}

    QCoro::Task<CartOffer> redeem(QString cartId, std::optional<Customer> customer, QString typed,
                                  QString siteId) override
    {
        // The stored tag is lower case, so " Spring10 " has to become "spring10" before it can
        // match the pattern or the sort key.
        const QString code = typed.trimmed().toLower();
        static const QRegularExpression pattern(QString::fromLatin1(campaignTagPattern));
        if (!pattern.match(code).hasMatch())
            throw CodeProblem(code.toUpper() + QStringLiteral(" is not a code. Check it and try again."));
        try {
            CartOffer offer = co_await redeemChecked(cartId, customer, code, siteId);
            co_return offer;
        } catch (const CodeProblem&) {
            // Rethrown bare so that a `CodeUseUnknown` keeps its type and the `use` it carries.
            throw;
        } catch (const std::exception& error) {
            // The wider offline test: a refused or dropped connection is no connection either,
            // while any answer of the table passes on as it is.
            if (isOfflineError(error))
                throw CodeProblem(kOffline);
            throw;
        }
    }

    QCoro::Task<void> giveBack(QString siteId, CartOffer offer) override
    {
        const QString pk = QStringLiteral("SITE#") + siteId;
        const QString campaignKey = QStringLiteral("CAMPAIGN#") + offer.code;
        // All three are needed here: `counted` says the counter was raised, `marker` finds the
        // record and `idem` proves whose it is.
        if (offer.counted && offer.marker && offer.idem) {
            // The use and its record go back together, and only while the record is still this
            // sale's: a second give-back, or one after another sale took the record, changes nothing.
            TransactItems items;
            items.deletes.append(TransactDelete{keyOf(pk, *offer.marker), ownRecord(*offer.idem)});
            TransactUpdate uncount;
            uncount.key = keyOf(pk, campaignKey);
            uncount.updateExpression = QStringLiteral("SET offerUses = if_not_exists(offerUses, :zero) + :less");
            uncount.expressionAttributeValues = jsonToDdb(QJsonObject{{":zero", 0}, {":less", -1}});
            // An update in DynamoDB creates a missing item. Without this condition, giving back a
            // use of a deleted campaign would leave a bare row holding only a counter.
            uncount.conditionExpression = QStringLiteral("attribute_exists(sk)");
            items.updateItems.append(uncount);
            try {
                co_await m_table.transactItems(std::move(items));
            } catch (...) {
                // Refusals end here as well as lost connections, so a repeated give-back logs a
                // warning and the caller sees no exception.
                qCWarning(lcOnline).noquote()
                    << QStringLiteral("Code use not given back: ") + ErrorLogger::errorText(std::current_exception());
            }
            co_return;
        }
        // An offer redeemed before uses were recorded with their sale.
        if (offer.counted) {
            UpdateItemOptions update;
            update.setExpressions = {{QStringLiteral("offerUses"), QStringLiteral("if_not_exists(offerUses, :zero) + :less")}};
            update.values = jsonToDdb(QJsonObject{{":zero", 0}, {":less", -1}});
            update.condition = QStringLiteral("attribute_exists(sk)");
            bool failed = false;
            try {
                co_await m_table.updateItem(pk, campaignKey, std::nullopt, std::move(update));
            } catch (...) {
                qCWarning(lcOnline).noquote()
                    << QStringLiteral("Code use not given back: ") + ErrorLogger::errorText(std::current_exception());
                failed = true;
            }
            // The record then stays too, so the use and its record go back together or not at all.
            if (failed)
                co_return;
        }
        // Also the path of a once-per-customer offer without a use limit, which has a record but
        // no count. With a cart id the delete is conditional on it; a record without one is
        // deleted by key alone.
        if (offer.marker) {
            std::optional<ItemCondition> condition;
            if (offer.idem)
                condition = ownRecord(*offer.idem);
            try {
                co_await m_table.deleteItem(pk, *offer.marker, std::move(condition));
            } catch (...) {
                qCWarning(lcOnline).noquote() << QStringLiteral("Code use record not removed: ")
                                                     + ErrorLogger::errorText(std::current_exception());
            }
        }
    }

private:
    // `code` is already trimmed, lower case and a valid tag.
    QCoro::Task<CartOffer> redeemChecked(QString cartId, std::optional<Customer> customer, QString code,
                                         QString siteId)
    {
        const QString shown = code.toUpper();
        const QString pk = QStringLiteral("SITE#") + siteId;
        const QString campaignKey = QStringLiteral("CAMPAIGN#") + code;
        const std::optional<QJsonObject> item = co_await m_table.fetchItem(pk, campaignKey, true);
        // `now()` only stands in for an unreadable start day; whether the offer has ended is
        // tested below against `nowUtc()`.
        const std::optional<Campaign> campaign = item ? Campaign::fromDdb(*item, m_clock.now()) : std::nullopt;
        if (!campaign || !campaign->offer)
            throw CodeProblem(QStringLiteral("There is no offer with the code ") + shown + QStringLiteral("."));
        const CampaignOffer found = *campaign->offer;
        if (!found.on)
            throw CodeProblem(QStringLiteral("The offer for ") + shown + QStringLiteral(" is paused."));
        if (found.endedBy(m_clock.nowUtc()))
            throw CodeProblem(QStringLiteral("The offer for ") + shown + QStringLiteral(" has ended."));
        // An early look at the count as read. The condition in `countUse` is what holds the limit
        // when several tills redeem at once. A full offer is not refused yet, because the last use
        // may belong to this sale.
        const bool full = found.maxUses && campaign->offerUses >= *found.maxUses;

        CartOffer offer;
        offer.code = code;
        offer.type = found.kind == OfferKind::amount ? DiscountType::amount : DiscountType::percent;
        offer.value = found.value;
        offer.minSpend = found.minSpend;
        offer.cats = found.categoryIds;
        offer.prods = found.productIds;

        // The customer's key takes precedence, so on an offer with both rules one record serves as
        // the once-per-customer mark and as the proof of the count.
        std::optional<QString> marker;
        if (found.onePer && customer)
            marker = QStringLiteral("CAMPUSE#") + code + QStringLiteral("#")
                     + useHash(siteId, code, customerKey(*customer));
        // Reads `customer`, so it may only be called when the marker came from a customer. That
        // holds in both places below: a marker made from the cart id leads to a record with that
        // same cart id, which never answers `otherSale`.
        const auto alreadyUsed = [&] {
            return CodeProblem(customer->name + QStringLiteral(" has already used ") + shown + QStringLiteral("."));
        };

        if (found.maxUses) {
            // A counted use always leaves a record of its sale, so a redeem whose answer was lost
            // is found again on the next try instead of counting a second use.
            if (!marker)
                marker = QStringLiteral("CAMPUSE#") + code + QStringLiteral("#")
                         + useHash(siteId, code, QStringLiteral("s:") + cartId);
            // The last use may be this sale's own, counted by a try whose answer was lost.
            if (full && !(co_await countedFor(pk, *marker, cartId)))
                throw CodeProblem(usedUp(shown));
            // Keeps this value when the offer is full but `countedFor` found this sale's use, so
            // nothing is written a second time.
            UseCount counted = UseCount::counted;
            if (!full) {
                // Built before the write so that a failure can hand over everything `giveBack`
                // needs. If the write never landed, the give-back's condition on the record fails
                // and the counter stays as it is.
                CartOffer use{.code = code, .counted = true, .marker = marker, .idem = cartId};
                try {
                    counted = co_await countUse(pk, campaignKey, *marker, cartId, *found.maxUses, shown);
                } catch (const CodeProblem&) {
                    throw;
                } catch (const std::exception& error) {
                    throw CodeUseUnknown(failureText(error), std::move(use));
                }
            }
            if (counted == UseCount::usedUp)
                throw CodeProblem(usedUp(shown));
            if (counted == UseCount::otherSale)
                throw alreadyUsed();
            offer.counted = true;
            offer.marker = marker;
            offer.idem = cartId;
        } else if (marker) {
            // Has no `cnt`, since `offerUses` was not raised. The condition lets the same sale
            // write its record again after a lost answer, while a record of another cart refuses
            // it.
            const QJsonObject record = jsonToDdb(QJsonObject{{"pk", pk}, {"sk", *marker}, {"idem", cartId}});
            const QJsonObject values = jsonToDdb(QJsonObject{{":idem", cartId}});
            bool refused = false;
            try {
                co_await m_table.putItemIf(record, QStringLiteral("attribute_not_exists(sk) OR idem = :idem"), values);
            } catch (const std::exception& error) {
                if (!conditionRefused(error))
                    throw CodeUseUnknown(failureText(error), CartOffer{.code = code, .marker = marker, .idem = cartId});
                refused = true;
            }
            if (refused)
                throw alreadyUsed();
            offer.marker = marker;
            offer.idem = cartId;
        }
        co_return offer;
    }

    // `counted` covers a use recorded by an earlier try as well as one recorded now. `usedUp` is
    // also the answer when the campaign item is gone, since the same condition guards both.
    enum class UseCount { counted, usedUp, otherSale };

    // Whether the record holds this sale's counted use.
    QCoro::Task<bool> countedFor(QString pk, QString marker, QString cartId)
    {
        // Both fields matter: a record with this cart id but no `cnt` was written while the offer
        // had no limit, so it stands for no use in `offerUses`.
        const std::optional<QJsonObject> stored = co_await m_table.fetchItem(pk, marker, true);
        if (!stored)
            co_return false;
        const QJsonObject found = ddbToJson(*stored);
        co_return found.value("idem").toString() == cartId && found.value("cnt").toBool();
    }

    static QJsonObject keyOf(const QString& pk, const QString& sk)
    {
        return jsonToDdb(QJsonObject{{"pk", pk}, {"sk", sk}});
    }

    // False for a missing record too, because a comparison with an absent attribute does not hold
    // in DynamoDB. That is what cancels the whole give-back transaction when the record is already
    // gone.
    static ItemCondition ownRecord(const QString& idem)
    {
        return ItemCondition{QStringLiteral("idem = :idem"), {}, jsonToDdb(QJsonObject{{":idem", idem}})};
    }

    // One use counted with its record in one transaction. A record this sale already counted
    // answers as counted; one of another sale means the customer has used the offer.
    QCoro::Task<UseCount> countUse(QString pk, QString campaignKey, QString marker, QString cartId, int maxUses,
                                   QString shown)
    {
        TransactPut record;
        record.item = jsonToDdb(QJsonObject{{"pk", pk}, {"sk", marker}, {"idem", cartId}, {"cnt", true}});
        // The second half lets this sale turn its own uncounted record into a counted one, for
        // example when a limit was added to the offer between two tries. A record that already has
        // `cnt` is refused, so one sale cannot raise the counter twice.
        record.conditionExpression = QStringLiteral("attribute_not_exists(sk) OR (idem = :idem AND attribute_not_exists(cnt))");
        record.expressionAttributeValues = jsonToDdb(QJsonObject{{":idem", cartId}});
        TransactUpdate count;
        count.key = keyOf(pk, campaignKey);
        count.updateExpression = QStringLiteral("SET offerUses = if_not_exists(offerUses, :zero) + :d");
        count.expressionAttributeValues = jsonToDdb(QJsonObject{{":zero", 0}, {":d", 1}, {":max", maxUses}});
        // With a limit of 50, a count of 49 passes and becomes 50; at 50 the update is refused.
        // The check and the increment are one step in the table, so two tills cannot both take the
        // last use.
        count.conditionExpression =
            QStringLiteral("attribute_exists(sk) AND (attribute_not_exists(offerUses) OR offerUses < :max)");
        const QString failed = QStringLiteral("ConditionalCheckFailed");
        const QString conflict = QStringLiteral("TransactionConflict");
        int conflicts = 0;
        // A record given back between the refusal and the read is tried once more.
        for (int attempt = 0;; ++attempt) {
            // Filled in the handler and judged after it, because C++ allows no `co_await` inside a
            // catch block and the record has to be read next.
            QStringList reasons;
            bool clashed = false;
            try {
                co_await m_table.transactItems(TransactItems{.puts = {record}, .updateItems = {count}});
                co_return UseCount::counted;
            } catch (const DynamoException& refused) {
                reasons = DynamoService::cancellationReasons(refused);
                // Another till's redeem of the same offer at the same moment: tried once more.
                clashed = refused.type().contains(conflict) || reasons.contains(conflict);
                // Reason 0 belongs to the record and reason 1 to the counter. `value()` gives an
                // empty text for a missing entry, so a shorter list is no failure here. Anything
                // but a failed condition goes to the caller, which reports the use as unknown.
                if (!clashed
                    && (!refused.isTransactionCanceled() || (reasons.value(0) != failed && reasons.value(1) != failed)))
                    throw;
            }
            if (clashed) {
                if (++conflicts > 1)
                    throw CodeProblem(shown + QStringLiteral(" is being used on another till right now. Try again."));
                // Cancels the loop's `++attempt`, so a clash does not use up the one retry kept
                // for a record that vanished.
                --attempt;
                continue;
            }
            // The record was accepted, so the counter's condition failed. When both fail, the
            // record is read first: a sale that took use 50 of 50 and lost the answer must get
            // `counted`, not `usedUp`.
            if (reasons.value(0) != failed)
                co_return UseCount::usedUp;
            const std::optional<QJsonObject> stored = co_await m_table.fetchItem(pk, marker, true);
            if (stored) {
                const QJsonObject found = ddbToJson(*stored);
                if (found.value("idem").toString() != cartId)
                    co_return UseCount::otherSale;
                if (found.value("cnt").toBool())
                    co_return UseCount::counted;
            }
            // Reached when the record is gone or has no `cnt` by the time it is read. The first
            // time round the write is tried again; the second time the loop ends.
            if (attempt == 1)
                co_return UseCount::usedUp;
        }
    }

    DynamoService m_table;
    Clock& m_clock;
};

}  // namespace

// Dropping everything but digits makes "555-0123" and "555 0123" the same customer, "p:5550123". A
// phone of five digits or fewer falls through to the e-mail. The result goes into stored record
// keys, so changing these rules would stop earlier uses from being found.
QString TillCodesRepository::customerKey(const Customer& customer)
{
    QString digits = customer.phone.value_or(QString());
    digits.remove(QRegularExpression(QStringLiteral("\\D")));
    if (digits.size() > 5)
        return QStringLiteral("p:") + digits;
    const QString email = customer.email.value_or(QString()).trimmed().toLower();
    if (!email.isEmpty())
        return QStringLiteral("e:") + email;
    return QStringLiteral("c:") + customer.id;
}

// The same three texts must give the same key on every till, or a second use would not meet the
// first one's record. The "|" keeps neighbouring parts from running together: "a1" with "b"
// differs from "a" with "1b".
QString TillCodesRepository::useHash(const QString& siteId, const QString& code, const QString& customerKey)
{
    const QByteArray text = (siteId + QStringLiteral("|") + code + QStringLiteral("|") + customerKey).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(32));
}

const Provider<TillCodesRepository> tillCodesRepositoryProvider{[](Ref& ref) {
    return std::shared_ptr<TillCodesRepository>(
        std::make_shared<CloudTillCodes>(ref.watch(dynamoServiceProvider), ref.read(clockProvider)));
}};

}  // namespace brelvo
