#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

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

private:
    QList<QPair<QString, QByteArray>> m_members;   // key, value already written
};

// Any value as compact JSON text: a text quoted, a number in its shortest form, a map or a list.
QByteArray compactJson(const QJsonValue& value);

// A compact JSON list of objects, each with its own key order.
QByteArray orderedJsonList(const QList<OrderedJsonObject>& objects);

}  // namespace brelvo
