/*
 * Turns a pay rate into JSON and back, reading leniently, so that a field of the wrong kind falls
 * back to its default instead of failing the whole record.
 */
#include "features/settings/model/staff_pay.h"

#include <QJsonDocument>

namespace brelvo {

QString dbName(PayUnit)
{
    return QStringLiteral("hour");
}

PayUnit payUnitFromDbName(const std::optional<QString>&)
{
    return PayUnit::hour;
}

StaffPay StaffPay::fromMap(const QString& staffId, const QJsonObject& map)
{
    StaffPay pay{staffId};
    const QJsonValue rate = map.value(QStringLiteral("rate"));
    if (rate.isDouble()) {
        pay.rate = rate.toDouble();
    } else if (rate.isString()) {
        bool ok = false;
        const double parsed = rate.toString().trimmed().toDouble(&ok);
        pay.rate = ok ? parsed : 0;
    }
    const QJsonValue unit = map.value(QStringLiteral("unit"));
    pay.unit = payUnitFromDbName(unit.isString() ? std::optional(unit.toString()) : std::nullopt);
    const QJsonValue from = map.value(QStringLiteral("from"));
    if (from.isString())
        pay.from = from.toString();
    return pay;
}

QJsonObject StaffPay::toMap() const
{
    QJsonObject map{{"rate", rate}, {"unit", dbName(unit)}};
    if (from)
        map.insert(QStringLiteral("from"), *from);
    return map;
}

QString StaffPay::toJson() const
{
    return QString::fromUtf8(QJsonDocument(toMap()).toJson(QJsonDocument::Compact));
}

QString StaffPay::toString() const
{
    // QString::number keeps six significant digits by default, so this text can show less of the
    // rate than `toMap` writes.
    return QStringLiteral("StaffPay(") + staffId + QStringLiteral(": ") + QString::number(rate) + QLatin1Char(' ') +
           dbName(unit) + QLatin1Char(')');
}

}  // namespace brelvo
