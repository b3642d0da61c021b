/*
 * Turns customers and their account ledger entries into cloud table items and back. A customer
 * goes through one field table in both directions, and the site's key is added afterwards because
 * a customer does not know its site. A ledger item is put together by hand: its sort key joins the
 * customer id and the two-part entry id, and `transactionFromItem` splits it again, so both must
 * change together.
 */
#include "features/customers/model/customer_items.h"

#include "exceptions/format_exception.h"
#include "utils/date_extensions.h"
#include "utils/field_table.h"
#include "utils/json_fields.h"

#include <QStringList>

namespace brelvo::customeritems {

namespace {

// The item's own fields; "pk" is the site's. Blank texts are left out, "isAct" is written only
// when true, the limit only held.
const fields::Table<Customer, 10> kCustomerItemFields{
    fields::Field<Customer>{"sk",
                            [](const Customer& customer, QJsonObject& item, const QString& key) {
                                item.insert(key, customerPrefix + customer.id);
                            },
                            [](Customer& customer, const JsonFields& fields, const QJsonObject&, const QString& key) {
                                // Takes what stands between the first and second "#", so the
                                // prefix must hold exactly one "#", at its end, and an id none. An
                                // item without "sk" gives an empty id instead of failing.
                                customer.id = fields.valueOr<QString>(key, QString()).section(QLatin1Char('#'), 1, 1);
                            }},
    fields::plain<&Customer::name>("name"),
    fields::plain<&Customer::timestamp>("date"),
    fields::notBlank<&Customer::notes>("notes"),
    fields::notBlank<&Customer::search>("search"),
    fields::notBlank<&Customer::email>("email"),
    fields::notBlank<&Customer::phone>("phone"),
    fields::Field<Customer>{"isAct",
                            [](const Customer& customer, QJsonObject& item, const QString& key) {
                                if (customer.accountEnabled)
                                    item.insert(key, true);
                            },
                            [](Customer& customer, const JsonFields& fields, const QJsonObject&, const QString& key) {
                                customer.accountEnabled = fields.valueOr<bool>(key, false);
                            }},
    fields::maybe<&Customer::balance>("bal"),
    fields::Field<Customer>{"limit",
                            [](const Customer& customer, QJsonObject& item, const QString& key) {
                                // Converted on writing too, since the field is public and may have
                                // been set directly: 200 is stored as -200.
                                insertSet(item, key, Customer::heldLimit(customer.limit));
                            },
                            [](Customer& customer, const JsonFields& fields, const QJsonObject&, const QString& key) {
                                customer.limit = Customer::heldLimit(fields.optional<double>(key));
                            }},
};

}  // namespace

QString sitePk(const QString& siteId)
{
    return QStringLiteral("SITE#") + siteId;
}

QJsonObject customerItem(const Customer& customer, const QString& siteId)
{
    // The search text is written as it stands, so `refreshSarch` has to run on the customer first.
    QJsonObject item = fields::write(customer, kCustomerItemFields);
    item.insert(QStringLiteral("pk"), sitePk(siteId));
    return item;
}

Customer customerFromItem(const QJsonObject& item, const Clock& clock)
{
    Customer customer = fields::read(item, kCustomerItemFields, kTolerantJson);
    // The stamp is not stored back, so an item without "date" gets a new one at each read.
    if (!JsonFields(item, kTolerantJson).optional<QString>(QStringLiteral("date")))
        customer.timestamp = toIso8601WithTz(clock.now());
    return customer;
}

QString ledgerUser(const CustomerTransaction& entry, const QString& signedIn)
{
    // A user id that is set but empty still wins; only an unset one falls back to the signed-in
    // user.
    return entry.userId ? *entry.userId : signedIn;
}

QJsonObject ledgerItem(const CustomerTransaction& entry, const QString& siteId, const QString& user,
                       const std::optional<SaleFields>& sale)
{
    const QStringList parts = entry.id.split(QLatin1Char('#'));
    // Guards the `parts.at(1)` below: "t1#r1" passes, "t1" throws before anything is built.
    if (parts.size() < 2)
        throw FormatException(QStringLiteral("Account entry id without time part: ") + entry.id);
    // For customer "c1" and entry "t1#r1" the sort key ends in "c1#t1#r1" and "gsi2_sk" is
    // "ACCOUNT#t1#r1". The second pair leaves the customer out, so the entries of all the site's
    // customers share one partition, ordered by the entry id.
    QJsonObject item{{"pk", sitePk(siteId)},
                     {"sk", ledgerPrefix + entry.customerId + QLatin1Char('#') + entry.id},
                     {"date", entry.timestamp},
                     {"bal", entry.balance},
                     {"note", entry.note},
                     {"user", user.isNull() ? QStringLiteral("") : user},
                     {"gsi2_pk", sitePk(siteId) + QStringLiteral("#TX")},
                     {"gsi2_sk", QStringLiteral("ACCOUNT#") + parts.at(0) + QLatin1Char('#') + parts.at(1)}};
    if (entry.type)
        item.insert("type", dbName(*entry.type));
    // Payment, order and amount come from `sale`, not from the entry's own fields; without it they
    // read back as empty texts and 0.
    if (sale) {
        item.insert("payId", sale->paymentId);
        item.insert("ordId", sale->orderId);
        item.insert("amt", sale->amount);
    }
    return item;
}

CustomerTransaction transactionFromItem(const QJsonObject& item)
{
    const JsonFields fields(item, kTolerantJson);
    const QString sk = fields.valueOr<QString>(QStringLiteral("sk"), QString());
    const QStringList parts = sk.split(QLatin1Char('#'));
    // A missing "sk" ends here as well, because splitting an empty text gives a single part.
    if (parts.size() < 4)
        throw FormatException(QStringLiteral("A ledger entry's key has fewer than four parts: ") + sk);
    CustomerTransaction entry;
    entry.customerId = parts.at(1);
    // Rebuilds the two-part id that `ledgerItem` expects, so an entry read here can be written
    // under the same key.
    entry.id = parts.at(2) + QLatin1Char('#') + parts.at(3);
    entry.type = TransactionTypes::fromDbName(fields.optional<QString>(QStringLiteral("type")));
    entry.orderId = fields.valueOr<QString>(QStringLiteral("ordId"), QString());
    entry.paymentId = fields.valueOr<QString>(QStringLiteral("payId"), QString());
    entry.note = fields.valueOr<QString>(QStringLiteral("note"), QString());
    entry.amount = fields.valueOr<double>(QStringLiteral("amt"), 0);
    entry.balance = fields.valueOr<double>(QStringLiteral("bal"), 0);
    entry.timestamp = fields.valueOr<QString>(QStringLiteral("date"), QString());
    return entry;
}

}  // namespace brelvo::customeritems
