#pragma once

#include <QJsonDocument>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace brelvo {

// Whatever a stored value is, as text: a text as it is, a number with up to 17 digits, a flag as
// "true" or "false", a list or map as compact JSON; none for null or missing.
inline std::optional<QString> jsonTextForm(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::fromUtf8(value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                                              : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
}

}  // namespace brelvo
