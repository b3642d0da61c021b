#pragma once

// Readers and writers of the cart's local JSON form: texts, numbers and objects must be of their
// kind (or null); "text of any value" takes whatever is there as text; lists hold objects or the
// JSON texts of objects.

#include "utils/json_fields.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo::cart_fields {

std::optional<QString> text(const QJsonObject& map, const QString& key);
std::optional<QString> anyText(const QJsonObject& map, const QString& key);
std::optional<double> number(const QJsonObject& map, const QString& key);
std::optional<QJsonObject> object(const QJsonObject& map, const QString& key);
// None when missing or null.
std::optional<QList<QJsonObject>> objects(const QJsonObject& map, const QString& key);

using brelvo::insertSet;

}  // namespace brelvo::cart_fields
