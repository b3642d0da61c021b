#pragma once

// The small readers and writers the food-safety records share.

#include "utils/json_fields.h"
#include "utils/ordered_json.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace brelvo::fsjson {

[[noreturn]] void fail(const QString& key, const QString& wanted);

// The maps of a list (empty when absent); an entry of another kind fails the read.
QList<QJsonObject> maps(const JsonFields& fields, const QString& key);

// A time as written: local without a zone (read in `zone`), UTC with "Z" or an offset.
QDateTime requiredTime(const JsonFields& fields, const QString& key, const QTimeZone& zone);
std::optional<QDateTime> optionalTime(const JsonFields& fields, const QString& key, const QTimeZone& zone);

// Written only when set.
void insertText(OrderedJsonObject& json, const QString& key, const std::optional<QString>& value);
void insertTime(OrderedJsonObject& json, const QString& key, const std::optional<QDateTime>& value);

}  // namespace brelvo::fsjson
