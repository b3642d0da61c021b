#include "core/sync/stamped_write.h"

#include "base/clock.h"
#include "utils/date_extensions.h"

namespace brelvo {

QJsonObject StampedBase::toJson() const
{
    QJsonObject map{{"creating", creating}};
    if (stamp)
        map.insert("stamp", *stamp);
    return map;
}

std::optional<StampedBase> StampedBase::fromJson(const QJsonValue& value)
{
    const QJsonObject map = value.toObject();
    if (!map.value("creating").isBool())
        return std::nullopt;
    StampedBase base{.creating = map.value("creating").toBool()};
    if (map.value("stamp").isString())
        base.stamp = map.value("stamp").toString();
    return base;
}

QString nextEditStamp(const Clock& clock, const std::optional<QString>& userId, const std::optional<QString>& replaced)
{
    const QString stamp = editStamp(clock, userId);
    if (stamp != replaced)
        return stamp;
    return toIso8601WithTz(clock.now().addMSecs(1)) + QLatin1Char('#') + userId.value_or(QString());
}

ItemCondition stampedPutCondition(const QString& attribute, const StampedBase& base, const QString& mine)
{
    ItemCondition condition;
    condition.names = QJsonObject{{"#stamp", attribute}};
    condition.values = QJsonObject{{":mine", QJsonObject{{"S", mine}}}};
    if (base.creating) {
        condition.expression = QStringLiteral("attribute_not_exists(sk) OR #stamp = :mine");
    } else if (base.stamp) {
        condition.expression = QStringLiteral("#stamp = :seen OR #stamp = :mine");
        condition.values.insert(":seen", QJsonObject{{"S", *base.stamp}});
    } else {
        condition.expression = QStringLiteral("attribute_exists(sk) AND (attribute_not_exists(#stamp) OR #stamp = :mine)");
    }
    return condition;
}

}  // namespace brelvo
