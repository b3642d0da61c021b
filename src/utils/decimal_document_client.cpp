/*
 * Carries plain maps to DynamoDB's tagged attributes and back. Each operation passes through send,
 * which converts the request, awaits the client's call and converts the answer with the same walk.
 * The reads, get and query, then bring items and keys to floating-point with decimalMap, while the
 * writes hand back send's answer as it is.
 */
#include "decimal_document_client.h"

#include "utils/dynamo_attributes.h"

namespace brelvo {

namespace {

// The members of a request or answer that hold plain maps in document form.
const QStringList kDocumentMaps{QStringLiteral("Item"), QStringLiteral("Key"), QStringLiteral("ExpressionAttributeValues"),
                                QStringLiteral("ExclusiveStartKey"), QStringLiteral("LastEvaluatedKey"),
                                QStringLiteral("Attributes")};
// An entry of TransactItems wraps one of these, and each holds its own maps, so convertMembers
// goes into it as into a request.
const QStringList kNestedRequests{QStringLiteral("Put"), QStringLiteral("Update"), QStringLiteral("Delete"),
                                  QStringLiteral("ConditionCheck")};

// Works on its own copy and leaves other members, such as TableName, untouched, so one walk serves
// requests and answers with only `convert` changed.
template <typename Convert>
QJsonObject convertMembers(QJsonObject object, Convert convert)
{
    // Without the check, insert would add an empty map for each absent name.
    for (const QString& name : kDocumentMaps)
        if (object.contains(name))
            object.insert(name, convert(object.value(name).toObject()));
    for (const QString& name : {QStringLiteral("TransactItems"), QStringLiteral("Items")}) {
        if (!object.value(name).isArray())
            continue;
        QJsonArray converted;
        for (const QJsonValue& element : object.value(name).toArray()) {
            QJsonObject entry = element.toObject();
            // An entry of Items is itself a whole item, so it is converted at once, not searched
            // for named members.
            if (name == QLatin1String("Items")) {
                converted.append(convert(entry));
                continue;
            }
            // A Put whose Item has id "a" leaves here with id as S "a".
            for (const QString& kind : kNestedRequests)
                if (entry.contains(kind))
                    entry.insert(kind, convertMembers(entry.value(kind).toObject(), convert));
            converted.append(entry);
        }
        object.insert(name, converted);
    }
    return object;
}

}  // namespace

QCoro::Task<QJsonObject> DecimalDocumentClient::send(QString operation, QJsonObject input, CancellationToken cancel)
{
    const QJsonObject answer = co_await m_client->call(operation, convertMembers(input, documentToDdb), cancel);
    co_return convertMembers(answer, ddbToDocument);
}

QCoro::Task<DocumentGetResult> DecimalDocumentClient::get(QJsonObject key, QString tableName)
{
    const QJsonObject input{{"TableName", tableName}, {"Key", key}};
    const QJsonObject answer = co_await send(QStringLiteral("GetItem"), input);
    co_return DocumentGetResult{answer.value("ConsumedCapacity").toObject(), decimalMap(answer.value("Item").toObject())};
}

QCoro::Task<DocumentQueryPage> DecimalDocumentClient::query(DocumentQuery query, CancellationToken cancel)
{
    QJsonObject input{{"TableName", query.tableName},
                      {"KeyConditionExpression", query.keyConditionExpression},
                      {"ExpressionAttributeValues", query.expressionAttributeValues}};
    // Empty members are left out rather than sent, as DynamoDB rejects an empty expression.
    if (!query.exclusiveStartKey.isEmpty())
        input.insert("ExclusiveStartKey", query.exclusiveStartKey);
    if (!query.expressionAttributeNames.isEmpty())
        input.insert("ExpressionAttributeNames", query.expressionAttributeNames);
    if (!query.filterExpression.isEmpty())
        input.insert("FilterExpression", query.filterExpression);
    if (!query.indexName.isEmpty())
        input.insert("IndexName", query.indexName);
    if (query.limit)
        input.insert("Limit", *query.limit);
    if (!query.projectionExpression.isEmpty())
        input.insert("ProjectionExpression", query.projectionExpression);
    // Tested for being set, not for its value: false must be sent, as it asks for descending
    // order.
    if (query.scanIndexForward)
        input.insert("ScanIndexForward", *query.scanIndexForward);
    if (query.consistentRead)
        input.insert("ConsistentRead", *query.consistentRead);

    const QJsonObject answer = co_await send(QStringLiteral("Query"), input, std::move(cancel));
    DocumentQueryPage page;
    page.consumedCapacity = answer.value("ConsumedCapacity").toObject();
    page.count = answer.value("Count").toInt();
    for (const QJsonValue& item : answer.value("Items").toArray())
        page.items.append(decimalMap(item.toObject()));
    // With a filter, a page can have no items and still be followed by another, so only an empty
    // key marks the end. A key number 5 is written as "5" again when passed back as
    // exclusiveStartKey.
    page.lastEvaluatedKey = decimalMap(answer.value("LastEvaluatedKey").toObject());
    page.scannedCount = answer.value("ScannedCount").toInt();
    co_return page;
}

QCoro::Task<QJsonObject> DecimalDocumentClient::put(QJsonObject input, CancellationToken cancel)
{
    // Returns send's task directly; the moved arguments live in that task's frame.
    return send(QStringLiteral("PutItem"), std::move(input), std::move(cancel));
}

QCoro::Task<QJsonObject> DecimalDocumentClient::update(QJsonObject input)
{
    return send(QStringLiteral("UpdateItem"), std::move(input));
}

QCoro::Task<QJsonObject> DecimalDocumentClient::remove(QJsonObject input)
{
    return send(QStringLiteral("DeleteItem"), std::move(input));
}

QCoro::Task<QJsonObject> DecimalDocumentClient::transactWrite(QJsonObject input)
{
    return send(QStringLiteral("TransactWriteItems"), std::move(input));
}

}  // namespace brelvo
