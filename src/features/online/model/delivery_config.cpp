/*
 * Reads the shop's delivery settings from DynamoDB attribute form, where a value sits under a type
 * key such as "N" or "S", and writes single options back in plain or attribute form. Reading is
 * lenient: the helpers at the top give none for a value of the wrong type, and the two `fromDdb`
 * functions then use a default, leave the field unset or skip the list element. Validation is
 * separate: neither writer calls `problem()`, so its rules hold only if the caller asks it first.
 */
#include "features/online/model/delivery_config.h"

#include "utils/double_extensions.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// DynamoDB sends numbers as text, so a bare JSON number under "N" gives none. A missing attribute
// does too, because `toObject()` on it yields an empty object.
std::optional<double> deliveryNumber(const QJsonValue& attribute)
{
    const QJsonValue text = attribute.toObject().value("N");
    if (!text.isString())
        return std::nullopt;
    bool ok = false;
    const double value = text.toString().toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<int> deliveryInteger(const QJsonValue& attribute)
{
    const std::optional<double> value = deliveryNumber(attribute);
    // The first test drops fractions and NaN; the bound drops infinity and keeps the cast inside
    // the range of int. "3.0" gives 3, "3.5" gives none.
    if (!value || std::trunc(*value) != *value || std::abs(*value) > 1e9)
        return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<QString> deliveryText(const QJsonValue& attribute)
{
    const QJsonValue text = attribute.toObject().value("S");
    return text.isString() ? std::optional(text.toString()) : std::nullopt;
}

QJsonObject realValue(double value) { return QJsonObject{{"N", plainDecimal(value)}}; }
QJsonObject integerValue(int value) { return QJsonObject{{"N", QString::number(value)}}; }

}  // namespace

std::optional<QString> DeliveryOptionConfig::problem() const
{
    static const QRegularExpression idPattern(QString::fromLatin1(kDeliveryOptionIdRe));
    if (!idPattern.match(id).hasMatch())
        return QStringLiteral("Invalid option id");
    // The writers store the trimmed name, so the trimmed name is what gets measured. The size
    // counts UTF-16 units, so an emoji can take two of the 80.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Give this option a name");
    if (trimmed.size() > 80)
        return QStringLiteral("That name is too long");
    // NaN compares false with both bounds, so without the finite test it would pass as a price.
    if (!std::isfinite(price) || price < 0)
        return QStringLiteral("Enter a price of 0 or more");
    if (price > kMaxPrice)
        return QStringLiteral("Enter a price under $%1").arg(kMaxPrice, 0, 'f', 0);
    // An empty list passes; it means the option takes no date, as `isScheduled()` says.
    if (weekdays)
        for (int day : *weekdays)
            if (day < 1 || day > 7)
                return QStringLiteral("Delivery days are out of range");
    return std::nullopt;
}

QJsonObject DeliveryOptionConfig::toMap() const
{
    QJsonObject map{{"id", id}, {"name", name.trimmed()}, {"price", price}};
    if (sort)
        map.insert("sort", *sort);
    // Written only when false, since `fromDdb` reads a missing "won" as shown.
    if (!showOnline)
        map.insert("won", false);
    // An empty weekday list is not written, so it reads back as none: still unscheduled, but
    // unequal to the original under `==`.
    if (isScheduled()) {
        QJsonArray days;
        for (int day : *weekdays)
            days.append(day);
        map.insert("weekdays", days);
    }
    if (freeOver)
        map.insert("freeOver", *freeOver);
    // The cutoff is written as a pair; one half without the other is dropped.
    if (cutoffDaysBefore && cutoffTime)
        map.insert("cutoff", QJsonObject{{"daysBefore", *cutoffDaysBefore}, {"time", *cutoffTime}});
    return map;
}

// Uses the same keys and conditions as `toMap()`. A new field has to go into both writers and into
// `fromDdb`, or it is lost when the option is saved again.
QJsonObject DeliveryOptionConfig::toDdb() const
{
    QJsonObject map{{"id", QJsonObject{{"S", id}}}, {"name", QJsonObject{{"S", name.trimmed()}}}, {"price", realValue(price)}};
    if (sort)
        map.insert("sort", integerValue(*sort));
    if (!showOnline)
        map.insert("won", QJsonObject{{"BOOL", false}});
    if (isScheduled()) {
        QJsonArray days;
        for (int day : *weekdays)
            days.append(integerValue(day));
        map.insert("weekdays", QJsonObject{{"L", days}});
    }
    if (freeOver)
        map.insert("freeOver", realValue(*freeOver));
    if (cutoffDaysBefore && cutoffTime)
        map.insert("cutoff", QJsonObject{{"M", QJsonObject{{"daysBefore", integerValue(*cutoffDaysBefore)},
                                                           {"time", QJsonObject{{"S", *cutoffTime}}}}}});
    return map;
}

DeliveryOptionConfig DeliveryOptionConfig::fromDdb(const QJsonObject& map)
{
    DeliveryOptionConfig option;
    option.id = deliveryText(map.value("id")).value_or(QString());
    option.name = deliveryText(map.value("name")).value_or(QString());
    option.price = deliveryNumber(map.value("price")).value_or(0);
    option.sort = deliveryInteger(map.value("sort"));
    // Only a stored false hides the option. A missing attribute yields an undefined value, which
    // differs from false, so the option stays shown.
    option.showOnline = map.value("won").toObject().value("BOOL") != QJsonValue(false);
    const QJsonValue days = map.value("weekdays").toObject().value("L");
    if (days.isArray()) {
        QList<int> weekdays;
        for (const QJsonValue& day : days.toArray()) {
            // An unreadable day becomes 0 and falls to the range test along with the out-of-range
            // ones: "1", "9", "3" leaves 1 and 3.
            const int number = deliveryInteger(day).value_or(0);
            if (number >= 1 && number <= 7)
                weekdays.append(number);
        }
        option.weekdays = weekdays;
    }
    option.freeOver = deliveryNumber(map.value("freeOver"));
    const QJsonObject cutoff = map.value("cutoff").toObject().value("M").toObject();
    option.cutoffDaysBefore = deliveryInteger(cutoff.value("daysBefore"));
    option.cutoffTime = deliveryText(cutoff.value("time"));
    return option;
}

QList<DeliveryOptionConfig> DeliveryConfig::published() const
{
    QList<DeliveryOptionConfig> shown;
    for (const DeliveryOptionConfig& option : options)
        if (option.showOnline)
            shown.append(option);
    return shown;
}

bool DeliveryConfig::hasSchedule() const
{
    return std::any_of(options.begin(), options.end(), [](const DeliveryOptionConfig& o) { return o.isScheduled(); });
}

DeliveryConfig DeliveryConfig::fromDdb(const std::optional<QJsonObject>& item)
{
    DeliveryConfig config;
    if (!item)
        return config;
    // Without a list of options the whole item is ignored, so a note or version stored beside it
    // is not read either.
    const QJsonValue options = item->value("options").toObject().value("L");
    if (!options.isArray())
        return config;
    for (const QJsonValue& element : options.toArray())
        if (element.toObject().value("M").isObject())
            config.options.append(DeliveryOptionConfig::fromDdb(element.toObject().value("M").toObject()));
    // These fallbacks repeat the member defaults of `DeliveryConfig`; keep the two in step, or a
    // missing item and an item with missing fields will give different settings.
    config.horizonDays = deliveryInteger(item->value("horizonDays")).value_or(21);
    config.freeOver = deliveryNumber(item->value("freeOver"));
    config.note = deliveryText(item->value("note"));
    const QJsonObject cutoff = item->value("cutoff").toObject().value("M").toObject();
    config.cutoffDaysBefore = deliveryInteger(cutoff.value("daysBefore")).value_or(1);
    config.cutoffTime = deliveryText(cutoff.value("time")).value_or(QStringLiteral("18:00"));
    config.version = deliveryInteger(item->value("ver"));
    return config;
}

}  // namespace brelvo
