#pragma once

// The CreateTable request of a fresh benchmark table with the system's key schema, so that
// repeated runs do the same work.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace brelvo::bench {

inline QJsonObject freshTableRequest(const QString& prefix)
{
    return QJsonObject{
        {"TableName", prefix + QString::number(QDateTime::currentMSecsSinceEpoch())},
        {"BillingMode", "PAY_PER_REQUEST"},
        {"AttributeDefinitions", QJsonArray{QJsonObject{{"AttributeName", "pk"}, {"AttributeType", "S"}},
                                            QJsonObject{{"AttributeName", "sk"}, {"AttributeType", "S"}}}},
        {"KeySchema", QJsonArray{QJsonObject{{"AttributeName", "pk"}, {"KeyType", "HASH"}},
                                 QJsonObject{{"AttributeName", "sk"}, {"KeyType", "RANGE"}}}}};
}

}  // namespace brelvo::bench
