/*
 * Runs a table's life over DynamoDB's JSON protocol: the constructor picks a name and creates the
 * table, item() reads from it and the destructor drops it. All of these go through dynamoCall,
 * which turns a missing or failed answer into an exception. They pass the same access key, because
 * DynamoDB Local keeps separate tables per key unless it runs with a shared database.
 */
#include "dynamo_table.h"

#include "peers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <stdexcept>

namespace brelvo::test {

QJsonObject dynamoCall(const QString& operation, const QJsonObject& body, const QString& accessKey)
{
    QNetworkRequest request(dynamoEndpoint());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-amz-json-1.0"));
    request.setRawHeader("X-Amz-Target", "DynamoDB_20120810." + operation.toLatin1());
    // DynamoDB Local does not verify signatures, so a constant date will do.
    request.setRawHeader("X-Amz-Date", "20260101T000000Z");
    request.setRawHeader("Authorization", unsignedAuthorization(accessKey, QStringLiteral("dynamodb")));
    const HttpExchange exchange = sendBlocking(request, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact));
    if (!exchange.networkError.isEmpty())
        throw std::runtime_error("DynamoDB Local did not answer " + operation.toStdString() + ": " +
                                 exchange.networkError.toStdString());
    const QJsonObject answer = QJsonDocument::fromJson(exchange.body).object();
    if (exchange.status != 200)
        throw std::runtime_error(operation.toStdString() + " failed: " + answer.value("__type").toString().toStdString() +
                                 ": " + answer.value("message").toString().toStdString());
    return answer;
}

namespace {

QString tableNameForCurrentTest()
{
    QString name = QStringLiteral("brelvo");
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name += QStringLiteral("_%1_%2").arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()));
    // Parameterised tests have slashes in their names, which a table name may not hold:
    // "Suite/Case/0" becomes "Suite_Case_0".
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    // Cut before the suffix is added, so the random part survives. At most 200 + 1 + 8 = 209
    // characters result, within DynamoDB's limit of 255.
    name = name.left(200);
    return name + QStringLiteral("_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QJsonObject attribute(const char* name)
{
    return {{"AttributeName", name}, {"AttributeType", "S"}};
}

QJsonArray keySchema(const char* hash, const char* range)
{
    return {QJsonObject{{"AttributeName", hash}, {"KeyType", "HASH"}},
            QJsonObject{{"AttributeName", range}, {"KeyType", "RANGE"}}};
}

QJsonObject index(const char* name, const char* hash, const char* range)
{
    // Projecting ALL lets a query on the index return whole items, not just their keys.
    return {{"IndexName", name}, {"KeySchema", keySchema(hash, range)}, {"Projection", QJsonObject{{"ProjectionType", "ALL"}}}};
}

}  // namespace

void createSystemTable(const QString& name, const QString& accessKey)
{
    // DynamoDB wants AttributeDefinitions to name exactly the attributes used as keys by the table
    // or an index. A new index therefore needs its key attributes added here too, and a plain data
    // attribute must stay out.
    dynamoCall(QStringLiteral("CreateTable"),
               {{"TableName", name},
                {"BillingMode", "PAY_PER_REQUEST"},
                {"AttributeDefinitions", QJsonArray{attribute("pk"), attribute("sk"), attribute("gsi1_pk"),
                                                    attribute("gsi1_sk"), attribute("gsi2_pk"), attribute("gsi2_sk")}},
                {"KeySchema", keySchema("pk", "sk")},
                {"GlobalSecondaryIndexes", QJsonArray{index("GSI1", "gsi1_pk", "gsi1_sk"),
                                                      index("GSI2", "gsi2_pk", "gsi2_sk")}}},
               accessKey);
}

TestTable::TestTable(const QString& accessKey) : m_name(tableNameForCurrentTest()), m_accessKey(accessKey)
{
    // If this throws, the object was never constructed and its destructor does not run, so no drop
    // is tried.
    createSystemTable(m_name, m_accessKey);
}

TestTable::TestTable(const QString& name, Exact) : m_name(name), m_accessKey(QStringLiteral("BRELVOTEST"))
{
    createSystemTable(m_name, m_accessKey);
}

TestTable::~TestTable()
{
    // An exception leaving a destructor would end the whole test program, so a failed drop is
    // reported as a failure of the test instead.
    try {
        dynamoCall(QStringLiteral("DeleteTable"), {{"TableName", m_name}}, m_accessKey);
    } catch (const std::exception& error) {
        ADD_FAILURE() << "could not drop test table " << m_name.toStdString() << ": " << error.what();
    }
}

QUrl TestTable::endpoint() const
{
    return dynamoEndpoint();
}

std::optional<QJsonObject> TestTable::item(const QString& pk, const QString& sk) const
{
    const QJsonObject answer =
        dynamoCall("GetItem",
                   {{"TableName", m_name},
                    {"Key", QJsonObject{{"pk", QJsonObject{{"S", pk}}}, {"sk", QJsonObject{{"S", sk}}}}},
                    {"ConsistentRead", true}},
                   m_accessKey);
    // GetItem answers 200 without "Item" when the key matches nothing. A found item keeps
    // DynamoDB's typed form, such as {"pk": {"S": "..."}}.
    if (!answer.contains("Item"))
        return std::nullopt;
    return answer.value("Item").toObject();
}

}  // namespace brelvo::test
