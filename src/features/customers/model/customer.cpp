#include "features/customers/model/customer.h"

#include "exceptions/format_exception.h"
#include "utils/date_extensions.h"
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
    if (limit && *limit > 0)
        return -*limit;
    return limit;
}

double Customer::creditAllowance() const
{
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
    copy.limit = heldLimit(copy.limit);
    return copy;
}

QJsonObject Customer::toMap() const
{
    return {{"id", id},
            {"name", name},
            {"email", jsonOrNull(email)},
            {"phone", jsonOrNull(phone)},
            {"search", jsonOrNull(search)},
            {"timestamp", timestamp},
            {"notes", jsonOrNull(notes)},
            {"balance", jsonOrNull(balance)},
            {"accountEnabled", accountEnabled},
            {"limit", jsonOrNull(limit)}};
}

QByteArray Customer::toJson() const
{
    return QJsonDocument(toMap()).toJson(QJsonDocument::Compact);
}

Customer Customer::fromMap(const QJsonObject& map, const Clock& clock)
{
    const JsonFields fields(map);
    Customer customer;
    customer.id = fields.required<QString>(QStringLiteral("id"));
    customer.name = fields.required<QString>(QStringLiteral("name"));
    customer.email = fields.optional<QString>(QStringLiteral("email"));
    customer.phone = fields.optional<QString>(QStringLiteral("phone"));
    customer.search = fields.optional<QString>(QStringLiteral("search"));
    customer.notes = fields.optional<QString>(QStringLiteral("notes"));
    // Formatted only when missing: a shop's whole copy is read through here.
    std::optional<QString> timestamp = fields.optional<QString>(QStringLiteral("timestamp"));
    customer.timestamp = timestamp ? std::move(*timestamp) : toIso8601WithTz(clock.now());
    customer.accountEnabled = fields.valueOr<bool>(QStringLiteral("accountEnabled"), false);
    customer.balance = fields.optional<double>(QStringLiteral("balance"));
    customer.limit = heldLimit(fields.optional<double>(QStringLiteral("limit")));
    return customer;
}

}  // namespace brelvo
