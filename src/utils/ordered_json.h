#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <vector>

namespace brelvo {

// A JSON object written with its keys in the order they were inserted. QJsonObject sorts its
// keys; the system's wire and stored forms fix an order of their own.
class OrderedJsonObject {
public:
    OrderedJsonObject& insert(const QString& key, const QJsonValue& value);
    OrderedJsonObject& insert(const QString& key, const OrderedJsonObject& value);
    // A list whose objects keep their own key orders.
    OrderedJsonObject& insert(const QString& key, const QList<OrderedJsonObject>& values);

    QByteArray toJson() const;   // compact
    // The same members as a QJsonObject, for the stores and the table, which keep no order.
    QJsonObject toObject() const;
    bool isEmpty() const { return m_members.isEmpty(); }

private:
    QList<QPair<QString, QByteArray>> m_members;   // key, value already written
};

// Any value as compact JSON text: a text quoted, a number in its shortest form, a map or a list.
QByteArray compactJson(const QJsonValue& value);

// A compact JSON list of objects, each with its own key order.
QByteArray orderedJsonList(const QList<OrderedJsonObject>& objects);

}  // namespace brelvo

namespace brelvo {

// The key orders of a JSON text, which QJsonObject forgets: for an object its keys as written
// (a repeated key where it first stood) with each member's own order beside it, for a list each
// element's. Scalars have neither.
struct JsonKeyOrder {
    QList<QString> keys;
    std::vector<JsonKeyOrder> members;    // beside `keys`
    std::vector<JsonKeyOrder> elements;   // for a list

    // The order of the member under `key`; empty when it has none.
    const JsonKeyOrder& member(const QString& key) const;
    const JsonKeyOrder& element(std::size_t index) const;
};

// Reads the orders of a text that QJsonDocument accepted; a text it would refuse gives what
// could be read.
JsonKeyOrder jsonKeyOrder(const QByteArray& json);

}  // namespace brelvo
