#include "ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace brelvo {

QByteArray compactJson(const QJsonValue& value)
{
    // QJsonDocument writes only objects and arrays; a value is written as the one item of an array.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const QJsonValue& value)
{
    m_members.push_back({key, compactJson(value)});
    return *this;
}

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const OrderedJsonObject& value)
{
    m_members.push_back({key, value.toJson()});
    return *this;
}

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const QList<OrderedJsonObject>& values)
{
    m_members.push_back({key, orderedJsonList(values)});
    return *this;
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray text = "{";
    for (const auto& [key, value] : m_members) {
        if (text.size() > 1)
            text += ',';
        text += compactJson(key) + ':' + value;
    }
    return text + '}';
}

QByteArray orderedJsonList(const QList<OrderedJsonObject>& objects)
{
    QByteArray list = "[";
    for (const OrderedJsonObject& object : objects) {
        if (list.size() > 1)
            list += ',';
        list += object.toJson();
    }
    return list + ']';
}

}  // namespace brelvo
