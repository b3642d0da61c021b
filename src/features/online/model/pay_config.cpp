/*
 * Builds the shop's card payment settings from a flattened map and answers questions about them.
 * Text settings are strict, and one of the wrong type throws; lists, the fee switch and the fee
 * percentage are lenient and fall back to empty, off or 0. Unknown mode and status words become
 * test and revoked, so a misspelt value never turns live payments on.
 */
#include "features/online/model/pay_config.h"

#include "exceptions/format_exception.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace brelvo {

namespace {

std::optional<QString> payText(const QJsonObject& map, const QString& key)
{
    const QJsonValue value = map.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw FormatException(QStringLiteral("\"%1\" must be a text when present").arg(key));
    return value.toString();
}

// Keeps the first of any duplicates and skips members that are not text; a value that is no list
// gives an empty one.
QStringList payTexts(const QJsonValue& value)
{
    QStringList texts;
    if (!value.isArray())
        return texts;
    for (const QJsonValue& member : value.toArray())
        if (member.isString() && !texts.contains(member.toString()))
            texts.append(member.toString());
    return texts;
}

}  // namespace

PayMode parsePayMode(const QString& text) { return text == QLatin1String("live") ? PayMode::live : PayMode::test; }

PayConnectionStatus parsePayConnectionStatus(const QString& text)
{
    return text == QLatin1String("active") ? PayConnectionStatus::active : PayConnectionStatus::revoked;
}

QString toString(PayMode mode) { return mode == PayMode::live ? QStringLiteral("PayMode.live") : QStringLiteral("PayMode.test"); }

QString toString(PayConnectionStatus status)
{
    return status == PayConnectionStatus::active ? QStringLiteral("PayConnectionStatus.active")
                                                 : QStringLiteral("PayConnectionStatus.revoked");
}

QString toString(TablePay choice)
{
    switch (choice) {
    case TablePay::counter:
        return QStringLiteral("TablePay.counter");
    case TablePay::whenOrdering:
        return QStringLiteral("TablePay.whenOrdering");
    case TablePay::either:
        return QStringLiteral("TablePay.either");
    }
    return {};
}

TablePay PayConfig::tablePay() const
{
    // The counter list is asked first, so it wins when "dineIn" stands in both lists.
    if (counterOnlyFor.contains(QStringLiteral("dineIn")))
        return TablePay::counter;
    if (prepayFor.contains(QStringLiteral("dineIn")))
        return TablePay::whenOrdering;
    return TablePay::either;
}

QString PayConfig::toString() const
{
    // The `brelvo::` prefix is needed: inside the class, the member `toString()` hides the free
    // functions of that name.
    return QStringLiteral("PayConfig(") + provider + QStringLiteral(", ") + acct + QStringLiteral(", ")
           + brelvo::toString(status) + QStringLiteral(", ") + brelvo::toString(mode) + QStringLiteral(")");
}

std::optional<QString> PayConfig::dashboardUrlFor(const std::optional<QString>& paymentRef) const
{
    // The anchored pattern must match the whole reference, so "pi_1/x" or a trailing newline gives
    // no link.
    static const QRegularExpression intent(QRegularExpression::anchoredPattern(QStringLiteral("pi_[A-Za-z0-9]+")));
    if (!paymentRef || !intent.match(*paymentRef).hasMatch())
        return std::nullopt;
    // Test payments have their own path: "pi_1" ends in "test/payments/pi_1" in test mode and in
    // "payments/pi_1" in live mode.
    const QString payments = mode == PayMode::live ? QStringLiteral("payments") : QStringLiteral("test/payments");
    return QString::fromLatin1(dashboardBase) + payments + u'/' + *paymentRef;
}

std::optional<PayConfig> PayConfig::fromMap(const QJsonObject& map)
{
    const std::optional<QString> acct = payText(map, QStringLiteral("acct"));
    // Returns before the other settings are read, so without an account a wrongly typed status
    // does not throw. An `acct` that is itself not text already has.
    if (!acct || acct->isEmpty())
        return std::nullopt;
    PayConfig config;
    config.acct = *acct;
    config.status = parsePayConnectionStatus(payText(map, QStringLiteral("status")).value_or(QString()));
    config.mode = parsePayMode(payText(map, QStringLiteral("mode")).value_or(QString()));
    config.provider = payText(map, QStringLiteral("provider")).value_or(QStringLiteral("stripe"));
    config.descr = payText(map, QStringLiteral("descr"));
    // Called only for the type check; the values are discarded, but one that is not text still
    // throws.
    for (const char* key : {"connAt", "connBy", "scope"})
        payText(map, QString::fromLatin1(key));
    config.prepayFor = payTexts(map.value("prepayFor"));
    config.counterOnlyFor = payTexts(map.value("counterOnlyFor"));
    // Only a JSON true turns the fee on; the text "true" or the number 1 leaves it off.
    config.feeOn = map.value("feeOn") == QJsonValue(true);
    const QJsonValue fee = map.value("feePct");
    // The percentage may be stored as a number or as text, so 2.5 and "2.5" give the same fee.
    // Unreadable text gives 0, and other kinds leave the default 0.
    if (fee.isDouble())
        config.feePct = fee.toDouble();
    else if (fee.isString()) {
        bool ok = false;
        const double pct = fee.toString().toDouble(&ok);
        config.feePct = ok ? pct : 0;
    }
    return config;
}

}  // namespace brelvo
