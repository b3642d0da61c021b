/*
 * Converts the account codes to and from JSON through one table that pairs each key with a member,
 * so fromMap and toMap cover the same fields.
 */
#include "features/accounting/model/account_mapping.h"

#include <QRegularExpression>

namespace brelvo {

// A new code needs a row here and a larger array size. The keys are the names in the stored JSON,
// so changing one makes codes saved under the old key go unread.
const std::array<AccountMapping::Field, 14>& AccountMapping::fields()
{
    static const std::array<Field, 14> all{{
        {"sales", &AccountMapping::sales},
        {"gst", &AccountMapping::gst},
        {"discounts", &AccountMapping::discounts},
        {"loyalty", &AccountMapping::loyalty},
        {"cashClearing", &AccountMapping::cashClearing},
        {"cardClearing", &AccountMapping::cardClearing},
        {"surchargeIncome", &AccountMapping::surchargeIncome},
        {"accountsClearing", &AccountMapping::accountsClearing},
        {"voucherClearing", &AccountMapping::voucherClearing},
        {"rounding", &AccountMapping::rounding},
        {"cashOverShort", &AccountMapping::cashOverShort},
        {"wastageExpense", &AccountMapping::wastageExpense},
        {"wastageOffset", &AccountMapping::wastageOffset},
        {"laybyDeposits", &AccountMapping::laybyDeposits},
    }};
    return all;
}

bool AccountMapping::isValidCode(const QString& code)
{
    // A letter or digit, then up to nine more characters that may include dots and hyphens:
    // "4-1000" passes, "-200" does not.
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9.-]{0,9}$"));
    return rule.match(code).hasMatch();
}

AccountMapping AccountMapping::fromMap(const QJsonObject& map)
{
    AccountMapping mapping;
    for (const Field& field : fields()) {
        const QJsonValue value = map.value(QLatin1String(field.key));
        // A key that is missing, empty or not a string leaves the member's default in place; a
        // number such as 200 without quotes is ignored too.
        if (value.isString() && !value.toString().isEmpty())
            mapping.*field.code = value.toString();
    }
    return mapping;
}

// Writes each field, defaults included, so the result does not depend on which codes were changed.
QJsonObject AccountMapping::toMap() const
{
    QJsonObject map;
    for (const Field& field : fields())
        map.insert(QLatin1String(field.key), this->*field.code);
    return map;
}

}  // namespace brelvo
