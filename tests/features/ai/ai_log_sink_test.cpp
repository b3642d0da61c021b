/*
 * Checks how one AI turn becomes a table item and a stored object. The item tests stamp a log with
 * copyWith, hand it to the sink's static functions and read the attributes of the resulting
 * DynamoDB JSON, with no network involved. The fixture tests record a turn through the sink that a
 * provider container builds, then read the local table and bucket back directly, so they assert
 * what was really stored. Both groups start from lateTurn(), and the expected keys, counts and
 * lengths follow from the values set there.
 */
#include "dynamo_table.h"
#include "local_cloud.h"
#include "moto_bucket.h"
#include "run_task.h"
#include "signed_in_session.h"
#include "tcp_relay.h"

#include "base/clock_provider.h"
#include "core/build_stamp.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "core/clients/cloud_table.h"
#include "core/clients/object_storage.h"
#include "features/ai/services/ai_log_sink.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// A reporting turn that started a moment before midnight UTC, the 8th of its conversation, with a
// long system prompt and a query's rows.
AiInteractionLog lateTurn()
{
    // Id, model, site and user stay unset here: the item tests stamp them with copyWith, while the
    // fixture tests leave it to record() to fill them in.
    AiInteractionLog log;
    log.surface = "reportingChat";
    log.conversationId = "conv0000000001";
    log.turnIndex = 7;
    log.ts = QDateTime(QDate(2026, 3, 4), QTime(23, 59, 59, 500), Qt::UTC);
    log.latencyMs = 2400;
    // At 9000 characters the prompt is longer than the item's cap of 8000, so the item and the
    // stored object must differ in length.
    log.systemPrompt = QString(9000, QLatin1Char('s'));
    log.userText = "How were sales today?";
    log.assistantText = "Sales were $120.";
    log.toolCalls = {{"q1", "reporting.query", {{"sql", "SELECT 1"}}}};
    // The content has one value of each shape that the summary treats differently: an array
    // (counted), a nested object (replaced by a placeholder) and a plain flag (kept).
    log.toolResults = {{"q1", "reporting.query",
                        QJsonObject{{"rows", QJsonArray{QJsonObject{{"a", 1}}, QJsonObject{{"a", 2}}, QJsonObject{{"a", 3}}}},
                                    {"meta", QJsonObject{{"source", "dsql"}}},
                                    {"ok", true}},
                        false}};
    log.stopReason = "end_turn";
    log.usage = {250, 50};
    return log;
}

// DynamoDB JSON wraps a value in an object keyed by its type, such as {"turnIndex":{"N":"7"}}, and
// numbers travel as strings too, so toString() serves both kinds. A missing attribute or a wrong
// kind gives an empty string, which is why absence is tested with contains().
QString attribute(const QJsonObject& item, const QString& name, const QString& kind = QStringLiteral("S"))
{
    return item.value(name).toObject().value(kind).toString();
}

TEST(AiLogItem, KeysFileTheTurnByUtcDaySurfaceAndConversation)
{
    const AiInteractionLog log = lateTurn().copyWith("abcdEFGH012345", "au.anthropic.claude-sonnet-4-6", "s1", "u1");
    const QJsonObject item = DynamoS3AiLogSink::item(log, std::nullopt);

    // The turn is half a second before midnight UTC, so a day taken from a zone east of UTC would
    // give 2026-03-05.
    EXPECT_EQ(attribute(item, "pk"), "DAY#2026-03-04");
    // With the id after the time, two turns of the same millisecond still get different keys.
    EXPECT_EQ(attribute(item, "sk"), "2026-03-04T23:59:59.500Z#abcdEFGH012345");
    EXPECT_EQ(attribute(item, "gsi1_pk"), "SURFACE#reportingChat");
    EXPECT_EQ(attribute(item, "gsi1_sk"), attribute(item, "sk"));
    EXPECT_EQ(attribute(item, "gsi2_pk"), "CONV#conv0000000001");
    // The turn index is padded to six digits because the key sorts as text: "000010" comes after
    // "000007", whereas a bare "10" would come before "7".
    EXPECT_EQ(attribute(item, "gsi2_sk"), "000007#abcdEFGH012345");
    EXPECT_EQ(attribute(item, "turnIndex", "N"), "7");
    EXPECT_EQ(attribute(item, "latencyMs", "N"), "2400");
    EXPECT_EQ(attribute(item, "inputTokens", "N"), "250");
    // The flag is expected as a string attribute. Written as a DynamoDB BOOL it would read as
    // empty here.
    EXPECT_EQ(attribute(item, "truncated"), "false");
    // The expiry counts from the turn's own time in whole seconds, 7776000 of them being 90 days
    // of 86400, so a turn recorded late does not live longer.
    EXPECT_EQ(attribute(item, "ttl", "N"), QString::number(log.ts.toSecsSinceEpoch() + 7776000));
    EXPECT_EQ(attribute(item, "env"), "prod");
    EXPECT_EQ(attribute(item, "appVersion"), BuildStamp::appVersion());
    // No object key was passed, and the log has no error: both attributes are missing altogether,
    // not stored as null.
    EXPECT_FALSE(item.contains("s3Key"));
    EXPECT_FALSE(item.contains("error"));

    // The item caps the prompt; its hash and length tell the whole one.
    const QString prompt = attribute(item, "systemPrompt");
    // 8000 characters of the prompt plus the one ellipsis character.
    EXPECT_EQ(prompt.size(), 8001);
    EXPECT_TRUE(prompt.endsWith(QChar(0x2026)));
    EXPECT_EQ(attribute(item, "systemPromptChars", "N"), "9000");
    // The first 16 hex digits of the SHA-256 of all 9000 characters. A hash of the capped text
    // would be the same for two prompts that differ only after the cap.
    EXPECT_EQ(attribute(item, "systemPromptHash"),
              QCryptographicHash::hash(QByteArray(9000, 's'), QCryptographicHash::Sha256).toHex().left(16));
    // Compared as text, so the order of the keys counts: a QJsonObject would sort "input" before
    // "name". The results below are parsed first, so their key order is left open.
    EXPECT_EQ(attribute(item, "toolCalls"), R"([{"name":"reporting.query","input":{"sql":"SELECT 1"}}])");
    EXPECT_EQ(QJsonDocument::fromJson(attribute(item, "toolResults").toUtf8()).array(),
              QJsonArray({QJsonObject{{"name", "reporting.query"},
                                      {"isError", false},
                                      {"summary", QJsonObject{{"rowsCount", 3}, {"meta", "{…}"}, {"ok", true}}}}}));
}

TEST(AiLogItem, EmptyTextsAndAbsentFieldsAreLeftOut)
{
    AiInteractionLog log;
    log.surface = "helpAnswer";
    log.conversationId = "c";
    log.ts = QDateTime(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC);
    // Set but empty: it has to be left out just like a text that was never set, and its hash with
    // it.
    log.systemPrompt = "";
    log.error = "bedrock returned 500: oops";
    const QJsonObject item = DynamoS3AiLogSink::item(log.copyWith("id", std::nullopt, std::nullopt, std::nullopt), "k");
    for (const char* absent : {"siteId", "userId", "modelId", "stopReason", "systemPrompt", "systemPromptHash",
                               "userText", "assistantText", "toolCalls", "toolResults"})
        EXPECT_FALSE(item.contains(absent)) << absent;
    EXPECT_EQ(attribute(item, "error"), "bedrock returned 500: oops");
    EXPECT_EQ(attribute(item, "s3Key"), "k");
    // A turn index that was never set counts as 0 and is padded like the others.
    EXPECT_EQ(attribute(item, "gsi2_sk"), "000000#id");
}

TEST(AiLogItem, SummariesAndCapsKeepTheShapeNotTheBulk)
{
    // A bare array has no field name to build a key like "rowsCount" from, so its count stands
    // under "count".
    EXPECT_EQ(DynamoS3AiLogSink::summary(QJsonArray{1, 2}), QJsonValue(QJsonObject{{"count", 2}}));
    EXPECT_EQ(DynamoS3AiLogSink::summary("done"), QJsonValue("done"));
    // A text of exactly 8000 is not cut and gets no ellipsis.
    EXPECT_EQ(DynamoS3AiLogSink::cap(QString(8000, 'x')), QString(8000, 'x'));
    // The cut never splits a character written as two UTF-16 units.
    const QString emoji = QString(7999, 'x') + QString::fromUtf8("\xF0\x9F\x8D\xB0") + "tail";
    EXPECT_EQ(DynamoS3AiLogSink::cap(emoji), QString(7999, 'x') + QChar(0x2026));
    EXPECT_EQ(DynamoS3AiLogSink::promptHash("abc"), "ba7816bf8f01cfea");
}

// The sink as the application builds it, on a signed-in session whose settings name a table on
// DynamoDB Local (behind a relay the test can cut) and a bucket on moto_server.
class AiLogSinkPeer : public testing::Test {
protected:
    void SetUp() override { start(bucket.name()); }

    // SetUp calls this first, and a test may call it again with another bucket setting: it signs
    // in anew and replaces the container, so the next sink read is built on the new settings.
    void start(const QString& bucketSetting)
    {
        QJsonObject settings = test::FakeSignInService::fullSettings();
        settings.insert("aiLogTable", table.name());
        settings.insert("aiLogBucket", bucketSetting);
        s.service.setSettings(settings);
        s.signIn();
        // The credential provider and the clock are members of the fixture, so their shared
        // pointers get deleters that do nothing.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            awsCredentialProviderProvider.overrideWithValue(
                std::shared_ptr<AwsCredentialProvider>(&s.provider, [](AwsCredentialProvider*) {})),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&s.clock, [](Clock*) {})),
            aiLogTableProvider.overrideWith([this](Ref&) {
                // The client is given the relay's address, not the table's, so cutting the relay
                // takes the table away from the sink.
                return DynamoService(test::localDynamoClient(relay.urlFor(table.endpoint())),
                                     [config = AppConfig(&s.provider)] { return config.aiLogTable(); });
            }),
            aiLogStorageProvider.overrideWithValue(ObjectStorage{[this] { return bucket.client(); },
                                                                 [this] { return AppConfig(&s.provider).aiLogBucket(); }})});
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
    }

    QList<QJsonObject> items() const
    {
        QList<QJsonObject> found;
        for (const QJsonValue& item : test::dynamoCall("Scan", {{"TableName", table.name()}}).value("Items").toArray())
            found.append(item.toObject());
        return found;
    }

    // The order of the members matters: the relay is built from the table's endpoint, and the
    // container comes last so that it is destroyed before the things it points to.
    test::TestTable table;
    test::TcpRelay relay{table.endpoint().host(), static_cast<quint16>(table.endpoint().port())};
    test::MotoBucket bucket;
    test::SignedInSession s;
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(AiLogSinkPeer, ATurnLandsWholeInTheBucketAndCappedInTheTable)
{
    test::runTask(container->read(aiLogSinkProvider).record(lateTurn()));

    const QStringList keys = bucket.keys();
    ASSERT_EQ(keys.size(), 1);
    // The id is made while recording and can't be known beforehand, so it is captured from the
    // object key and then used to find the table item.
    const QRegularExpressionMatch key = QRegularExpression("^prod/2026-03-04/([0-9A-Za-z]{14})\\.json$").match(keys[0]);
    ASSERT_TRUE(key.hasMatch()) << keys[0].toStdString();
    const QString id = key.captured(1);

    const HttpResponse object = bucket.get(keys[0]);
    EXPECT_EQ(object.header("Content-Type"), "application/json");
    const QJsonObject stored = QJsonDocument::fromJson(object.body).object();
    EXPECT_EQ(stored.value("id"), id);
    EXPECT_EQ(stored.value("siteId"), "s1");
    EXPECT_EQ(stored.value("userId"), "u1");
    // No model named by the turn: the surface's model from the settings.
    EXPECT_EQ(stored.value("modelId"), "au.anthropic.claude-sonnet-4-6");
    EXPECT_EQ(stored.value("systemPrompt").toString().size(), 9000);
    EXPECT_EQ(stored.value("toolResults").toArray()[0].toObject().value("content").toObject().value("rows").toArray().size(), 3);

    // Finding the item under this key shows that the object and the item carry the same id.
    const std::optional<QJsonObject> item = table.item("DAY#2026-03-04", "2026-03-04T23:59:59.500Z#" + id);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(attribute(*item, "s3Key"), keys[0]);
    EXPECT_EQ(attribute(*item, "siteId"), "s1");
    EXPECT_EQ(attribute(*item, "modelId"), "au.anthropic.claude-sonnet-4-6");
    EXPECT_EQ(attribute(*item, "systemPrompt").size(), 8001);

    // The conversation's turns read back in order through the second index.
    const QJsonObject turns = test::dynamoCall(
        "Query", {{"TableName", table.name()},
                  {"IndexName", "GSI2"},
                  {"KeyConditionExpression", "gsi2_pk = :conv"},
                  {"ExpressionAttributeValues", QJsonObject{{":conv", QJsonObject{{"S", "CONV#conv0000000001"}}}}}});
    ASSERT_EQ(turns.value("Items").toArray().size(), 1);
    EXPECT_EQ(attribute(turns.value("Items").toArray()[0].toObject(), "gsi2_sk"), "000007#" + id);
}

TEST_F(AiLogSinkPeer, WithoutABucketTheItemIsWrittenWithoutAnObjectKey)
{
    // Replaces the container SetUp made, so that the sink is built on settings that name no
    // bucket.
    start(QString());
    test::runTask(container->read(aiLogSinkProvider).record(lateTurn()));
    EXPECT_TRUE(bucket.keys().isEmpty());
    const QList<QJsonObject> written = items();
    ASSERT_EQ(written.size(), 1);
    EXPECT_FALSE(written[0].contains("s3Key"));
    EXPECT_EQ(attribute(written[0], "userText"), "How were sales today?");
}

TEST_F(AiLogSinkPeer, ALostConnectionNeverReachesTheCaller)
{
    // The relay stands before the table alone; the bucket is reached directly.
    relay.cut();
    EXPECT_NO_THROW(test::runTask(container->read(aiLogSinkProvider).record(lateTurn())));
    relay.restore();
    // Nothing got through before the cut, and no item was written once the line was back.
    EXPECT_TRUE(items().isEmpty());
    // The object went to its own store all the same.
    EXPECT_EQ(bucket.keys().size(), 1);
}

}  // namespace
}  // namespace brelvo
