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

    QByteArray toJson() const;   // compact

private:
    QList<QPair<QString, QByteArray>> m_members;   // key, value already written
};

}  // namespace brelvo
