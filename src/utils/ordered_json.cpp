#include "ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace brelvo {

namespace {

// QJsonDocument writes only objects and arrays; a value is written as the one item of an array.
QByteArray written(const QJsonValue& value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

}  // namespace

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const QJsonValue& value)
{
    m_members.push_back({key, written(value)});
    return *this;
}

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const OrderedJsonObject& value)
{
    m_members.push_back({key, value.toJson()});
    return *this;
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray text = "{";
    for (const auto& [key, value] : m_members) {
        if (text.size() > 1)
            text += ',';
        text += written(key) + ':' + value;
    }
    return text + '}';
}

}  // namespace brelvo
