/*
 * Reads and writes orders, with their payments, account entries and customer balances, in one
 * DynamoDB table. A full write goes through upsertCart: the caller's cart is merged over the last
 * stored state held in m_known, turned into an item by staticToDdb, split into payment rows by
 * paymentRows, and sent on condition that the order's "edit" stamp is the one last seen. A refused
 * condition leads to a fresh read, a new merge and another send. Reads and landed writes feed
 * m_known, which in turn supplies the stamp, the merge base and the copy that local changes are
 * measured against. Field updates such as updateOrderStatus restamp the order, so a full write
 * built on older state is refused and merges first. Coroutines take a liveness token from m_tasks
 * and test it before they touch members after a read.
 */
#include "features/pos/data/carts_remote_repository.h"

#include "exceptions/app_exception.h"
#include "features/customers/model/customer_items.h"
#include "features/pos/model/cart_forms.h"
#include "features/pos/model/cart_item_forms.h"
#include "utils/date_extensions.h"
#include "utils/double_extensions.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_client.h"
#include "utils/json_fields.h"
#include "utils/log_categories.h"
#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/session/current_user.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace brelvo {

namespace {

// DynamoDB's typed form of a string: "abc" becomes {"S": "abc"}. Keys and expression values built
// by hand need it, while whole items get theirs from jsonToDdb.
QJsonObject tagged(const QString& text) { return QJsonObject{{"S", text}}; }

QJsonObject keyOf(const QString& pk, const QString& sk) { return {{"pk", tagged(pk)}, {"sk", tagged(sk)}}; }

// paymentRows and cartFromRecord take this prefix off again by its length of six characters, so a
// change here must be made there too.
QString orderSk(const QString& cartId) { return QStringLiteral("ORDER#") + cartId; }

// The reason code of one action of a cancelled transaction.
QString reasonAt(const QStringList& reasons, qsizetype index)
{
    // An index past the list gives an empty string, which isCondition reads as no failed
    // condition.
    return index < reasons.size() ? reasons.at(index) : QString();
}

// Compares the id alone: a payment whose amount differs but whose id is the same counts as held.
bool holdsPayment(const QList<CartPayment>& payments, const QString& id)
{
    return std::any_of(payments.begin(), payments.end(), [&](const CartPayment& own) { return own.id == id; });
}

// Each payment id once: a payment seen twice (an approval read again after a crash) is one
// payment, and the table takes no transaction that writes one row twice.
QList<CartPayment> eachPaymentOnce(QList<CartPayment> payments)
{
    QSet<QString> seen;
    // The first of equal ids stays and the order of the rest is kept: ids a, b, a give a, b.
    payments.removeIf([&seen](const CartPayment& payment) {
        if (seen.contains(payment.id))
            return true;
        seen.insert(payment.id);
        return false;
    });
    return payments;
}

// How the device's copy goes over the stored order: the fields it changed, and the payments it
// took off.
struct MergeRule {
    // Holds the group names of OrderEdit (status, kitchen, layby), not the names of stored
    // attributes.
    QStringList changed;
    // Stored payments with these ids are not merged back in, which is the one way a payment leaves
    // a stored order.
    QSet<QString> removed;
    // Unset means that nothing is known of the lines: each local line then counts as put by the
    // copy, and no stored line as taken off.
    std::optional<OrderEdit::LineChanges> lines;
};

// A queued copy says what it changed; a direct write is read against the copy this writer last
// sent (none: the stored order decides every such field).
MergeRule mergeRuleOf(const OrderEdit& edit, const Cart& local, const std::optional<Cart>& prior)
{
    MergeRule rule;
    for (const CartPayment& payment : edit.removedPayments)
        rule.removed.insert(payment.id);
    rule.lines = edit.lines;
    // A given list is final even when empty: it then says that none of the three groups changed,
    // and the prior copy is not looked at.
    if (edit.changed) {
        rule.changed = *edit.changed;
        return rule;
    }
    if (!prior)
        return rule;
    // The difference is taken against the device's own last copy, not the stored order, so what
    // another till added does not show up as a local change.
    rule.changed = OrderEdit::changedBetween(*prior, local);
    if (!rule.lines)
        rule.lines = OrderEdit::linesBetween(prior->items, local.items);
    // With p1 and p2 in the prior copy and p1 alone in the local one, p2 was taken off here. A
    // stored payment missing from both came from elsewhere and stays.
    for (const CartPayment& payment : prior->payments)
        if (!holdsPayment(local.payments, payment.id))
            rule.removed.insert(payment.id);
    return rule;
}

// Gives a pointer into `lines`, valid while that list lives and is not changed, or null when no
// line has the id. A line without an id never matches.
const CartItem* lineWithId(const QList<CartItem>& lines, const QString& id)
{
    const auto found = std::find_if(lines.begin(), lines.end(), [&](const CartItem& line) { return line.id == id; });
    return found == lines.end() ? nullptr : &*found;
}

// The stored lines in their order, each as the copy has it when the copy put it, less those the
// copy took off, then the copy's new lines. A line the copy neither put nor holds stored was
// taken off by another till. Lines without an id cannot be told apart: the copy's go as they are.
QList<CartItem> mergedLines(const QList<CartItem>& local, const QList<CartItem>& stored,
                            const std::optional<OrderEdit::LineChanges>& changes)
{
    // Reads line.id without a test, so each use below checks the id first.
    const auto own = [&](const CartItem& line) { return !changes || changes->put.contains(*line.id); };
    QList<CartItem> merged;
    for (const CartItem& line : stored) {
        // Stored lines without an id are dropped here because the copy's own such lines are
        // appended below; keeping both would double them.
        if (!line.id || (changes && changes->removed.contains(*line.id)))
            continue;
        // Stored A and B, a copy with an edited A and a new C, put = A, C and removed = B give the
        // edited A, then C. With put = C and nothing removed, the stored A and B stay as they are
        // and C follows.
        const CartItem* copy = lineWithId(local, *line.id);
        merged.append(copy && own(*copy) ? *copy : line);
    }
    // A local line with an id that is neither put by the copy nor stored is left out here: another
    // till took it off, and appending it would bring it back.
    for (const CartItem& line : local)
        if (!line.id || (own(line) && !lineWithId(stored, *line.id)))
            merged.append(line);
    return merged;
}

// The device's copy over the stored order: a stored payment or line the copy lacks came from
// another till (or a newer copy of this one) and is kept unless the copy takes it off, and what
// only the field updates and other tills write ("stat" with its stamps, "kit", "laybyId") stays as
// stored unless the copy changed it. The totals follow from the merged lines and payments.
Cart mergeStored(const Cart& local, const Cart& stored, const MergeRule& rule)
{
    // Starts from the device's copy, so fields not handled below, such as customer, note and
    // discount, go out as the device has them, whatever is stored.
    Cart merged = local;
    merged.items = mergedLines(local.items, stored.items, rule.lines);
    for (const CartPayment& payment : stored.payments)
        if (!holdsPayment(merged.payments, payment.id) && !rule.removed.contains(payment.id))
            merged.payments.append(payment);
    // The status and its four stamps move as one group; taking them one by one could pair one
    // till's status with another's stamps.
    if (!rule.changed.contains(OrderEdit::statusField)) {
        merged.status = stored.status;
        merged.acceptedAt = stored.acceptedAt;
        merged.acceptedBy = stored.acceptedBy;
        merged.rejectedAt = stored.rejectedAt;
        merged.rejectReason = stored.rejectReason;
    }
    // The kitchen copy is taken whole from one side, with no merging line by line as for the
    // items.
    if (!rule.changed.contains(OrderEdit::kitchenField))
        merged.sent = stored.sent;
    if (!rule.changed.contains(OrderEdit::laybyField))
        merged.laybyId = stored.laybyId;
    // Recomputed because the merge may have added lines or payments the copy's totals do not
    // count. A copy without totals stays without them. The values follow the same order as in
    // cartFromRecord: sale, discount, tax, balance, items.
    if (merged.total)
        merged.total = CartTotals{merged.totalSale(), merged.totalDiscount(), merged.totalTax(), merged.totalBalance(),
                                  merged.totalItemsCost()};
    return merged;
}

// Other cancellation codes, such as that of two transactions meeting on one item, do not count as
// a failed condition.
bool isCondition(const QString& reason) { return reason == QStringLiteral("ConditionalCheckFailed"); }

}  // namespace

// `writer` is asked again for every stamp and ledger row, so a change of user is picked up without
// a new repository. `currentSiteId` may be empty; requireSite then needs a site from its caller.
// The limit of kept orders is raised to at least one, so keep() never drops the order it has just
// put in.
CartsRemoteRepository::CartsRemoteRepository(DynamoService table, std::function<OrderWriter()> writer, Clock& clock,
                                             std::function<std::optional<QString>()> currentSiteId, int keptOrders)
    : m_table(std::move(table)),
      m_writer(std::move(writer)),
      m_clock(clock),
      m_currentSiteId(std::move(currentSiteId)),
      m_keptOrders(std::max(1, keptOrders)),
      m_tasks(logFailureTo(lcPos(), "CartsRemoteRepository"))
{
}

// Must give the same key as paymentRows does, since upsertCart deletes a removed payment's row by
// it. A payment without a register leaves an empty part between the prefix and the "#", whereas
// paymentRows refuses to write such a payment.
QString CartsRemoteRepository::makePaymentSk(const CartPayment& payment)
{
    return QLatin1String(paymentPrefix) + payment.registerId.value_or(QString()) + QLatin1Char('#') + payment.id;
}

// Names the groups mergeStored treats as a unit. A difference in a single stamp, say acceptedBy,
// marks the whole status group as changed.
QStringList OrderEdit::changedBetween(const Cart& before, const Cart& after)
{
    QStringList changed;
    if (before.status != after.status || before.acceptedAt != after.acceptedAt || before.acceptedBy != after.acceptedBy
        || before.rejectedAt != after.rejectedAt || before.rejectReason != after.rejectReason)
        changed.append(statusField);
    if (before.sent != after.sent)
        changed.append(kitchenField);
    if (before.laybyId != after.laybyId)
        changed.append(laybyField);
    return changed;
}

// Before A and B, after an edited A and a new C gives put = A, C and removed = B. A mere change of
// order gives nothing, and lines without an id appear in neither list.
OrderEdit::LineChanges OrderEdit::linesBetween(const QList<CartItem>& before, const QList<CartItem>& after)
{
    LineChanges changes;
    for (const CartItem& line : after)
        if (line.id) {
            const CartItem* was = lineWithId(before, *line.id);
            if (!was || *was != line)
                changes.put.append(*line.id);
        }
    for (const CartItem& line : before)
        if (line.id && !lineWithId(after, *line.id))
            changes.removed.append(*line.id);
    return changes;
}

// Folds stored types into the kinds used in the second index's sort key: both layby types give
// LAYBY and GIFT_VOUCHER gives VOUCHER. An unknown or missing type gives nothing, and paymentRows
// then leaves the row out of that index.
std::optional<QString> CartsRemoteRepository::paymentKind(const std::optional<QString>& storedType)
{
    static const QHash<QString, QString> kinds{{"CASH", "CASH"},       {"CARD", "CARD"},
                                               {"ACCOUNT", "ACCOUNT"}, {"GIFT_VOUCHER", "VOUCHER"},
                                               {"ONLINE", "ONLINE"},   {"LAYBY_DEPOSIT", "LAYBY"},
                                               {"LAYBY_PAYMENT", "LAYBY"}};
    if (!storedType || !kinds.contains(*storedType))
        return std::nullopt;
    return kinds.value(*storedType);
}

// Builds the whole order as plain JSON and converts it once at the end. A put replaces the stored
// item entirely, so a field missing from this map is gone from the table after the next write: a
// new cart field must be added both here and in cartFromRecord.
QJsonObject CartsRemoteRepository::staticToDdb(const Cart& cart, const QString& siteId)
{
    QJsonObject map{{"pk", pk(siteId)}, {"sk", orderSk(cart.id)}, {"date", cart.timestamp}};
    insertSet(map, "cust", cart.customer);
    // Stored as one string, id and name joined by "#", which cartFromRecord hands to
    // Cart::parseAccount.
    if (cart.account)
        map.insert("act", cart.account->id + QLatin1Char('#') + cart.account->name);
    if (cart.table)
        map.insert("table", QJsonObject{{"id", cart.table->id}, {"name", cart.table->name}});
    insertSet(map, "note", cart.note);
    insertSet(map, "disc", cart.discount);
    // Percent is written as no attribute at all, so a row without "discType" stands for a
    // percentage.
    if (cart.discountType != DiscountType::percent)
        map.insert("discType", dbName(cart.discountType));
    insertSet(map, "cashout", cart.cashout);
    insertSet(map, "defTax", cart.defaultTax);
    insertSet(map, "edit", cart.lastEdit);
    insertSet(map, "laybyId", cart.laybyId);
    if (cart.fulfilment)
        map.insert("ful", fulfilmentToCloud(*cart.fulfilment));
    if (cart.status)
        map.insert("stat", dbName(*cart.status));
    if (cart.source)
        map.insert("src", dbName(*cart.source));
    insertSet(map, "stok", cart.statusToken);
    insertSet(map, "ref", cart.sourceRef);
    if (cart.offer)
        map.insert("offer", offerToCloud(*cart.offer));
    // The time and the hash are written as a pair or not at all; one of them alone is dropped.
    if (cart.termsAcceptedAt && cart.termsHash)
        map.insert("terms", QJsonObject{{"at", *cart.termsAcceptedAt}, {"hash", *cart.termsHash}});
    insertSet(map, "rfndAmt", cart.refundedAmount);
    insertSet(map, "rfndAt", cart.refundedAt);
    insertSet(map, "acptAt", cart.acceptedAt);
    insertSet(map, "acptBy", cart.acceptedBy);
    insertSet(map, "rejAt", cart.rejectedAt);
    insertSet(map, "rejRsn", cart.rejectReason);
    QJsonArray items;
    for (const CartItem& line : cart.items)
        items.append(cartItemToForm(line, CartItemForm::row));
    map.insert("items", items);
    // An empty kitchen copy leaves "kit" out, while "items" and "payments" are written even when
    // empty.
    if (!cart.sent.isEmpty()) {
        QJsonArray kitchen;
        for (const CartItem& line : cart.sent)
            kitchen.append(cartItemToForm(line, CartItemForm::kitchen));
        map.insert("kit", kitchen);
    }
    QJsonArray payments;
    for (const CartPayment& payment : cart.payments)
        payments.append(paymentToCloud(payment));
    map.insert("payments", payments);
    if (!cart.loyaltyRewards.isEmpty()) {
        QJsonArray rewards;
        for (const CartLoyaltyReward& reward : cart.loyaltyRewards) {
            QJsonObject entry{{"amount", reward.amount}, {"programId", reward.programId}};
            insertSet(entry, "label", reward.label);
            rewards.append(entry);
        }
        map.insert("loyRwd", rewards);
    }
    // Computed from the cart at the time of the write, whatever cart.total holds. cartFromRecord
    // reads back five of these: sale, disc, tax, bal and items.
    map.insert("total", QJsonObject{{"items", cart.totalItemsCost()},
                                    {"sale", cart.totalSale()},
                                    {"due", cart.totalDue()},
                                    {"disc", cart.totalDiscount()},
                                    {"loyRwd", cart.totalLoyaltyReward()},
                                    {"tax", cart.totalTax()},
                                    {"paid", cart.totalPaid()},
                                    {"bal", cart.totalBalance()},
                                    {"cash", cart.totalPaidCash()},
                                    {"card", cart.totalPaidCard()}});
    return jsonToDdb(map);
}

// Splits the payments out of the finished order item, so the rows and the list inside the order
// come from the same values. Takes the item in DynamoDB form and gives the rows back in that form.
QList<QJsonObject> CartsRemoteRepository::paymentRows(const QJsonObject& orderItem)
{
    const QJsonObject order = ddbToJson(orderItem);
    const QString partition = order.value("pk").toString();
    const QString orderId = order.value("sk").toString().remove(0, 6);
    QList<QJsonObject> rows;
    for (const QJsonValue& value : order.value("payments").toArray()) {
        if (!value.isObject())
            continue;
        QJsonObject row = value.toObject();
        // The register is part of the row's sort key, so without it there is no row to write.
        // upsertCart builds the rows before it sends, so this stops the order as well.
        if (!row.value("regId").isString())
            throw OrderNotWritableException(QStringLiteral("Missing regId"));
        const QString id = row.value("id").toString();
        row.insert("pk", partition);
        row.insert("sk", QLatin1String(paymentPrefix) + row.value("regId").toString() + QLatin1Char('#') + id);
        // An order id the payment already carries is kept; otherwise the order being written is
        // named.
        if (!row.value("ordId").isString())
            row.insert("ordId", orderId);
        // The id and the register are already in the sort key, so they are not stored a second
        // time.
        row.remove("id");
        row.remove("registerId");
        row.remove("regId");
        // The index key takes the first two parts of the id: a CARD payment with the id "A#B" gets
        // "CARD#A#B", and a third part would be left out. An id without "#" gets no index keys,
        // and its row is stored without them.
        const QStringList parts = id.split(QLatin1Char('#'));
        if (const auto kind = paymentKind(JsonFields(row, kTolerantJson).optional<QString>("type"));
            kind && parts.size() >= 2) {
            row.insert("gsi2_pk", partition + QStringLiteral("#TX"));
            row.insert("gsi2_sk", *kind + QLatin1Char('#') + parts.at(0) + QLatin1Char('#') + parts.at(1));
        }
        rows.append(jsonToDdb(row));
    }
    return rows;
}

Cart CartsRemoteRepository::cartFromDdb(const QJsonObject& item)
{
    return cartFromRecord(ddbToJson(item));
}

// The counterpart of staticToDdb for an item already in plain JSON. Reading is tolerant: missing
// optional fields stay unset, and missing texts and numbers that the cart requires become empty or
// zero, so an older or sparse row still gives a cart.
Cart CartsRemoteRepository::cartFromRecord(const QJsonObject& map)
{
    const JsonFields row(map, kTolerantJson);
    Cart cart;
    QString sk = row.valueOr<QString>(QStringLiteral("sk"), {});
    // A key without the prefix is taken whole as the id.
    if (sk.startsWith(QStringLiteral("ORDER#")))
        sk.remove(0, 6);
    cart.id = sk;
    cart.customer = row.optional<QString>(QStringLiteral("cust"));
    cart.account = Cart::parseAccount(row.optional<QString>(QStringLiteral("act")));
    if (const std::optional<QJsonObject> stored = row.optional<QJsonObject>(QStringLiteral("table"))) {
        const JsonFields table(*stored, kTolerantJson);
        RestaurantTable restaurantTable;
        restaurantTable.id = table.valueOr<QString>(QStringLiteral("id"), {});
        restaurantTable.name = table.valueOr<QString>(QStringLiteral("name"), {});
        cart.table = restaurantTable;
    }
    cart.note = row.optional<QString>(QStringLiteral("note"));
    cart.discount = row.optional<double>(QStringLiteral("disc"));
    cart.discountType = DiscountTypes::fromDbName(row.optional<QString>(QStringLiteral("discType")));
    cart.cashout = row.optional<double>(QStringLiteral("cashout"));
    cart.defaultTax = row.optional<double>(QStringLiteral("defTax"));
    cart.timestamp = row.valueOr<QString>(QStringLiteral("date"), {});
    cart.lastEdit = row.optional<QString>(QStringLiteral("edit"));
    cart.laybyId = row.optional<QString>(QStringLiteral("laybyId"));
    if (const std::optional<QJsonObject> fulfilment = row.optional<QJsonObject>(QStringLiteral("ful")))
        cart.fulfilment = fulfilmentFromCloud(*fulfilment);
    cart.status = OrderStatuses::fromDbName(row.optional<QString>(QStringLiteral("stat")));
    cart.source = OrderSources::fromDbName(row.optional<QString>(QStringLiteral("src")));
    cart.statusToken = row.optional<QString>(QStringLiteral("stok"));
    cart.sourceRef = row.optional<QString>(QStringLiteral("ref"));
    cart.offer = offerFromCloud(map.value("offer"));
    // A missing "terms" object reads as an empty one, which leaves both terms fields unset.
    const JsonFields terms(row.valueOr<QJsonObject>(QStringLiteral("terms"), {}), kTolerantJson);
    cart.termsAcceptedAt = terms.optional<QString>(QStringLiteral("at"));
    cart.termsHash = terms.optional<QString>(QStringLiteral("hash"));
    cart.refundedAmount = row.optional<double>(QStringLiteral("rfndAmt"));
    cart.refundedAt = row.optional<QString>(QStringLiteral("rfndAt"));
    cart.acceptedAt = row.optional<QString>(QStringLiteral("acptAt"));
    cart.acceptedBy = row.optional<QString>(QStringLiteral("acptBy"));
    cart.rejectedAt = row.optional<QString>(QStringLiteral("rejAt"));
    cart.rejectReason = row.optional<QString>(QStringLiteral("rejRsn"));
    // An entry that is not an object is passed on as an empty one, not skipped, so the number of
    // lines stays that of the stored list.
    for (const QJsonValue& line : row.valueOr<QJsonArray>(QStringLiteral("items"), {}))
        cart.items.append(cartItemFromForm(line.toObject(), CartItemForm::row));
    for (const QJsonValue& line : row.valueOr<QJsonArray>(QStringLiteral("kit"), {}))
        cart.sent.append(cartItemFromForm(line.toObject(), CartItemForm::kitchen));
    for (const QJsonValue& payment : row.valueOr<QJsonArray>(QStringLiteral("payments"), {}))
        cart.payments.append(paymentFromCloud(payment.toObject()));
    for (const QJsonValue& entry : row.valueOr<QJsonArray>(QStringLiteral("loyRwd"), {})) {
        const JsonFields reward(entry.toObject(), kTolerantJson);
        cart.loyaltyRewards.append(CartLoyaltyReward{reward.valueOr<double>(QStringLiteral("amount"), 0),
                                                     reward.valueOr<QString>(QStringLiteral("programId"), {}),
                                                     reward.optional<QString>(QStringLiteral("label"))});
    }
    // An order stored without totals keeps cart.total unset, which mergeStored tells apart from
    // totals of zero.
    if (const std::optional<QJsonObject> stored = row.optional<QJsonObject>(QStringLiteral("total"))) {
        const JsonFields total(*stored, kTolerantJson);
        cart.total =
            CartTotals{total.valueOr<double>(QStringLiteral("sale"), 0),
                       total.valueOr<double>(QStringLiteral("disc"), 0),
                       total.valueOr<double>(QStringLiteral("tax"), 0), total.valueOr<double>(QStringLiteral("bal"), 0),
                       total.valueOr<double>(QStringLiteral("items"), 0)};
    }
    return cart;
}

CartPayment CartsRemoteRepository::paymentFromRow(const QJsonObject& row)
{
    const QJsonObject map = ddbToJson(row);
    const QStringList parts = JsonFields(map, kTolerantJson).valueOr<QString>("sk", {}).split(QLatin1Char('#'));
    // The register is read third from the end, so a key with fewer parts has no place to read it
    // from.
    if (parts.size() < 3)
        throw AppException(QStringLiteral("Unreadable payment row key"));
    CartPayment payment = paymentFromCloud(map);
    payment.id = parts.last();
    payment.registerId = parts.at(parts.size() - 3);
    return payment;
}

// A given site wins over the current one. A given but empty site throws and does not fall back to
// the current site.
QString CartsRemoteRepository::requireSite(const std::optional<QString>& siteId) const
{
    std::optional<QString> site = siteId;
    if (!site && m_currentSiteId)
        site = m_currentSiteId();
    if (!site || site->isEmpty())
        throw AppException(QStringLiteral("No site selected"));
    return *site;
}

// The time with its zone, "#" and the user's id. upsertCart compares stamps for equality alone, so
// the text needs to differ between writes but is never ordered or parsed here.
QString CartsRemoteRepository::uploadStamp() const
{
    return toIso8601WithTz(m_clock.now()) + QLatin1Char('#') + m_writer().id;
}

void CartsRemoteRepository::remember(const Cart& stored)
{
    // A read never replaces what the device sent last: that is what its next local copy grew from.
    const std::optional<Cart> prior = m_known.contains(stored.id) ? m_known.value(stored.id).prior : stored;
    // For an order not held yet, the copy just read becomes the prior one too. For one already
    // held, just the stored state and its stamp move on.
    keep(stored.id, Known{stored.lastEdit, stored, prior});
}

// With 500 orders read and 200 kept, remembering starts at index 300; with fewer read than kept,
// it starts at 0.
void CartsRemoteRepository::remember(const QList<Cart>& read)
{
    // Only the last the writer keeps would stay: each before them would go again within the read.
    for (qsizetype at = std::max<qsizetype>(0, read.size() - m_keptOrders); at < read.size(); ++at)
        remember(read.at(at));
}

// Stores the entry as the newest and, above the limit, drops the one whose last store lies
// furthest back; looking an order up does not renew it. A dropped order can still be written:
// upsertCart then takes the cart's own lastEdit as the stamp and merges once a conflict has made
// it read the stored order.
void CartsRemoteRepository::keep(const QString& cartId, Known known)
{
    // The counter rises with each store, so the entry just put in has the highest number and is
    // not the one dropped below.
    known.used = ++m_uses;
    m_known.insert(cartId, std::move(known));
    if (m_known.size() <= m_keptOrders)
        return;
    auto oldest = m_known.begin();
    for (auto it = m_known.begin(); it != m_known.end(); ++it)
        if (it->used < oldest->used)
            oldest = it;
    m_known.erase(oldest);
}

QJsonObject CartsRemoteRepository::ledgerRow(const CustomerTransaction& entry, const QString& orderId,
                                             const QString& siteId) const
{
    // An entry whose id lacks a "#" is refused here, before any part of the order is sent.
    if (!entry.id.contains(QLatin1Char('#')))
        throw OrderNotWritableException(QStringLiteral("Account entry id without time part: ") + entry.id);
    const OrderWriter writer = m_writer();
    const QString user = customeritems::ledgerUser(entry, writer.id + QLatin1Char('#') + writer.name);
    // An order id on the entry itself wins over the order being written, and a missing amount
    // counts as 0.
    const customeritems::SaleFields sale{entry.paymentId.value_or(QString()), entry.orderId.value_or(orderId),
                                         entry.amount.value_or(0)};
    return jsonToDdb(customeritems::ledgerItem(entry, siteId, user, sale));
}

// Gives one row per entry in the same order. upsertCart relies on that when it takes an entry and
// its row out by one index.
QList<QJsonObject> CartsRemoteRepository::ledgerRows(const QList<CustomerTransaction>& entries, const QString& orderId,
                                                    const QString& siteId) const
{
    QList<QJsonObject> rows;
    for (const CustomerTransaction& entry : entries)
        rows.append(ledgerRow(entry, orderId, siteId));
    return rows;
}

// For writes that do not say what they changed: `edit.changed` and `edit.lines` stay unset, so
// mergeRuleOf works the changes out against the prior copy.
QCoro::Task<Cart> CartsRemoteRepository::upsertCart(Cart cart, std::optional<CustomerTransaction> entry,
                                                    QList<CartPayment> removedPayments, QString siteId,
                                                    CancellationToken cancel)
{
    OrderEdit edit;
    edit.removedPayments = std::move(removedPayments);
    if (entry)
        edit.entries.append(*entry);
    co_return co_await upsertCart(std::move(cart), std::move(edit), std::move(siteId), std::move(cancel));
}

// Sends the order until it lands or fails for good, and returns it as stored, other tills' changes
// merged in and with its new stamp. Each round merges, stamps and builds the transaction afresh. A
// round is repeated for two reasons: the stored order moved on, or an account entry was already
// booked. Anything else is thrown to the caller.
QCoro::Task<Cart> CartsRemoteRepository::upsertCart(Cart cart, OrderEdit edit, QString siteId, CancellationToken cancel)
{
    // The cancel token is tied to a table of this write's own; other calls on m_table are not
    // affected by it.
    DynamoService table = m_table.cancellable(cancel);
    cart.payments = eachPaymentOnce(std::move(cart.payments));
    const QList<CartPayment>& removedPayments = edit.removedPayments;
    // Built before anything is sent: an entry that cannot be written stops the whole write.
    QList<CustomerTransaction> entries = edit.entries;
    QList<QJsonObject> ledger = ledgerRows(entries, cart.id, siteId);
    for (int attempt = 0;; ++attempt) {
        // Read again in each round, because a conflict in the round before has replaced the entry.
        const Known known = m_known.value(cart.id);
        // The stamp this writer last saw wins over the cart's own, which may come from an earlier
        // state of the order.
        const std::optional<QString> read = known.edit ? known.edit : cart.lastEdit;
        const MergeRule rule = mergeRuleOf(edit, cart, known.prior);
        // With no stored state held, the cart goes as it is; if the table holds another version,
        // the condition fails and the next round has something to merge with.
        Cart sending = known.stored ? mergeStored(cart, *known.stored, rule) : cart;
        sending.lastEdit = uploadStamp();
        const QJsonObject item = staticToDdb(sending, siteId);
        // Taken from the merged item, so payments of other tills are put again under their own
        // keys.
        const QList<QJsonObject> rows = paymentRows(item);

        // A write of this device's copy lands only on the version it last saw, so another
        // till's payment or status change is never overwritten unseen.
        TransactPut order{item, QStringLiteral("attribute_not_exists(#edit)"), QJsonObject{{"#edit", "edit"}}, {}};
        // With no stamp known, the write passes only when the row is absent or has never been
        // stamped. With one, that exact stamp passes as well.
        if (read) {
            order.conditionExpression = QStringLiteral("attribute_not_exists(#edit) OR #edit = :read");
            order.expressionAttributeValues = QJsonObject{{":read", tagged(*read)}};
        }

        // One balance move per customer: a transaction may touch an item only once.
        QStringList customers;
        // Entries of -20 and +5 for one customer become a single move of -15. The list beside the
        // hash keeps a fixed order, which the failure handling below needs to match a cancellation
        // reason to its customer.
        QHash<QString, double> moves;
        for (const CustomerTransaction& entry : entries) {
            if (!moves.contains(entry.customerId))
                customers.append(entry.customerId);
            moves[entry.customerId] += entry.signedAmount();
        }

        // The order goes in first, so cancellation reason 0 is the order's. The offsets taken
        // below count on puts coming before updates in the list of reasons.
        TransactItems first;
        first.puts.append(order);
        // Four payments, one entry, one customer and one removed payment make 1 + 4 + 1 + 1 + 1 =
        // 8 actions. When the count is over the limit, the payment rows and removals follow after
        // the order, while the order, the entries and the balances stay in one transaction so that
        // money is not booked without its sale.
        const bool whole = 1 + rows.size() + ledger.size() + customers.size() + removedPayments.size()
                           <= DynamoService::kMaxTransactItems;
        if (whole)
            for (const QJsonObject& row : rows)
                first.puts.append(TransactPut{row});
        // With two payment rows in the transaction and one entry, entriesAt is 3 and balancesAt is
        // 4. With the rows held back, they are 1 and 2.
        const qsizetype entriesAt = first.puts.size();
        // Put once: a resend after a lost answer, or the second tender of one top-up, must not
        // book the entry again.
        for (const QJsonObject& row : ledger)
            first.puts.append(TransactPut{row, QStringLiteral("attribute_not_exists(sk)")});
        const qsizetype balancesAt = first.puts.size();
        // ADD changes the balance inside the table and takes a missing one as zero, so no read is
        // needed and the moves of two tills both count. The sum is rounded to cents because adding
        // doubles leaves tiny remainders.
        for (const QString& customerId : customers)
            // The customer must be there: a sale for a customer deleted meanwhile is no balance
            // of a nameless one.
            first.updateItems.append(TransactUpdate{keyOf(pk(siteId), QStringLiteral("CUST#") + customerId),
                                                    QStringLiteral("ADD #bal :delta"),
                                                    QJsonObject{{"#bal", "bal"}},
                                                    QJsonObject{{":delta", jsonValueToDdb(toTwoDecimals(moves.value(customerId)))}},
                                                    QStringLiteral("attribute_exists(pk)")});
        if (whole)
            for (const CartPayment& payment : removedPayments)
                first.deleteItems.append(keyOf(pk(siteId), makePaymentSk(payment)));

        // Set in the handler and acted on after it, since C++ allows no co_await inside a catch
        // block.
        bool orderRefused = false;
        QList<qsizetype> booked;
        try {
            co_await table.transactItems(first);
        } catch (const DynamoException& failure) {
            // The table finds the request itself invalid, so the same order would be refused
            // again. The separate exception type lets a caller tell this from a failure that may
            // pass.
            if (failure.type() == QLatin1String("ValidationException"))
                throw OrderRefusedException(QStringLiteral("The table refused this order: ") + failure.message());
            const QStringList reasons = DynamoService::cancellationReasons(failure);
            // Failures without reasons, such as a lost connection, say nothing about which action
            // was at fault and are passed on unchanged.
            if (!failure.isTransactionCanceled() || reasons.isEmpty())
                throw;
            orderRefused = isCondition(reasonAt(reasons, 0));
            // Checked ahead of a conflict on the order: with the customer gone, no merge could
            // make the write succeed.
            for (qsizetype at = 0; at < customers.size(); ++at)
                if (isCondition(reasonAt(reasons, balancesAt + at)))
                    throw OrderNotWritableException(QStringLiteral("The customer account ") + customers.at(at)
                                                    + QStringLiteral(" of this sale is no longer there"));
            // Indexes are collected in rising order, which the removal from the back below needs.
            for (qsizetype at = 0; at < ledger.size(); ++at)
                if (isCondition(reasonAt(reasons, entriesAt + at)))
                    booked.append(at);
            // A refused order may try again until kMaxConflicts is reached, and rounds repeated
            // for booked entries count towards that too. Without a refusal, an empty list means
            // the transaction was cancelled for some other reason. Repeats for booked entries
            // alone need no limit, as each takes at least one entry out.
            if (orderRefused ? attempt >= kMaxConflicts : booked.isEmpty())
                throw;
        }
        if (orderRefused) {
            const std::optional<QJsonObject> stored = co_await table.fetchItem(pk(siteId), orderSk(cart.id), true);
            if (stored) {
                const Cart storedCart = cartFromDdb(*stored);
                // The prior copy must not become the order just read. With prior p1, local p1 and
                // p2, and stored p1 and p3, the merge gives all three; measured against the stored
                // order, p3 would look as if this device had taken it off.
                keep(cart.id, Known{storedCart.lastEdit, storedCart, known.prior});
            } else {
                // The order is no longer in the table: nothing is left to merge, and the next
                // round's condition passes on the absent row, so the device's copy creates it
                // again.
                keep(cart.id, Known{std::nullopt, std::nullopt, known.prior});
            }
            continue;
        }
        if (!booked.isEmpty()) {
            // Booked by an earlier send whose answer was lost, or by an earlier tender of the
            // same top-up: the order goes again without them.
            for (auto at = booked.crbegin(); at != booked.crend(); ++at) {
                // Removed from the back, so that with indexes 0 and 2 the first removal does not
                // shift the second. Entry and row go together, and the next round sums the
                // balances from the entries left, so an amount booked earlier is not added twice.
                entries.removeAt(*at);
                ledger.removeAt(*at);
            }
            continue;
        }
        // Stored before the remaining rows go out, because the order has landed: if a later chunk
        // fails, the next write must still expect this stamp. The prior copy is the device's cart
        // and not the merged one, as the device's next changes grow from what it had itself.
        keep(cart.id, Known{sending.lastEdit, sending, cart});
        if (!whole) {
            // Rows put or removed again on a resend are the same rows: no condition needed.
            for (qsizetype at = 0; at < rows.size(); at += DynamoService::kMaxTransactItems) {
                TransactItems chunk;
                for (const QJsonObject& row : rows.mid(at, DynamoService::kMaxTransactItems))
                    chunk.puts.append(TransactPut{row});
                co_await table.transactItems(chunk);
            }
            for (qsizetype at = 0; at < removedPayments.size(); at += DynamoService::kMaxTransactItems) {
                TransactItems chunk;
                for (const CartPayment& payment : removedPayments.mid(at, DynamoService::kMaxTransactItems))
                    chunk.deleteItems.append(keyOf(pk(siteId), makePaymentSk(payment)));
                co_await table.transactItems(chunk);
            }
        }
        co_return sending;
    }
}

QCoro::Task<std::optional<Cart>> CartsRemoteRepository::fetchCart(QString cartId, std::optional<QString> siteId)
{
    const QString site = requireSite(siteId);
    // The table and the liveness are this frame's: a site change may drop the repository while
    // the read runs.
    DynamoService table = m_table;
    const CancellationToken alive = m_tasks.token();
    const std::optional<QJsonObject> item = co_await table.fetchItem(pk(site), orderSk(cartId), true);
    // A missing order gives nothing, and what m_known holds for it is left as it was.
    if (!item)
        co_return std::nullopt;
    Cart cart = cartFromDdb(*item);
    // After the read the repository may be gone, so m_known is touched only while the token still
    // holds.
    if (alive)
        remember(cart);
    co_return cart;
}

// Reads the orders of a time range, the later keys first, in parts read side by side and joined in
// part order. It takes the table by value and stores nothing in m_known; its callers remember the
// result once they know the repository is still there.
QCoro::Task<QList<Cart>> CartsRemoteRepository::queryCarts(DynamoService table, QPair<QDateTime, QDateTime> range,
                                                           QString siteId)
{
    const auto [low, high] = DynamoService::getRangeAsIdStrings(range.first, range.second);
    FetchListOptions options;
    options.between = qMakePair(orderSk(low), orderSk(high));
    options.desc = true;
    options.records = true;
    // A busy day's read goes on an hour of orders at a time, side by side; a longer range in at
    // most a day's worth of reads.
    constexpr qint64 kMostReads = 24;
    // Hours are rounded up, then spread over at most 24 parts. A day of 24 hours gives a step of 1
    // hour and 23 cuts; 7 days, 168 hours, give (168 + 23) / 24 = 7 hours and again 24 parts; 25
    // hours give 2 hours and 13 parts.
    const qint64 hours = (range.first.secsTo(range.second) + 3599) / 3600;
    const qint64 step = std::max<qint64>(1, (hours + kMostReads - 1) / kMostReads) * 3600;
    // The loop stops before the end of the range, so no empty part is asked for there. A range of
    // up to one hour gets no cut and is a single read.
    for (QDateTime cut = range.first.addSecs(step); cut < range.second; cut = cut.addSecs(step))
        options.cuts.append(orderSk(DynamoService::getDateAsIdString(cut, 10)));
    // The query is cut to whole hours; a zone whose offset is not whole hours would otherwise
    // count the neighbouring days' orders in this day.
    auto [first, last] = DynamoService::getRangeAsIdStrings(range.first, range.second, 14);
    last.chop(1);
    // Each part of the day is made orders as it comes in, while the rest is read.
    QList<QList<Cart>> parts;
    // Holds `parts` by reference, which is sound because this frame waits for the whole read below
    // before it uses or leaves the list.
    options.onPart = [&parts, first = first, last = last](int part, QList<QJsonObject> items) {
        // Parts may arrive in any order, so the list grows to the part's index and the ones still
        // on their way stay empty until then.
        if (parts.size() <= part)
            parts.resize(part + 1);
        for (const QJsonObject& item : items) {
            Cart cart = cartFromRecord(item);
            // The first 14 characters of the id are compared as text, which orders digits of equal
            // length the same way as numbers.
            const QString digits = cart.id.left(14);
            if (digits >= first && digits <= last)
                parts[part].append(std::move(cart));
        }
    };
    co_await table.fetchList(pk(siteId), QStringLiteral("ORDER#"), options);
    QList<Cart> carts;
    for (QList<Cart>& part : parts)
        carts.append(std::move(part));
    co_return carts;
}

QCoro::Task<QList<Cart>> CartsRemoteRepository::fetchCarts(QPair<QDateTime, QDateTime> range, QString siteId)
{
    // Taken before the read: once the read is over, the token is what tells whether members may
    // still be used.
    const CancellationToken alive = m_tasks.token();
    const QList<Cart> carts = co_await queryCarts(m_table, range, siteId);
    if (alive)
        remember(carts);
    co_return carts;
}

CartListStream CartsRemoteRepository::watchCarts(QPair<QDateTime, QDateTime> range, std::function<bool()> isActive,
                                                 QString siteId)
{
    // Nothing is read until the returned function is called with a listener, and each call starts
    // a poll of its own. The token is copied in beside `this` and tested first, so a stream kept
    // longer than the repository ends at once.
    return [this, alive = m_tasks.token(), range, isActive = std::move(isActive),
            siteId](CartListListener listener) -> std::shared_ptr<void> {
        if (!alive) {
            if (listener.onDone)
                listener.onDone();
            return nullptr;
        }
        // The subscription's own lifetime: the poll stops once its holder lets go.
        auto listening = std::make_shared<CancellationSource>();
        m_tasks.start(pollCarts(range, isActive, siteId, std::move(listener), listening->token()));
        // The pointer inside is null and the deleter does the work: it runs when the last copy of
        // the handle goes and cancels the poll. The handle therefore tests as false even while it
        // is listening.
        return std::shared_ptr<void>(nullptr, [listening](void*) { listening->cancel(); });
    };
}

// Reads the range over and over with a pause between reads, and hands each result to the listener.
// A failed read is reported and does not end the poll. It ends when the repository goes, the
// handle is let go or `isActive` says no.
QCoro::Task<void> CartsRemoteRepository::pollCarts(QPair<QDateTime, QDateTime> range, std::function<bool()> isActive,
                                                   QString siteId, CartListListener listener,
                                                   CancellationToken listening)
{
    const CancellationToken alive = m_tasks.token();
    DynamoService table = m_table;
    Clock& clock = m_clock;
    // The order matters: `isActive` is not asked once the repository or the subscription has
    // ended.
    const auto goesOn = [&] { return alive && listening && isActive(); };
    while (goesOn()) {
        std::optional<QList<Cart>> carts;
        std::exception_ptr failure;
        if (listener.onRead)
            listener.onRead();
        try {
            // The table is copied: the repository may go while the read runs.
            carts = co_await queryCarts(table, range, siteId);
        } catch (...) {
            failure = std::current_exception();
        }
        // Tested after the read, before members and the listener are used, since any of the three
        // conditions may have changed meanwhile. It is tested again after the callbacks, as a
        // listener may let go of its handle from within one.
        if (!goesOn())
            break;
        if (carts) {
            remember(*carts);
            listener.onData(*carts);
        } else if (listener.onError)
            listener.onError(failure);
        if (!goesOn())
            break;
        // The pause is given the repository's token alone; letting go of the handle is noticed by
        // the loop's test after the pause.
        co_await clock.sleep(pollGap, alive);
    }
    // A holder that let go hears nothing more, while one still listening learns that the poll
    // ended by itself.
    if (listening && listener.onDone)
        listener.onDone();
}

// Reads one register's payment rows, the later keys first, straight from the table and without
// m_known. A row with an unreadable key throws in paymentFromRow and fails the whole read.
QCoro::Task<QList<CartPayment>> CartsRemoteRepository::fetchPayments(QString registerId,
                                                                     QPair<QDateTime, QDateTime> range)
{
    const QString site = requireSite(std::nullopt);
    const auto [low, high] = DynamoService::getRangeAsIdStrings(range.first, range.second, 14);
    FetchListOptions options;
    options.between = qMakePair(DynamoService::makeMultipart({QLatin1String(paymentPrefix), registerId, low}),
                                DynamoService::makeMultipart({QLatin1String(paymentPrefix), registerId, high}));
    options.desc = true;
    DynamoService table = m_table;
    const QList<QJsonObject> rows = co_await table.fetchList(pk(site), QLatin1String(paymentPrefix), options);
    QList<CartPayment> payments;
    for (const QJsonObject& row : rows)
        payments.append(paymentFromRow(row));
    co_return payments;
}

// `expression` must itself set "#edit = :edit": this adds the name and the value, and DynamoDB
// refuses a request that defines either without using it. m_known is not updated, so this till's
// next full write of the order is refused once, reads the new state and merges with it.
QCoro::Task<void> CartsRemoteRepository::updateOrder(QString cartId, QString expression, QJsonObject names,
                                                     QJsonObject values, std::optional<QString> siteId,
                                                     QString condition)
{
    const QString site = requireSite(siteId);
    // Every field update stamps the order, so a full write from another till sees it, and
    // never creates an order that is not there.
    names.insert("#edit", "edit");
    values.insert(":edit", tagged(uploadStamp()));
    TransactItems items;
    items.updateItems.append(TransactUpdate{keyOf(pk(site), orderSk(cartId)), expression, names, values, condition});
    DynamoService table = m_table;
    co_await table.transactItems(items);
}

// Sets the status and the given stamps in one update. With `onlyWhileSubmitted`, it lands just on
// an order still submitted and otherwise throws OrderAlreadyDecidedException, unless the stored
// decision is this very one.
QCoro::Task<void> CartsRemoteRepository::updateOrderStatus(QString cartId, OrderStatus status, OrderStatusStamps stamps,
                                                           bool onlyWhileSubmitted)
{
    QStringList assignments{QStringLiteral("#stat = :stat")};
    QJsonObject names{{"#stat", "stat"}};
    QJsonObject values{{":stat", tagged(dbName(status))}};
    using Stamp = std::pair<const char*, std::optional<QString>>;
    const QList<Stamp> given{{"acptAt", stamps.acceptedAt}, {"acptBy", stamps.acceptedBy},
                             {"rejAt", stamps.rejectedAt}, {"rejRsn", stamps.rejectReason}};
    // Absent stamps are left out, so their stored values stay. With acceptedAt alone, the
    // expression becomes "SET #stat = :stat, #acptAt = :acptAt, #edit = :edit".
    for (const auto& [name, value] : given) {
        if (!value)
            continue;
        const QString attribute = QLatin1String(name);
        assignments.append(QLatin1Char('#') + attribute + QStringLiteral(" = :") + attribute);
        names.insert(QLatin1Char('#') + attribute, attribute);
        values.insert(QLatin1Char(':') + attribute, tagged(*value));
    }
    assignments.append(QStringLiteral("#edit = :edit"));
    const QString expression = QStringLiteral("SET ") + assignments.join(QStringLiteral(", "));
    // Without the guard, the status stored now does not matter and the last caller wins.
    if (!onlyWhileSubmitted) {
        co_await updateOrder(cartId, expression, names, values);
        co_return;
    }
    // Two tills deciding one order: only the first decision lands, so the second prints no
    // docket and posts no stock.
    values.insert(":submitted", tagged(dbName(OrderStatus::submitted)));
    // Carries the outcome out of the handler, as the read that follows must be awaited outside it.
    bool decided = false;
    try {
        co_await updateOrder(cartId, expression, names, values, std::nullopt, QStringLiteral("#stat = :submitted"));
    } catch (const DynamoException& failure) {
        // The transaction holds this one update, so a failed condition can only be the status
        // check. An order that is missing fails it as well.
        if (!failure.isTransactionCanceled()
            || !DynamoService::cancellationReasons(failure).contains(QStringLiteral("ConditionalCheckFailed")))
            throw;
        decided = true;
    }
    if (!decided)
        co_return;
    // The same decision sent again after its answer was lost finds it landed: it is this one.
    DynamoService table = m_table;
    const std::optional<QJsonObject> stored = co_await table.fetchItem(pk(requireSite(std::nullopt)), orderSk(cartId), true);
    if (stored) {
        const Cart order = cartFromDdb(*stored);
        // Stamps the caller did not give are blanked before the comparison. A call with acceptedAt
        // alone thus matches a stored order that also has acceptedBy, provided the given time is
        // the same.
        const OrderStatusStamps landed{.acceptedAt = stamps.acceptedAt ? order.acceptedAt : std::nullopt,
                                       .acceptedBy = stamps.acceptedBy ? order.acceptedBy : std::nullopt,
                                       .rejectReason = stamps.rejectReason ? order.rejectReason : std::nullopt,
                                       .rejectedAt = stamps.rejectedAt ? order.rejectedAt : std::nullopt};
        if (order.status == status && landed == stamps)
            co_return;
    }
    // Reached when the stored decision differs, and also when the order is no longer there.
    throw OrderAlreadyDecidedException();
}

// Replaces the whole kitchen copy. An empty list is stored as an empty "kit", unlike in
// staticToDdb, which leaves the attribute out.
QCoro::Task<void> CartsRemoteRepository::updateKitchenCopy(QString cartId, QList<CartItem> lines)
{
    QJsonArray kitchen;
    for (const CartItem& line : lines)
        kitchen.append(cartItemToForm(line, CartItemForm::kitchen));
    // Named first: g++ 12 cannot build a literal's braced list inside a co_await.
    const QJsonObject names{{QStringLiteral("#kit"), QStringLiteral("kit")}};
    const QJsonObject values{{QStringLiteral(":kit"), jsonValueToDdb(kitchen)}};
    co_await updateOrder(cartId, QStringLiteral("SET #kit = :kit, #edit = :edit"), names, values);
}

QCoro::Task<void> CartsRemoteRepository::unlinkLayby(QString cartId)
{
    TransactItems items;
    items.updateItems.append(unlinkLaybyUpdate(cartId));
    DynamoService table = m_table;
    co_await table.transactItems(items);
}

// Builds the update and sends nothing, so it can go alone, as in unlinkLayby, or inside a
// transaction with other writes. Removing a link that is not set is no error, but a missing order
// fails the condition, where a plain update would create a bare row.
TransactUpdate CartsRemoteRepository::unlinkLaybyUpdate(const QString& cartId) const
{
    const QString site = requireSite(std::nullopt);
    return TransactUpdate{keyOf(pk(site), orderSk(cartId)), QStringLiteral("REMOVE laybyId SET #edit = :edit"),
                          QJsonObject{{"#edit", "edit"}}, QJsonObject{{":edit", tagged(uploadStamp())}},
                          QStringLiteral("attribute_exists(pk)")};
}

// Deletes the order's row whatever its stamp is; payment rows, account entries and balances are
// not touched. The held state is dropped after the delete has gone through, so a failed one leaves
// the stamp in place for the next write.
QCoro::Task<void> CartsRemoteRepository::deleteCart(QString cartId, QString siteId, CancellationToken cancel)
{
    DynamoService table = m_table.cancellable(cancel);
    co_await table.deleteItem(pk(siteId), orderSk(cartId));
    m_known.remove(cartId);
}

std::shared_ptr<CartsRemoteRepository> makeCartsRemoteRepository(ProviderContainer& container,
                                                                 std::function<std::optional<QString>()> currentSiteId)
{
    // Looks the user up at each call. The stored user id stands in, with an empty name, until the
    // signed-in user is loaded. The container is held by reference and must outlive the
    // repository.
    const auto writer = [&container] {
        OrderWriter user;
        user.id = container.read(currentUserIdProvider).value_or(QString());
        if (const std::optional<AppUser>* signedIn = container.read(currentUserProvider).latestValue(); signedIn && *signedIn) {
            user.id = (*signedIn)->id;
            user.name = (*signedIn)->name;
        }
        return user;
    };
    return std::make_shared<CartsRemoteRepository>(container.read(dynamoServiceProvider), writer,
                                                   container.read(clockProvider), std::move(currentSiteId));
}

const Provider<CartsRemoteRepository> cartsRemoteRepositoryProvider{[](Ref& ref) {
    // A change of site builds a new repository with an empty m_known. That matters because entries
    // are held by order id alone, without the site they were read from.
    ref.watch(currentSiteIdProvider);
    ProviderContainer& container = ref.container();
    return makeCartsRemoteRepository(container, [&container] { return container.read(currentSiteIdProvider); });
}};

}  // namespace brelvo
