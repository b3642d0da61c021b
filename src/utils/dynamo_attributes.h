#pragma once

// The table's tagged attribute values ({"S": ...}, {"N": ...}, ...) and the plain maps the
// application works with, both ways.
//
// Numbers: QJsonValue keeps an integral double as an integer, so 2.0 and 2 are one value here.
// Integral values are written as integer text and fractional ones in the shortest text that
// reads back to the same double; reads that must be floating-point take toDouble().

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace brelvo {

// The record conversion of DynamoService users: null map entries are left out, null list
// elements become NULL. Throws std::invalid_argument "Unsupported value type: <type>".
QJsonObject jsonToDdb(const QJsonObject& record);
QJsonValue jsonValueToDdb(const QJsonValue& value);
// Attributes whose value reads as null (NULL, binaries) are left out.
QJsonObject ddbToJson(const QJsonObject& attributes);
QJsonValue ddbValueToJson(const QJsonValue& attribute);

// The document client's conversion: nulls are kept as NULL both ways.
QJsonObject documentToDdb(const QJsonObject& document);
QJsonObject ddbToDocument(const QJsonObject& attributes);

// Every integer of the map as floating-point, through nested maps and lists.
QJsonObject decimalMap(const QJsonObject& map);

// The N text of a number: integer text when integral, else the shortest round-trip form.
QString dynamoNumberText(double value);
// An N text as a number: an integer when the text is integral ("3", "3.0", "1e2").
QJsonValue parseDynamoNumber(const QString& text);

}  // namespace brelvo
