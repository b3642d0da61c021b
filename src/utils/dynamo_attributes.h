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
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// The record conversion of DynamoService users: null map entries are left out, null list
// elements become NULL. Throws std::invalid_argument "Unsupported value type: <type>".
QJsonObject jsonToDdb(const QJsonObject& record);
QJsonValue jsonValueToDdb(const QJsonValue& value);
// Attributes whose value reads as null (NULL, binaries) are left out.
QJsonObject ddbToJson(const QJsonObject& attributes);
QJsonValue ddbValueToJson(const QJsonValue& attribute);
// A table's answer text parsed, each of its "Items" in the record form (as ddbToJson gives it) and
// the rest as sent; none when the text is no JSON object. The items are read from the text
// itself, not from a tagged copy first.
std::optional<QJsonObject> answerWithRecordItems(const QByteArray& text);

// The document client's conversion: nulls are kept as NULL both ways, and every value reads
// back to what it was written from. What JSON has no kind for is an object of one marker member:
//   {"$SS": ["a", "b"]}         string set
//   {"$NS": [1, 2.5]}           number set (members as document numbers)
//   {"$B": "AAE="}              binary, base64 as the table sends it
//   {"$BS": ["AAE=", "Ag=="]}   binary set
//   {"$N": "12345678901234567890"}  a number no integer or double here holds exactly, kept as
//                                   its text (beyond 64 bits, more digits than a double keeps)
// A map that would read as one of these is read as {"$M": map}, and written back as that map.
// Throws std::invalid_argument "Unsupported value type: <type>" for a malformed marker.
QJsonObject documentToDdb(const QJsonObject& document);
QJsonObject ddbToDocument(const QJsonObject& attributes);

QJsonValue documentStringSet(const QStringList& members);
QJsonValue documentNumberSet(const QJsonArray& members);
QJsonValue documentBinary(const QByteArray& bytes);
QJsonValue documentBinarySet(const QList<QByteArray>& members);
QJsonValue documentExactNumber(const QString& text);

// Every integer of the map as floating-point, through nested maps and lists; an integer that no
// double equals is left as it is.
QJsonObject decimalMap(const QJsonObject& map);

// The N text of a number: integer text when integral, else the shortest round-trip form.
QString dynamoNumberText(double value);
// An N text as a number: an integer when the text is integral ("3", "3.0", "1e2").
QJsonValue parseDynamoNumber(const QString& text);

}  // namespace brelvo
