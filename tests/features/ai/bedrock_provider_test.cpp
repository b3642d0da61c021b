/*
 * Checks how BedrockLlmProvider turns chat messages into Converse requests and replies back into
 * ChatResponse. The ConverseMapping tests call its static conversions without a network; the
 * fixture tests send signed HTTP requests through a relay to a fake service, which records
 * requests, plays back queued answers and lists signature and conversation problems. With nothing
 * queued the fake answers "Done.". Tests with an AgentSession send several turns, to see that the
 * history left by a cut-off, proposed or failed turn is still accepted. Retries and timeouts run
 * on a fake clock, which may be advanced only once the provider has set its timer.
 */
#include "fake_converse_service.h"
#include "recording_ai_log_sink.h"
#include "run_task.h"
#include "signed_in_session.h"
#include "tcp_relay.h"

#include "core/clients/signed_lambda_post.h"
#include "core/session/app_config.h"
#include "features/ai/services/agent_session.h"
#include "features/ai/services/bedrock_llm_provider.h"
#include "features/ai/services/tool_registry.h"
#include "utils/debug_logger_service.h"
#include "utils/error_logger.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// Must equal the model that the fake sign-in settings give for reportingChat, as the fixture tells
// the fake to serve this one.
const QString kDefaultModel = QStringLiteral("au.anthropic.claude-sonnet-4-6");

QJsonArray converse(const QList<ChatMessage>& messages, const QString& model = kDefaultModel)
{
    return BedrockLlmProvider::converseMessages(messages, model);
}

TEST(ConverseMapping, AUserMessageWithNothingToSayIsLeftOut)
{
    const QJsonArray messages = converse({ChatMessage::user(""), ChatMessage::assistant("Hi", {}, std::nullopt),
                                          ChatMessage::user("Sales?")});
    // Only the empty user message is dropped and nothing is put in its place, so the list begins
    // with the assistant.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toObject().value("role"), "assistant");
}

TEST(ConverseMapping, AttachmentsComeBeforeTheTextAndPdfsAreNamedByPosition)
{
    // The third value is the raw content: "jpg" becomes anBn in base64, and the format jpeg comes
    // from the MIME type. The PDF is document-2 because positions count from one over all
    // attachments, images included. Unlike a wholly empty message, one with attachments but no
    // text is kept and gets a fixed sentence as its text.
    const ChatMessage message = ChatMessage::user("", {{"image", "image/jpeg", "jpg"}, {"pdf", "application/pdf", "%PDF"}});
    const QJsonArray blocks = BedrockLlmProvider::toConverse(message, kDefaultModel)->value("content").toArray();
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks[0].toObject(),
              QJsonObject({{"image", QJsonObject{{"format", "jpeg"}, {"source", QJsonObject{{"bytes", "anBn"}}}}}}));
    EXPECT_EQ(blocks[1].toObject().value("document").toObject(),
              QJsonObject({{"format", "pdf"}, {"name", "document-2"}, {"source", QJsonObject{{"bytes", "JVBERg=="}}}}));
    EXPECT_EQ(blocks[2].toObject(), QJsonObject({{"text", "Read the attached pages."}}));
}

TEST(ConverseMapping, ToolNamesTravelEncodedAndComeBackRegistered)
{
    // The dot in forms.create is sent as an underscore, and an empty system prompt leaves the key
    // out altogether.
    const QJsonObject body = BedrockLlmProvider::requestBody({ChatMessage::user("Make a form")}, "",
                                                             {{"forms.create", "Creates a form", {{"type", "object"}}}},
                                                             kDefaultModel);
    EXPECT_FALSE(body.contains("system"));
    EXPECT_EQ(body.value("inferenceConfig").toObject(), QJsonObject({{"maxTokens", 4096}}));
    EXPECT_EQ(body.value("toolConfig").toObject().value("tools").toArray()[0].toObject().value("toolSpec").toObject(),
              QJsonObject({{"name", "forms_create"},
                           {"description", "Creates a form"},
                           {"inputSchema", QJsonObject{{"json", QJsonObject{{"type", "object"}}}}}}));

    const QJsonObject reply = test::FakeConverseService::reply(
        "a", {test::FakeConverseService::toolUse("t1", "forms_create", {{"title", "Fridge"}}),
              test::FakeConverseService::toolUse("t2", "other_tool")});
    // QJson objects are copied by value, so after the content is extended each level has to be
    // written back into the one above it.
    QJsonObject twoTexts = reply;
    QJsonObject output = twoTexts["output"].toObject();
    QJsonObject message = output["message"].toObject();
    QJsonArray content = message["content"].toArray();
    content.append(QJsonObject{{"text", "b"}});
    // This call has no id and its input is an array instead of an object; decoding keeps it, with
    // an empty id and empty arguments.
    content.append(QJsonObject{{"toolUse", QJsonObject{{"name", "forms_create"}, {"input", QJsonArray{1}}}}});
    message["content"] = content;
    output["message"] = message;
    twoTexts["output"] = output;

    // The map leads from the name on the wire to the registered one. A name it lacks, such as
    // other_tool, is kept as it came. Text blocks are joined without a separator, even with tool
    // calls between them, so "a" and "b" give "ab".
    const ChatResponse response = BedrockLlmProvider::decodeResponse(twoTexts, {{"forms_create", "forms.create"}});
    EXPECT_EQ(response.text, "ab");
    ASSERT_EQ(response.toolCalls.size(), 3);
    EXPECT_EQ(response.toolCalls[0], (ToolCall{"t1", "forms.create", {{"title", "Fridge"}}}));
    EXPECT_EQ(response.toolCalls[1].name, "other_tool");
    EXPECT_EQ(response.toolCalls[2], (ToolCall{"", "forms.create", {}}));
    EXPECT_EQ(response.stopReason, QString("tool_use"));
    EXPECT_EQ(response.usage, (TokenUsage{12, 7}));
    EXPECT_FALSE(response.model.has_value());
    // An output of the wrong type gives a default response and does not throw.
    EXPECT_EQ(BedrockLlmProvider::decodeResponse({{"output", "none"}}, {}), ChatResponse());
}

TEST(ConverseMapping, OnlyAnthropicModelsAreToldAResultFailed)
{
    const ChatMessage results = ChatMessage::tool({{"t1", "reporting.query", QJsonObject{{"error", "bad"}}, true},
                                                   {"t2", "reporting.query", "plain text", false}});
    const QJsonArray toAnthropic = BedrockLlmProvider::toConverse(results, kDefaultModel)->value("content").toArray();
    // A JSON result travels as compact text, while a string goes unchanged, without added quotes.
    EXPECT_EQ(toAnthropic[0].toObject().value("toolResult").toObject(),
              QJsonObject({{"toolUseId", "t1"}, {"content", QJsonArray{QJsonObject{{"text", R"({"error":"bad"})"}}}},
                           {"status", "error"}}));
    EXPECT_EQ(toAnthropic[1].toObject().value("toolResult").toObject().value("content"),
              QJsonArray({QJsonObject{{"text", "plain text"}}}));
    // For other models the status key is left out, so the failure shows only in the result's text.
    const QJsonArray toOthers = BedrockLlmProvider::toConverse(results, "amazon.nova-pro-v1:0")->value("content").toArray();
    EXPECT_FALSE(toOthers[0].toObject().value("toolResult").toObject().contains("status"));
    EXPECT_EQ(BedrockLlmProvider::stringify(QJsonValue()), "");
    EXPECT_EQ(BedrockLlmProvider::stringify(QJsonArray{1, "a"}), R"([1,"a"])");
}

TEST(ConverseMapping, ToolResultsAndTheNextUserTextGoAsOneUserMessage)
{
    // Converse carries tool results in the user role and wants roles to alternate. The last three
    // messages therefore become one, with the tool result first and the two texts after it in
    // their order, and five messages shrink to three.
    const QJsonArray messages = converse({ChatMessage::user("How were sales?"),
                                          ChatMessage::assistant("", {{"t1", "reporting.query", {}}}, std::nullopt),
                                          ChatMessage::tool({{"t1", "reporting.query", QJsonObject{{"n", 1}}, false}}),
                                          ChatMessage::user("And yesterday?"), ChatMessage::user("Please.")});
    ASSERT_EQ(messages.size(), 3);
    const QJsonArray joined = messages[2].toObject().value("content").toArray();
    ASSERT_EQ(joined.size(), 3);
    EXPECT_TRUE(joined[0].toObject().contains("toolResult"));
    EXPECT_EQ(joined[1].toObject(), QJsonObject({{"text", "And yesterday?"}}));
    EXPECT_EQ(joined[2].toObject(), QJsonObject({{"text", "Please."}}));
    EXPECT_FALSE(test::converseProblem({{"messages", messages}, {"toolConfig", QJsonObject()}}).has_value());
}

// The provider as the application builds it, on a signed-in session, towards the Converse fake
// behind a relay the test can cut.
class BedrockAgainstFake : public testing::Test {
protected:
    void SetUp() override
    {
        fake.serveModel(kDefaultModel);
        signInWith({});
        // The handler answers at once with a fixed row, so a tool run always succeeds and its
        // result can be looked for in the next request.
        registry.registerTool({"reporting.query", "Runs one query", QJsonObject{{"type", "object"}},
                               [](QJsonObject) -> QCoro::Task<QJsonValue> {
                                   co_return QJsonObject{{"rows", QJsonArray{QJsonObject{{"total", 120}}}}};
                               }});
    }
    void TearDown() override
    {
        // A signature problem fails the test even if its own checks pass, unless the test has
        // announced bad signatures.
        if (!expectBadSignatures) {
            EXPECT_TRUE(fake.signatureProblems().isEmpty()) << fake.signatureProblems().join('\n').toStdString();
        }
    }

    // Lays extra over the full settings, signs in, and makes the fake accept the credentials that
    // result. A key in extra replaces the whole top-level value, so passing aiModels drops the
    // default models. A test may call it again after SetUp to change the settings.
    void signInWith(const QJsonObject& extra)
    {
        QJsonObject settings = test::FakeSignInService::fullSettings();
        for (auto it = extra.begin(); it != extra.end(); ++it)
            settings.insert(it.key(), it.value());
        s.service.setSettings(settings);
        s.signIn();
        credentials = test::runTask(s.provider.retrieve());
        fake.acceptCredentials(credentials);
    }

    // The parameters are taken by value because the task can outlive the statement that made it;
    // references to the caller's temporaries would dangle after the first suspension.
    QCoro::Task<ChatResponse> ask(QList<ChatMessage> messages, QList<ToolSpec> tools = {})
    {
        return provider.generate(std::move(messages), "reportingChat", "You answer questions about sales.",
                                 std::move(tools));
    }
    // Waits in real time until the next timer on the fake clock is exactly this far off. Advancing
    // earlier would move time before the timer exists, and the timer would then count from the new
    // time.
    bool waitForTimerIn(Clock::Duration due)
    {
        return test::waitUntil([&] { return s.clock.nextDueIn() == due; });
    }
    AgentSession chat(ConfirmationGateway& gateway, int maxIterations = 8)
    {
        AgentPromptOptions options;
        options.systemPrompt = QStringLiteral("You answer questions about sales.");
        options.maxToolIterations = maxIterations;
        return AgentSession(provider, registry, gateway,
                            AgentSessionConfig::withToolPrefixes({"reporting."}, {"reportingChat", "c1"}, options), sink,
                            s.clock);
    }
    // Needs at least one recorded request, since last() may not be called on an empty list.
    QJsonArray lastMessages() const { return fake.requests().last().json().value("messages").toArray(); }

    test::SignedInSession s;
    test::FakeConverseService fake;
    // Member order matters: the fake must have its port before the relay reads it, and the
    // provider below takes its address from the relay.
    test::TcpRelay relay{QStringLiteral("127.0.0.1"), static_cast<quint16>(fake.baseUrl().port())};
    AwsCredentials credentials;
    // Region and model are read through callbacks when a call is made, so a later signInWith takes
    // effect though the provider already exists.
    BedrockLlmProvider provider{[config = AppConfig(&s.provider)] { return config.region(); },
                                [config = AppConfig(&s.provider)](const QString& surface) { return config.aiModelFor(surface); },
                                s.provider, s.clock, relay.urlFor(fake.baseUrl())};
    ToolRegistry registry;
    test::RecordingAiLogSink sink;
    // With this gateway tool calls come back as proposals for the user.
    ReviewCardConfirmationGateway review;
    bool expectBadSignatures = false;
};

TEST_F(BedrockAgainstFake, TheServiceTakesOurBodyAndSignature)
{
    fake.replyNext(test::FakeConverseService::reply(
        "Let me look.", {test::FakeConverseService::toolUse("t1", "reporting_query", {{"sql", "SELECT 1"}})}));
    const ChatResponse response =
        test::runTask(ask({ChatMessage::user("How were sales?")}, {{"reporting.query", "Runs one query", {{"type", "object"}}}}));

    EXPECT_EQ(response.text, "Let me look.");
    ASSERT_EQ(response.toolCalls.size(), 1);
    // The tool name is registered again here because ask() was given the matching spec; the fake
    // sent it with an underscore.
    EXPECT_EQ(response.toolCalls[0], (ToolCall{"t1", "reporting.query", {{"sql", "SELECT 1"}}}));
    ASSERT_EQ(fake.requests().size(), 1);
    const test::RecordedRequest& request = fake.requests()[0];
    EXPECT_EQ(request.path, "/model/au.anthropic.claude-sonnet-4-6/converse");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.json().value("system"), QJsonArray({QJsonObject{{"text", "You answer questions about sales."}}}));
    EXPECT_EQ(request.json().value("messages"),
              QJsonArray({QJsonObject{{"role", "user"}, {"content", QJsonArray{QJsonObject{{"text", "How were sales?"}}}}}}));
}

TEST_F(BedrockAgainstFake, AnInferenceProfileArnIsSentAsOneSignedSegment)
{
    const QString arn =
        QStringLiteral("arn:aws:bedrock:ap-southeast-2:123456789012:inference-profile/au.anthropic.claude-sonnet-4-6");
    // The entry for another provider is passed over. Only the first colon ends the prefix, as the
    // ARN has colons of its own.
    signInWith({{"aiModels", QJsonObject{{"reportingChat", QJsonArray{"anthropic:claude", "bedrock:" + arn}}}}});
    fake.serveModel(arn);
    EXPECT_EQ(test::runTask(ask({ChatMessage::user("Sales?")})).text, "Done.");
    ASSERT_EQ(fake.requests().size(), 1);
    // The ARN contains a slash, which must be encoded to stay within one path segment, and the
    // signature has to cover that same encoded path.
    EXPECT_EQ(fake.requests()[0].path, fake.pathFor(arn));
    EXPECT_NE(fake.pathFor(arn), fake.pathFor(kDefaultModel));
}

TEST_F(BedrockAgainstFake, TwoUserMessagesInARowAreRefusedUnlessSentAsOne)
{
    // Built by hand because the provider would merge the two messages. It is signed correctly, so
    // the 400 comes from the order of roles and not from the signature.
    const QByteArray unmerged = QJsonDocument(QJsonObject{
        {"messages", QJsonArray{QJsonObject{{"role", "user"}, {"content", QJsonArray{QJsonObject{{"text", "a"}}}}},
                                QJsonObject{{"role", "user"}, {"content", QJsonArray{QJsonObject{{"text", "b"}}}}}}}})
                                    .toJson(QJsonDocument::Compact);
    QUrl address = relay.urlFor(fake.baseUrl());
    address.setPath(fake.pathFor(kDefaultModel));
    HttpClient http;
    const QNetworkRequest signedRequest = test::runTask(signedPostRequest(
        s.provider, s.clock, SigV4Signer("ap-southeast-2", "bedrock"), address, "application/json", unmerged));
    const HttpResponse refused = test::runTask(http.send(signedRequest, "POST", unmerged, 10s));
    EXPECT_EQ(refused.status, 400);
    ASSERT_EQ(fake.conversationProblems().size(), 1);
    EXPECT_TRUE(fake.conversationProblems()[0].contains("alternate between user and assistant"));

    EXPECT_EQ(test::runTask(ask({ChatMessage::user("a"), ChatMessage::user("b")})).text, "Done.");
    // The list of problems accumulates, so a count still at one means that the merged request
    // added none.
    EXPECT_EQ(fake.conversationProblems().size(), 1);
    ASSERT_EQ(lastMessages().size(), 1);
    EXPECT_EQ(lastMessages()[0].toObject().value("content").toArray().size(), 2);
}

TEST_F(BedrockAgainstFake, ATruncatedTurnIsFollowedByASendTheServiceTakes)
{
    fake.replyNext(test::FakeConverseService::reply("Checking.", {test::FakeConverseService::toolUse("t1", "reporting_query")}));
    // With a limit of one, the tool runs but the model is not asked again. The turn ends truncated
    // and the history ends with a tool result, which the next question must join.
    AgentSession session = chat(InlineConfirmationGateway::shared(), 1);
    EXPECT_TRUE(test::runTask(session.send("How were sales?")).truncated);
    EXPECT_EQ(test::runTask(session.send("And yesterday?")).text, "Done.");

    EXPECT_TRUE(fake.conversationProblems().isEmpty()) << fake.conversationProblems().join('\n').toStdString();
    ASSERT_EQ(lastMessages().size(), 3);
    const QJsonArray joined = lastMessages()[2].toObject().value("content").toArray();
    ASSERT_EQ(joined.size(), 2);
    EXPECT_EQ(joined[0].toObject().value("toolResult").toObject().value("toolUseId"), "t1");
    EXPECT_EQ(joined[1].toObject(), QJsonObject({{"text", "And yesterday?"}}));
}

TEST_F(BedrockAgainstFake, AProposalTurnIsFollowedByASendTheServiceTakes)
{
    // Neither call is run, yet Converse wants a result for each tool use in the message that
    // follows. The next send has to supply both, together with the text "Thanks", which makes
    // three messages.
    fake.replyNext(test::FakeConverseService::reply("", {test::FakeConverseService::toolUse("t1", "reporting_query"),
                                                         test::FakeConverseService::toolUse("t2", "reporting_query")}));
    AgentSession session = chat(review);
    EXPECT_EQ(test::runTask(session.send("Draft two reports")).proposals.size(), 2);
    EXPECT_EQ(test::runTask(session.send("Thanks")).text, "Done.");
    EXPECT_TRUE(fake.conversationProblems().isEmpty()) << fake.conversationProblems().join('\n').toStdString();
    EXPECT_EQ(lastMessages().size(), 3);
}

TEST_F(BedrockAgainstFake, FailedTurnsAreFollowedBySendsTheServiceTakes)
{
    // One session serves both failures, so the second part builds on the history left by the
    // first.
    AgentSession session = chat(InlineConfirmationGateway::shared());
    // Failed at once: the unanswered question goes.
    fake.answerNext(500, R"({"message":"Internal server error"})");
    EXPECT_THROW(test::runTask(session.send("How were sales?")), BedrockException);
    EXPECT_EQ(test::runTask(session.send("How were sales today?")).text, "Done.");
    EXPECT_EQ(lastMessages().size(), 1);

    // Failed after a tool ran: its result stays and joins the next question.
    fake.replyNext(test::FakeConverseService::reply("", {test::FakeConverseService::toolUse("t9", "reporting_query")}));
    // Answers are used in the order queued: first the tool call, then the 503 when the tool's
    // result is sent back.
    fake.answerNext(503, R"({"message":"Service unavailable"})");
    EXPECT_THROW(test::runTask(session.send("And yesterday?")), BedrockException);
    EXPECT_EQ(test::runTask(session.send("Try again")).text, "Done.");

    EXPECT_TRUE(fake.conversationProblems().isEmpty()) << fake.conversationProblems().join('\n').toStdString();
    const QJsonArray messages = lastMessages();
    // The five are the question about today, its answer, "And yesterday?", the tool call, and one
    // user message with the result and "Try again". The question that got the 500 is not among
    // them.
    ASSERT_EQ(messages.size(), 5);
    const QJsonArray joined = messages[4].toObject().value("content").toArray();
    ASSERT_EQ(joined.size(), 2);
    EXPECT_TRUE(joined[0].toObject().contains("toolResult"));
    EXPECT_EQ(joined[1].toObject(), QJsonObject({{"text", "Try again"}}));
}

TEST_F(BedrockAgainstFake, TwoTransportFailuresThenAReplyAfter250And750Ms)
{
    relay.cut();
    const qint64 start = s.clock.nowMicros();
    auto task = ask({ChatMessage::user("Sales?")});
    ASSERT_TRUE(waitForTimerIn(250ms));
    s.clock.advance(250ms);
    ASSERT_TRUE(waitForTimerIn(750ms));
    // The relay must be back before the clock moves, because that advance starts the third
    // attempt.
    relay.restore();
    s.clock.advance(750ms);
    EXPECT_EQ(test::runTask(std::move(task)).text, "Done.");
    // The waits add up to 250 + 750 ms, or 1,000,000 microseconds on the fake clock; real time
    // spent does not count. Only the third attempt reaches the fake.
    EXPECT_EQ(s.clock.nowMicros() - start, 1'000'000);
    EXPECT_EQ(fake.requests().size(), 1);
}

TEST_F(BedrockAgainstFake, AThirdTransportFailureIsARequestFailure)
{
    relay.cut();
    auto task = ask({ChatMessage::user("Sales?")});
    ASSERT_TRUE(waitForTimerIn(250ms));
    s.clock.advance(250ms);
    ASSERT_TRUE(waitForTimerIn(750ms));
    s.clock.advance(750ms);
    try {
        test::runTask(std::move(task));
        ADD_FAILURE() << "a call that never got through succeeded";
    } catch (const BedrockException& error) {
        EXPECT_TRUE(error.message().startsWith("bedrock request failed: ClientException: ")) << error.what();
        // No HTTP answer ever arrived, so the exception has no status to report.
        EXPECT_FALSE(error.status().has_value());
    }
}

TEST_F(BedrockAgainstFake, NoAnswerIn120SecondsFailsWithoutAnotherTry)
{
    // The fake records this request but holds back its answer. The test waits for the record
    // first, so that the timer it then reads is the one limiting the answer.
    fake.stallNext();
    auto task = ask({ChatMessage::user("Sales?")});
    ASSERT_TRUE(test::waitUntil([&] { return fake.requests().size() == 1; }));
    EXPECT_EQ(s.clock.nextDueIn(), Clock::Duration(120s));
    s.clock.advance(120s);
    try {
        test::runTask(std::move(task));
        ADD_FAILURE() << "a stalled call succeeded";
    } catch (const BedrockException& error) {
        EXPECT_EQ(error.message(), "no answer from the AI service after 120 s");
    }
    // A timeout ends the call at once, unlike a broken connection, which is tried up to three
    // times.
    EXPECT_EQ(fake.requests().size(), 1);
}

TEST_F(BedrockAgainstFake, AnErrorStatusIsReportedWithItsBodyAndNotTriedAgain)
{
    fake.answerNext(429, R"({"message":"Too many requests"})");
    try {
        test::runTask(ask({ChatMessage::user("Sales?")}));
        ADD_FAILURE() << "a refused call succeeded";
    } catch (const BedrockException& error) {
        EXPECT_EQ(error.status(), 429);
        // what() wraps the message and adds the status, while the message itself already quotes
        // the answer's body.
        EXPECT_STREQ(error.what(), R"(BedrockException(bedrock returned 429: {"message":"Too many requests"}, status 429))");
    }
    EXPECT_EQ(fake.requests().size(), 1);
}

TEST_F(BedrockAgainstFake, AnEmptyModelFailsBeforeAnyRequest)
{
    // With nothing after the prefix the model name is empty. The setting may be a plain string as
    // well as a list.
    signInWith({{"aiModels", QJsonObject{{"reportingChat", "bedrock:"}}}});
    try {
        test::runTask(ask({ChatMessage::user("Sales?")}));
        ADD_FAILURE() << "a call without a model was sent";
    } catch (const BedrockException& error) {
        EXPECT_EQ(error.message(),
                  "No AI model or region is set. The sign-in service sends them; see AppConfig.aiModelFor.");
    }
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(BedrockAgainstFake, ARefusedSignatureLeavesNoSecretInTheErrorTheLogOrTheTelemetry)
{
    // The fake now expects another secret key, so the provider's signature does not match and the
    // answer is 403. The session token is unchanged, and the fake quotes it in its answer.
    AwsCredentials other = credentials;
    other.secretAccessKey += "x";
    fake.acceptCredentials(other);
    expectBadSignatures = true;
    AgentSession session = chat(InlineConfirmationGateway::shared());
    DebugLoggerService debugLog(s.clock);
    QStringList texts;
    try {
        test::runTask(session.send("How were sales?"));
        ADD_FAILURE() << "a badly signed call succeeded";
    } catch (const BedrockException& error) {
        EXPECT_EQ(error.status(), 403);
        EXPECT_TRUE(error.message().contains("[redacted]")) << error.what();
        // Gathers the places where the error text ends up: the exception, the debug log and the
        // telemetry record. All of them are searched below.
        texts << QString::fromUtf8(error.what()) << error.message();
        // The screens' error funnel, which writes into the debug log.
        ErrorLogger(debugLog).logError(std::current_exception());
    }
    for (const DebugLogEntry& entry : debugLog.logs())
        texts << entry.toString();
    ASSERT_EQ(sink.records.size(), 1);
    texts << sink.records[0].error.value_or(QString()) << QString::fromUtf8(sink.records[0].toJson());

    ASSERT_EQ(fake.requests().size(), 1);
    const QString authorization = QString::fromUtf8(fake.requests()[0].header("Authorization"));
    // "Signature=" has 10 characters, and the rest of the header is the signature: 64 hex digits
    // of an HMAC-SHA256. The size check also catches a header without that label.
    const QString signature = authorization.mid(authorization.indexOf("Signature=") + 10);
    ASSERT_EQ(signature.size(), 64);
    // contains() is true for an empty string, so an empty token would fail the checks below for
    // the wrong reason.
    ASSERT_FALSE(credentials.sessionToken.isEmpty());
    // The service's answer did quote the token.
    ASSERT_TRUE(fake.signatureProblems()[0].contains(credentials.sessionToken));
    for (const QString& text : std::as_const(texts)) {
        EXPECT_FALSE(text.contains(credentials.sessionToken)) << text.toStdString();
        EXPECT_FALSE(text.contains(authorization)) << text.toStdString();
        EXPECT_FALSE(text.contains(signature)) << text.toStdString();
    }
}

}  // namespace
}  // namespace brelvo
