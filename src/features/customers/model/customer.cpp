/*
 * Builds and edits customers, keeps their credit limit in one sign and turns them into the
 * device's row and back. `toMap` and `fromMap` share one field table, so a key is changed in one
 * place for both directions. The search text is derived only when `refreshSarch` is called, so a
 * copy made by `copyWith` carries the old one until then.
 */
#include "features/customers/model/customer.h"

#include "exceptions/format_exception.h"
#include "utils/date_extensions.h"
#include "utils/field_table.h"
#include "utils/id_gen.h"
#include "utils/json_fields.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace brelvo {

Customer Customer::create(QString name, const Clock& clock, RandomSource& random)
{
    Customer customer;
    customer.id = idGen14(random);
    customer.name = std::move(name);
    customer.timestamp = toIso8601WithTz(clock.now());
    return customer;
}

std::optional<double> Customer::heldLimit(std::optional<double> limit)
{
    // Only a positive limit is turned round: 200 becomes -200, while -200, 0 and unset pass
    // through. Applying it twice changes nothing, so callers need not know whether a value was
    // converted before.
    if (limit && *limit > 0)
        return -*limit;
    return limit;
}

double Customer::creditAllowance() const
{
    // Dropping the sign gives 200 for a held -200 and also for a limit set directly as 200.
    return limit ? std::abs(*limit) : 0.0;
}

QString Customer::searchKeyOf(const QString& name, const std::optional<QString>& email,
                              const std::optional<QString>& phone)
{
    static const QRegularExpression separators(QStringLiteral("[^a-zA-Z0-9]"));
    QStringList pieces;
    for (const QString& text : {name, email.value_or(QString()), phone.value_or(QString())}) {
        for (const QString& piece : text.toLower().split(separators, Qt::SkipEmptyParts)) {
            if (!pieces.contains(piece))
                pieces.append(piece);
        }
    }
    return pieces.join(QString());
}

void Customer::refreshSarch()
{
    search = searchKeyOf(name, email, phone);
}

Customer Customer::copyWith(const Edit& edit) const
{
    Customer copy = *this;
    copy.name = edit.name;
    copy.accountEnabled = edit.accountEnabled;
    // Unset means keep, here and for the fields below; an empty text is a set value and does
    // replace the old one.
    if (edit.email)
        copy.email = edit.email;
    if (edit.phone)
        copy.phone = edit.phone;
    if (edit.notes)
        copy.notes = edit.notes;
    if (edit.balance)
        copy.balance = edit.balance;
    if (edit.limit)
        copy.limit = edit.limit;
    // Done after the copying, so it covers a limit kept from this customer as well as a new one.
    copy.limit = heldLimit(copy.limit);
    return copy;
}

// The device's row: every key, null when unset. The limit is read as held.
const fields::Table<Customer, 10> kCustomerRowFields{
    fields::needed<&Customer::id>("id"),
    fields::needed<&Customer::name>("name"),
    fields::orNull<&Customer::email>("email"),
    fields::orNull<&Customer::phone>("phone"),
    fields::orNull<&Customer::search>("search"),
    fields::plain<&Customer::timestamp>("timestamp"),
    fields::orNull<&Customer::notes>("notes"),
    fields::orNull<&Customer::balance>("balance"),
    fields::plain<&Customer::accountEnabled>("accountEnabled"),
    fields::Field<Customer>{"limit",
                            [](const Customer& customer, QJsonObject& map, const QString& key) {
                                map.insert(key, jsonOrNull(customer.limit));
                            },
                            [](Customer& customer, const JsonFields& fields, const QJsonObject&, const QString& key) {
                                customer.limit = Customer::heldLimit(fields.optional<double>(key));
                            }},
};

QJsonObject Customer::toMap() const
{
    return fields::write(*this, kCustomerRowFields);
}

QByteArray Customer::toJson() const
{
    return QJsonDocument(toMap()).toJson(QJsonDocument::Compact);
}

Customer Customer::fromMap(const QJsonObject& map, const Clock& clock)
{
    Customer customer = fields::read(map, kCustomerRowFields);
    // Formatted only when missing: a shop's whole copy is read through here.
    if (!JsonFields(map).optional<QString>(QStringLiteral("timestamp")))
        customer.timestamp = toIso8601WithTz(clock.now());
    return customer;
}

}  // namespace brelvo
