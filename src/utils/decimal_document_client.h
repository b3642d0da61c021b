#pragma once

// The table in document form: plain maps in, plain maps out, the inputs and outputs named as
// DynamoDB names them ("TableName", "Key", "Item", "ExpressionAttributeValues", ...). Reads
// give every number as floating-point (decimalMap); writes are the document form's own.

#include "utils/dynamo_client.h"

#include <QJsonArray>
#include <QJsonObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

struct DocumentGetResult {
    QJsonObject consumedCapacity;
    QJsonObject item;   // empty when no item has the key
};

struct DocumentQuery {
    QJsonObject expressionAttributeValues{};   // plain values
    QString keyConditionExpression{};
    QString tableName{};
    QJsonObject exclusiveStartKey{};
    QJsonObject expressionAttributeNames{};
    QString filterExpression{};
    QString indexName{};
    std::optional<int> limit{};
    QString projectionExpression{};
    std::optional<bool> scanIndexForward{};
    std::optional<bool> consistentRead{};   // tables only: an index is never read consistently
};

struct DocumentQueryPage {
    QJsonObject consumedCapacity;
    int count = 0;
    QList<QJsonObject> items;
    QJsonObject lastEvaluatedKey;   // empty when there is no further page
    int scannedCount = 0;
};

class DecimalDocumentClient {
public:
    explicit DecimalDocumentClient(std::shared_ptr<DynamoClient> client) : m_client(std::move(client)) {}

    QCoro::Task<DocumentGetResult> get(QJsonObject key, QString tableName);
    QCoro::Task<DocumentQueryPage> query(DocumentQuery query, CancellationToken cancel = {});

    // The document client's other operations, unchanged: `input` as DynamoDB names it with
    // plain values, the answer with plain values. A cancelled `cancel` aborts the request.
    QCoro::Task<QJsonObject> put(QJsonObject input, CancellationToken cancel = {});
    QCoro::Task<QJsonObject> update(QJsonObject input);
    QCoro::Task<QJsonObject> remove(QJsonObject input);
    QCoro::Task<QJsonObject> transactWrite(QJsonObject input);
    QCoro::Task<QJsonObject> send(QString operation, QJsonObject input, CancellationToken cancel = {});

private:
    std::shared_ptr<DynamoClient> m_client;
};

}  // namespace brelvo
