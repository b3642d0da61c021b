/*
 * Pins down the plain records that the AI features exchange and the registry through which tools
 * are called, with no service behind them. A definition is registered, found by name and run as a
 * coroutine, and the same kind of definition is turned into the spec a model is given. Token
 * counts, tool calls and tool results then meet in the interaction log, whose JSON is compared
 * byte for byte at both ends. The tool definitions come from echoTool(), whose reply shows which
 * tool ran and with what input.
 */
#include "run_task.h"

#include "core/build_stamp.h"
#include "features/ai/model/ai_interaction_log.h"
#include "features/ai/model/chat_message.h"
#include "features/ai/model/chat_response.h"
#include "features/ai/services/tool_registry.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

ToolDefinition echoTool(const QString& name, const QString& description = QStringLiteral("echo"))
{
    // The handler's name is a capture, which lives in the lambda and not in the coroutine's frame,
    // so the definition holding the lambda must outlive the task. The input is a parameter and is
    // kept in the frame.
    return {name, description, QJsonObject{{"type", "object"}},
            [name](QJsonObject input) -> QCoro::Task<QJsonValue> {
                // Adding the tool's own name lets a test tell from the reply which handler was
                // reached: {"n":2} sent to c.d comes back as {"n":2,"tool":"c.d"}.
                input.insert(QStringLiteral("tool"), name);
                co_return input;
            }};
}

QStringList namesOf(const QList<ToolDefinition>& tools)
{
    QStringList names;
    for (const ToolDefinition& tool : tools)
        names.append(tool.name);
    return names;
}

TEST(ToolRegistry, ASecondRegistrationReplacesTheFirstInItsPlace)
{
    ToolRegistry registry;
    registry.registerTool(echoTool("a.b", "first"));
    registry.registerTool(echoTool("c.d"));
    const ToolDefinition given = registry.registerTool(echoTool("a.b", "second"));

    EXPECT_EQ(given.description, "second");
    // The replaced tool stays in front of c.d; removing it and appending the new one would give
    // c.d, a.b.
    EXPECT_EQ(namesOf(registry.all()), QStringList({"a.b", "c.d"}));
    EXPECT_EQ(registry.all()[0].description, "second");
    const QJsonValue result = test::runTask(registry.call("c.d", {{"n", 2}}));
    EXPECT_EQ(result.toObject(), QJsonObject({{"n", 2}, {"tool", "c.d"}}));
}

TEST(ToolRegistry, AnUnknownToolThrowsBeforeAnythingRunsAndNamesTheKnownOnes)
{
    ToolRegistry registry;
    // The returned task is thrown away unrun, so the exception has to come from call() itself.
    // Were it thrown inside the coroutine, it would be held in the task and the failure line would
    // be reached.
    try {
        (void)registry.call("x.y", {});
        ADD_FAILURE() << "an unknown tool was called";
    } catch (const ToolNotFoundException& error) {
        // With nothing registered the message still ends in an empty pair of brackets.
        EXPECT_STREQ(error.what(), "ToolNotFoundException: \"x.y\" not registered. Known tools: []");
    }
    registry.registerTool(echoTool("a.b"));
    registry.registerTool(echoTool("c.d"));
    try {
        (void)registry.call("x.y", {});
        ADD_FAILURE() << "an unknown tool was called";
    } catch (const ToolNotFoundException& error) {
        EXPECT_STREQ(error.what(), "ToolNotFoundException: \"x.y\" not registered. Known tools: [a.b, c.d]");
        EXPECT_EQ(error.name(), "x.y");
        EXPECT_EQ(error.registered(), QStringList({"a.b", "c.d"}));
    }
}

TEST(ChatRecords, AUserMessageCarriesOnlyItsTextAndAttachments)
{
    const ChatMessage plain = ChatMessage::user("How were sales?");
    EXPECT_EQ(plain.role, ChatRole::user);
    EXPECT_EQ(plain.text, QString("How were sales?"));
    EXPECT_TRUE(plain.attachments.isEmpty());
    EXPECT_TRUE(plain.toolCalls.isEmpty());
    EXPECT_TRUE(plain.toolResults.isEmpty());
    EXPECT_FALSE(plain.raw.has_value());

    // An empty text is accepted when the message has an attachment to carry.
    const ChatMessage withPdf = ChatMessage::user("", {{"pdf", "application/pdf", "%PDF"}});
    ASSERT_EQ(withPdf.attachments.size(), 1);
    EXPECT_EQ(withPdf.attachments[0].mediaType, "application/pdf");
}

TEST(ChatRecords, UsagesAddFieldByFieldAndAReplyCountsWholeTokens)
{
    // The extra parentheses are for the preprocessor, which would otherwise split the macro's
    // argument at the commas inside the braces.
    EXPECT_EQ((TokenUsage{} + TokenUsage{10, 5}), (TokenUsage{10, 5}));
    EXPECT_EQ(TokenUsage{}.toJson(), QJsonObject({{"inputTokens", 0}, {"outputTokens", 0}}));
    // A fraction is cut off, not rounded (12.9 gives 12), and a missing count is 0.
    EXPECT_EQ(TokenUsage::fromReply(QJsonObject{{"inputTokens", 12.9}}), (TokenUsage{12, 0}));
    // Found by fuzzing the reply reader: a count past any integer is held, not converted as it is.
    EXPECT_EQ(TokenUsage::fromReply(QJsonDocument::fromJson(R"({"inputTokens":1e300,"outputTokens":-5})").object()),
              (TokenUsage{9007199254740992, 0}));
    // A number written as a string counts as 0 without spoiling the field beside it.
    EXPECT_EQ(TokenUsage::fromReply(QJsonObject{{"inputTokens", "12"}, {"outputTokens", 3}}), (TokenUsage{0, 3}));
    // A reply that isn't an object at all gives zero usage and no exception.
    EXPECT_EQ(TokenUsage::fromReply(QJsonArray{1, 2}), TokenUsage{});
}

TEST(ChatRecords, AToolSpecKeepsTheDefinitionsSchemaWhole)
{
    // The schema nests an object within "properties", so a copy that kept just the top level would
    // not compare equal.
    const QJsonObject schema{
        {"type", "object"},
        {"properties", QJsonObject{{"sql", QJsonObject{{"type", "string"}}},
                                   {"limits", QJsonObject{{"type", "object"},
                                                          {"properties", QJsonObject{{"rows", QJsonObject{{"type", "integer"}}}}}}}}},
        {"required", QJsonArray{"sql"}}};
    ToolDefinition definition = echoTool("reporting.query", "Runs one read-only query");
    definition.inputSchema = schema;

    const ToolSpec tool = ToolSpec::fromDefinition(definition);
    EXPECT_EQ(tool.name, "reporting.query");
    EXPECT_EQ(tool.description, "Runs one read-only query");
    EXPECT_EQ(tool.inputSchema, schema);
    // QJsonObject returns its keys sorted, hence the alphabetical list. As the whole list is
    // compared, a further key would fail the test.
    EXPECT_EQ(tool.toJson().keys(), QStringList({"description", "input_schema", "name"}));
    EXPECT_EQ(ToolCall({"c1", "reporting.query", {{"sql", "SELECT 1"}}}).toJson(),
              QJsonObject({{"id", "c1"}, {"name", "reporting.query"}, {"input", QJsonObject{{"sql", "SELECT 1"}}}}));
}

TEST(AiInteractionLog, TheStoredObjectKeepsItsKeyOrderAndEveryTextWhole)
{
    // The assistant's text and the stop reason are never set, so the JSON below runs from
    // "userText" straight to "toolCalls" and has no stop reason.
    AiInteractionLog log;
    log.surface = "reportingChat";
    log.conversationId = "c0nv3rs4t10n01";
    log.turnIndex = 2;
    log.ts = QDateTime(QDate(2026, 3, 4), QTime(23, 59, 59, 500), Qt::UTC);
    log.latencyMs = 1500;
    log.systemPrompt = QString(9000, QLatin1Char('p'));
    log.userText = "How were sales?";
    log.toolCalls = {{"c1", "reporting.query", {{"sql", "SELECT 1"}}}};
    log.toolResults = {{"c1", "reporting.query", QJsonObject{{"rows", QJsonArray{}}}, false}};
    log.usage = {30, 9};
    log.error = "bedrock returned 500";

    // Stamping sets the id, model and site passed in, and adds the environment and the build's
    // version. The user is withheld to show that it stays absent.
    const AiInteractionLog stamped = log.copyWith("id00000000001a", "au.anthropic.claude-sonnet-4-6", "s1", std::nullopt);
    EXPECT_EQ(stamped.env, QString("prod"));
    EXPECT_EQ(stamped.appVersion, BuildStamp::appVersion());
    EXPECT_EQ(stamped.siteId, QString("s1"));
    EXPECT_FALSE(stamped.userId.has_value());
    // A nullopt argument means "keep what is there", not "clear it": the second copy passes no
    // site and still has s1.
    EXPECT_EQ(stamped.copyWith("id2", std::nullopt, std::nullopt, "u1").siteId, QString("s1"));

    // The bytes themselves are compared, since parsing them into a QJsonObject would sort the keys
    // and hide their order.
    const QByteArray json = stamped.toJson();
    EXPECT_TRUE(json.startsWith("{\"id\":\"id00000000001a\",\"surface\":\"reportingChat\",\"conversationId\":"
                                "\"c0nv3rs4t10n01\",\"turnIndex\":2,\"ts\":\"2026-03-04T23:59:59.500Z\","
                                "\"latencyMs\":1500,\"siteId\":\"s1\",\"modelId\":\"au.anthropic.claude-sonnet-4-6\","
                                "\"env\":\"prod\",\"appVersion\":\""))
        << json.toStdString();
    // The stretch between the two checks holds the build's version and the 9000-character prompt;
    // the prompt's length is checked separately below.
    EXPECT_TRUE(json.endsWith(",\"userText\":\"How were sales?\",\"toolCalls\":[{\"name\":\"reporting.query\","
                              "\"input\":{\"sql\":\"SELECT 1\"}}],\"toolResults\":[{\"name\":\"reporting.query\","
                              "\"isError\":false,\"content\":{\"rows\":[]}}],\"usage\":{\"inputTokens\":30,"
                              "\"outputTokens\":9},\"truncated\":false,\"error\":\"bedrock returned 500\"}"))
        << json.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(json).object().value("systemPrompt").toString().size(), 9000);
}

}  // namespace
}  // namespace brelvo
