#include "features/customers/model/customer_items.h"

#include "exceptions/format_exception.h"
#include "utils/date_extensions.h"
#include "utils/json_fields.h"

#include <QStringList>

namespace brelvo::customeritems {

namespace {

void insertUnlessBlank(QJsonObject& item, const char* key, const std::optional<QString>& text)
{
    if (text && !text->trimmed().isEmpty())
        item.insert(QLatin1String(key), *text);
}

}  // namespace

QString sitePk(const QString& siteId)
{
    return QStringLiteral("SITE#") + siteId;
}

QJsonObject customerItem(const Customer& customer, const QString& siteId)
{
    QJsonObject item{{"pk", sitePk(siteId)},
                     {"sk", customerPrefix + customer.id},
                     {"name", customer.name},
                     {"date", customer.timestamp}};
    insertUnlessBlank(item, "notes", customer.notes);
    insertUnlessBlank(item, "search", customer.search);
    insertUnlessBlank(item, "email", customer.email);
    insertUnlessBlank(item, "phone", customer.phone);
    if (customer.accountEnabled)
        item.insert("isAct", true);
    insertSet(item, "bal", customer.balance);
    insertSet(item, "limit", Customer::heldLimit(customer.limit));
    return item;
}

Customer customerFromItem(const QJsonObject& item, const Clock& clock)
{
    const JsonFields fields(item, kTolerantJson);
    Customer customer;
    customer.id = fields.valueOr<QString>(QStringLiteral("sk"), QString()).section(QLatin1Char('#'), 1, 1);
    customer.name = fields.valueOr<QString>(QStringLiteral("name"), QString());
    customer.email = fields.optional<QString>(QStringLiteral("email"));
    customer.phone = fields.optional<QString>(QStringLiteral("phone"));
    customer.notes = fields.optional<QString>(QStringLiteral("notes"));
    customer.search = fields.optional<QString>(QStringLiteral("search"));
    customer.accountEnabled = fields.valueOr<bool>(QStringLiteral("isAct"), false);
    customer.balance = fields.optional<double>(QStringLiteral("bal"));
    customer.limit = Customer::heldLimit(fields.optional<double>(QStringLiteral("limit")));
    customer.timestamp = fields.optional<QString>(QStringLiteral("date")).value_or(toIso8601WithTz(clock.now()));
    return customer;
}

QString ledgerUser(const CustomerTransaction& entry, const QString& signedIn)
{
    return entry.userId ? *entry.userId : signedIn;
}

QJsonObject ledgerItem(const CustomerTransaction& entry, const QString& siteId, const QString& user,
                       const std::optional<SaleFields>& sale)
{
    const QStringList parts = entry.id.split(QLatin1Char('#'));
    if (parts.size() < 2)
        throw FormatException(QStringLiteral("Account entry id without time part: ") + entry.id);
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
    if (parts.size() < 4)
        throw FormatException(QStringLiteral("A ledger entry's key has fewer than four parts: ") + sk);
    CustomerTransaction entry;
    entry.customerId = parts.at(1);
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
