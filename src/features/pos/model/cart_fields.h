#pragma once

// The cart's lists in its local JSON form hold objects or the JSON texts of objects; its other
// fields read through JsonFields.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo::cart_fields {

// None when missing or null; anything but such a list fails (FormatException).
std::optional<QList<QJsonObject>> objects(const QJsonObject& map, const QString& key);

}  // namespace brelvo::cart_fields
