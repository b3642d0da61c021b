/*
 * Sends AI calls over local HTTP to a fake gateway and checks the request body, the parsed reply
 * and the message or exception that each kind of failure gives. A relay stands between the two and
 * can cut the connection, and a fake clock drives timeouts and retry waits, so a test starts a
 * call, waits for its timer and then advances the clock. Settings come from the signed-in session
 * and are read when a call is made, so signing in again changes the route within a test. Later
 * tests put the gateway beside Bedrock behind the router and run a whole agent session on the
 * application's providers.
 */
#include "fake_converse_service.h"
#include "fake_lambda_service.h"
#include "recording_ai_log_sink.h"
#include "run_task.h"
#include "signed_in_session.h"
#include "tcp_relay.h"

#include "base/clock_provider.h"
#include "core/session/app_config.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "features/ai/services/agent_session.h"
#include "features/ai/services/ai_gateway_llm_provider.h"
#include "features/ai/services/routed_llm_provider.h"
#include "features/ai/services/tool_registry.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// Mixes sound and malformed parts: a string among the tool calls, a call without an id whose input
// is an array, and a fractional token count. The adjacent literals join into one JSON text.
const QByteArray kGatewayReply =
    R"({"ok":true,"text":"Sales were $120.","toolCalls":[{"id":"c2","name":"reporting.query","input":{"sql":"x"}},)"
    R"("junk",{"name":"forms.create","input":[1]}],"stopReason":"tool_use","usage":{"inputTokens":20.7,"outputTokens":4},)"
    R"("raw":{"turn":1},"provider":"bedrock","model":"claude-sonnet"})";

// The gateway fake behind a relay, named by the session's settings with the route on "gateway".
class GatewayAgainstFake : public testing::Test {
protected:
    void SetUp() override
    {
        gatewayFake.serve("/ai");
        converseFake.serveModel("au.anthropic.claude-sonnet-4-6");
        signInWith({});
    }
    void TearDown() override
    {
        // Runs after each test, so a request with a bad signature fails the test even if its own
        // assertions passed.
        EXPECT_TRUE(gatewayFake.signatureProblems().isEmpty()) << gatewayFake.signatureProblems().join('\n').toStdString();
        EXPECT_TRUE(converseFake.signatureProblems().isEmpty());
    }

    // Goes through the relay, so cutting the relay affects gateway traffic alone; the Bedrock
    // provider is given its fake's address directly.
    QString gatewayAddress() const { return relay.urlFor(gatewayFake.baseUrl()).toString() + "/ai"; }

    // Can be called again within a test to switch settings. Each sign-in fetches credentials anew
    // and gives them to both fakes, which check request signatures against them.
    void signInWith(const QJsonObject& extra)
    {
        QJsonObject settings = test::FakeSignInService::fullSettings();
        settings.insert("aiApiUrl", gatewayAddress());
        settings.insert("aiRoute", "gateway");
        // Applied last, so a test's value replaces the default: {"aiApiUrl", ""} blanks the
        // address set above.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            settings.insert(it.key(), it.value());
        s.service.setSettings(settings);
        s.signIn();
        const AwsCredentials credentials = test::runTask(s.provider.retrieve());
        gatewayFake.acceptCredentials(credentials);
        converseFake.acceptCredentials(credentials);
    }

    // Hands back the provider's task without awaiting it, so a test can move the clock while the
    // call is under way and collect the outcome later.
    QCoro::Task<ChatResponse> ask(LlmProvider& provider)
    {
        return provider.generate({ChatMessage::user("How were sales?")}, "reportingChat", "", {});
    }

    // Catches just the gateway's own exception; another type, such as a transport failure, escapes
    // and fails the test.
    AiGatewayException refusal()
    {
        try {
            test::runTask(ask(gateway));
        } catch (const AiGatewayException& error) {
            return error;
        }
        ADD_FAILURE() << "the gateway's call did not fail";
        return AiGatewayException("");
    }

    // Call this before advancing the clock: a timer set after the advance would count from the
    // later time and not fall due.
    bool waitForTimerIn(Clock::Duration due)
    {
        return test::waitUntil([&] { return s.clock.nextDueIn() == due; });
    }

    // The order of these members matters, as they are initialised from top to bottom: the relay
    // reads the gateway fake's port, and the provider takes the session's credentials and clock.
    test::SignedInSession s;
    test::FakeLambdaService gatewayFake;
    test::FakeConverseService converseFake;
    test::TcpRelay relay{QStringLiteral("127.0.0.1"), static_cast<quint16>(gatewayFake.baseUrl().port())};
    // Read through a lambda at the time of a call, so a test can change or clear the shop without
    // building a new provider.
    std::optional<QString> site = QStringLiteral("s1");
    AiGatewayLlmProvider gateway{[config = AppConfig(&s.provider)] { return config.aiApiUrl(); }, [this] { return site; },
                                 s.provider, s.clock};
};

TEST_F(GatewayAgainstFake, TheConversationGoesInTheGatewaysFormAndTheReplyIsRead)
{
    gatewayFake.answerNext(200, kGatewayReply);
    // One message of each role. The image's bytes "jpg" must arrive Base64-encoded, as "anBn", and
    // the assistant's raw payload must go back as it was.
    const QList<ChatMessage> messages{
        ChatMessage::user("Read this", {{"image", "image/jpeg", "jpg"}}),
        ChatMessage::assistant("Looking", {{"c1", "reporting.query", {{"sql", "SELECT 1"}}}}, QJsonObject{{"provider", "x"}}),
        ChatMessage::tool({{"c1", "reporting.query", QJsonObject{{"rows", QJsonArray{}}}, false}}),
    };
    const ChatResponse reply = test::runTask(
        gateway.generate(messages, "reportingChat", "", {{"reporting.query", "Runs one query", {{"type", "object"}}}}));

    ASSERT_EQ(gatewayFake.requests().size(), 1);
    EXPECT_EQ(gatewayFake.requests()[0].path, "/ai");
    // Compared as text, so key order and the empty "system" count too. The limit of 4096 tokens is
    // sent although the call names none.
    EXPECT_EQ(gatewayFake.requests()[0].body,
              R"({"siteId":"s1","surface":"reportingChat","system":"","messages":[{"role":"user","text":"Read this",)"
              R"("attachments":[{"kind":"image","mediaType":"image/jpeg","data":"anBn"}]},{"role":"assistant",)"
              R"("text":"Looking","toolCalls":[{"id":"c1","name":"reporting.query","input":{"sql":"SELECT 1"}}],)"
              R"("raw":{"provider":"x"}},{"role":"tool","results":[{"toolCallId":"c1","content":{"rows":[]},)"
              R"("isError":false}]}],"tools":[{"name":"reporting.query","description":"Runs one query",)"
              R"("inputSchema":{"type":"object"}}],"maxTokens":4096})");

    EXPECT_EQ(reply.text, "Sales were $120.");
    // Three entries came in; the string "junk" is skipped without failing the reply.
    ASSERT_EQ(reply.toolCalls.size(), 2);
    EXPECT_EQ(reply.toolCalls[0], (ToolCall{"c2", "reporting.query", {{"sql", "x"}}}));
    // A missing id becomes empty and an input that is no object becomes an empty one, but the call
    // itself is kept.
    EXPECT_EQ(reply.toolCalls[1], (ToolCall{"", "forms.create", {}}));
    EXPECT_EQ(reply.stopReason, QString("tool_use"));
    // The fraction is cut off, not rounded: 20.7 becomes 20.
    EXPECT_EQ(reply.usage, (TokenUsage{20, 4}));
    EXPECT_EQ(reply.raw, QJsonObject({{"turn", 1}}));
    // Joined from the reply's provider and model fields with a colon.
    EXPECT_EQ(reply.model, QString("bedrock:claude-sonnet"));
}

struct GatewayRefusal {
    const char* name;
    int status;
    QByteArray body;
    QByteArray contentType;
    QString message;
    // Empty when the reply carries no code, as with an HTML page.
    std::optional<QString> code;
};

class GatewayRefusals : public GatewayAgainstFake, public testing::WithParamInterface<GatewayRefusal> {};

TEST_P(GatewayRefusals, GiveStaffTheirSentenceAndAreNotTriedAgain)
{
    const GatewayRefusal& refused = GetParam();
    gatewayFake.answerNext(refused.status, refused.body, refused.contentType);
    const AiGatewayException error = refusal();
    EXPECT_EQ(error.message(), refused.message);
    EXPECT_EQ(error.code(), refused.code);
    EXPECT_EQ(error.status(), refused.status);
    // An answer that arrived is final, even a 500 or 502; the provider repeats a call after
    // transport failures, not after refusals.
    EXPECT_EQ(gatewayFake.requests().size(), 1);
}

// The code picks the sentence: site_forbidden comes with status 200 and no_sites with 403, yet
// both read the same. The unknown code "boom" gets the general sentence and is still passed on,
// while a page that is not JSON is reported by its status.
INSTANTIATE_TEST_SUITE_P(
    Gateway, GatewayRefusals,
    testing::Values(
        GatewayRefusal{"AllowanceUsedUp", 429, R"({"ok":false,"code":"ai_limit"})", "application/json",
                       "Today's AI allowance for this shop is used up. It starts again tomorrow.", "ai_limit"},
        GatewayRefusal{"OkFalseIsARefusal", 200, R"({"ok":false,"code":"site_forbidden"})", "application/json",
                       "This sign-in cannot use this shop.", "site_forbidden"},
        GatewayRefusal{"NoSites", 403, R"({"code":"no_sites"})", "application/json", "This sign-in cannot use this shop.",
                       "no_sites"},
        GatewayRefusal{"AnHtmlPage", 502, "<html><body>Bad Gateway</body></html>", "text/html",
                       "The AI service answered oddly (502).", std::nullopt},
        GatewayRefusal{"AnythingElse", 500, R"({"ok":false,"code":"boom"})", "application/json",
                       "The AI service did not answer. Try again in a moment.", "boom"}),
    [](const testing::TestParamInfo<GatewayRefusal>& info) { return std::string(info.param.name); });

TEST_F(GatewayAgainstFake, WithoutAnAddressOrAShopNothingIsSent)
{
    site.reset();
    EXPECT_EQ(refusal().message(), "Open a shop first.");
    // A shop id that is present but empty counts as no shop, just like a missing one.
    site = QString();
    EXPECT_EQ(refusal().message(), "Open a shop first.");
    // The shop is set again first, so that the address is the one thing missing.
    site = "s1";
    signInWith({{"aiApiUrl", ""}});
    EXPECT_EQ(refusal().message(), "The AI service is not set up here.");
    EXPECT_TRUE(gatewayFake.requests().isEmpty());
}

TEST_F(GatewayAgainstFake, NoAnswerIn120SecondsFailsWithoutAnotherTry)
{
    gatewayFake.stallNext();
    auto task = ask(gateway);
    // Wait for the request to arrive before looking at the clock, so that the timer checked next
    // belongs to a call in flight.
    ASSERT_TRUE(test::waitUntil([&] { return gatewayFake.requests().size() == 1; }));
    EXPECT_EQ(s.clock.nextDueIn(), Clock::Duration(120s));
    s.clock.advance(120s);
    try {
        test::runTask(std::move(task));
        ADD_FAILURE() << "a stalled call succeeded";
    } catch (const AiGatewayException& error) {
        EXPECT_EQ(error.message(), "No answer from the AI service after 120 s.");
    }
    // A timeout is not followed by a second request, unlike a broken connection.
    EXPECT_EQ(gatewayFake.requests().size(), 1);
}

TEST_F(GatewayAgainstFake, TransportFailuresAreTriedTwiceMoreThenReachTheCallerUnchanged)
{
    relay.cut();
    auto task = ask(gateway);
    // The first try fails at once; the second follows after 250 ms and the third after another 750
    // ms. Each timer has to exist before the clock moves.
    ASSERT_TRUE(waitForTimerIn(250ms));
    s.clock.advance(250ms);
    ASSERT_TRUE(waitForTimerIn(750ms));
    s.clock.advance(750ms);
    // The last transport error keeps its own type and is not wrapped in an AiGatewayException.
    EXPECT_THROW(test::runTask(std::move(task)), HttpTransportException);

    gatewayFake.answerNext(200, kGatewayReply);
    relay.restore();
    // The same provider object works again once the connection is back, so a failed call leaves
    // nothing behind that blocks the next.
    EXPECT_EQ(test::runTask(ask(gateway)).text, "Sales were $120.");
}

TEST_F(GatewayAgainstFake, TheRouteIsReadAtEveryCall)
{
    BedrockLlmProvider* bedrock = nullptr;
    auto toBedrock = std::make_unique<BedrockLlmProvider>([] { return QStringLiteral("ap-southeast-2"); },
                                                          [](const QString&) { return QStringLiteral("au.anthropic.claude-sonnet-4-6"); },
                                                          s.provider, s.clock, converseFake.baseUrl());
    bedrock = toBedrock.get();
    ASSERT_NE(bedrock, nullptr);
    // Takes ownership of both providers. The two settings lambdas are asked at each call, which is
    // why signing in again below is enough to change the road.
    RoutedLlmProvider routed(
        std::move(toBedrock),
        std::make_unique<AiGatewayLlmProvider>([config = AppConfig(&s.provider)] { return config.aiApiUrl(); },
                                               [] { return std::optional<QString>("s1"); }, s.provider, s.clock),
        [config = AppConfig(&s.provider)] { return config.aiViaGateway(); },
        [config = AppConfig(&s.provider)] { return config.aiSetUp(); });

    gatewayFake.answerNext(200, kGatewayReply);
    EXPECT_EQ(test::runTask(ask(routed)).text, "Sales were $120.");
    // The gateway's address is still set here, so the route setting alone sends this call to
    // Bedrock, whose fake answers "Done.".
    signInWith({{"aiRoute", "bedrock"}});
    EXPECT_EQ(test::runTask(ask(routed)).text, "Done.");
    // "gateway" without an address is no gateway.
    signInWith({{"aiApiUrl", ""}});
    EXPECT_EQ(test::runTask(ask(routed)).text, "Done.");
    // Totals for the whole test so far: one call went to the gateway, and the two after the
    // settings changed went to Bedrock.
    EXPECT_EQ(gatewayFake.requests().size(), 1);
    EXPECT_EQ(converseFake.requests().size(), 2);

    // Settings that name no road and no model: nothing goes out, and the refusal says what to set.
    signInWith({{"aiRoute", ""}, {"aiApiUrl", ""}});
    try {
        test::runTask(ask(routed));
        ADD_FAILURE() << "a shop without AI settings reached a model";
    } catch (const AiNotSetUpException& refused) {
        EXPECT_TRUE(refused.userMessage().startsWith("The AI assistant is not set up for this shop"));
        EXPECT_TRUE(refused.userMessage().contains("bedrockModelId"));
    }
    // Unchanged from before, so the refused call did not reach the model service.
    EXPECT_EQ(converseFake.requests().size(), 2);
    // A model id alone is enough: with neither route nor address, the call goes to Bedrock.
    signInWith({{"aiRoute", ""}, {"aiApiUrl", ""}, {"bedrockModelId", "au.anthropic.claude-sonnet-4-6"}});
    EXPECT_EQ(test::runTask(ask(routed)).text, "Done.");
    routed.close();
}

TEST_F(GatewayAgainstFake, TheApplicationsProviderTakesTheShopFromTheSessionAndLabelsTheTelemetry)
{
    // The credentials and the clock belong to the fixture, so the shared pointers get deleters
    // that do nothing; the container must not free them.
    ProviderContainer container{std::vector<Override>{
        awsCredentialProviderProvider.overrideWithValue(
            std::shared_ptr<AwsCredentialProvider>(&s.provider, [](AwsCredentialProvider*) {})),
        clockProvider.overrideWithValue(std::shared_ptr<Clock>(&s.clock, [](Clock*) {}))}};
    // Differs from the fixture's "s1", so finding "s7" in the request shows that the id came from
    // the container's current shop.
    container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("s7"));
    ToolRegistry& registry = container.read(toolRegistryProvider);
    registry.registerTool({"reporting.query", "Runs one query", QJsonObject{{"type", "object"}},
                           [](QJsonObject) -> QCoro::Task<QJsonValue> { co_return QJsonObject{{"rows", QJsonArray{}}}; }});
    test::RecordingAiLogSink telemetry;
    AgentPromptOptions options;
    options.systemPrompt = QStringLiteral("You answer questions about sales.");
    AgentSession session(container.read(llmProviderProvider), registry, InlineConfirmationGateway::shared(),
                         AgentSessionConfig::withToolPrefixes({"reporting."}, {"reportingChat", "c1"}, options), telemetry,
                         s.clock);

    gatewayFake.answerNext(200, R"({"ok":true,"text":"Quiet day.","provider":"bedrock","model":"claude-sonnet",)"
                                R"("raw":{"turn":1},"usage":{"inputTokens":5,"outputTokens":2}})");
    EXPECT_EQ(test::runTask(session.send("How were sales?")).text, "Quiet day.");
    ASSERT_EQ(gatewayFake.requests().size(), 1);
    EXPECT_EQ(gatewayFake.requests()[0].json().value("siteId"), "s7");
    // The registered reporting tool matches the session's prefix and so travels with the request.
    EXPECT_EQ(gatewayFake.requests()[0].json().value("tools").toArray().size(), 1);
    ASSERT_EQ(telemetry.records.size(), 1);
    EXPECT_EQ(telemetry.records[0].modelId, QString("bedrock:claude-sonnet"));

    // The gateway gets its payload back with the next turn.
    gatewayFake.answerNext(200, R"({"ok":true,"text":"Still quiet."})");
    test::runTask(session.send("And now?"));
    const QJsonArray replayed = gatewayFake.requests()[1].json().value("messages").toArray();
    // The first question, its answer and the new question; index 1 is the answer, whose raw
    // payload must return unchanged.
    ASSERT_EQ(replayed.size(), 3);
    EXPECT_EQ(replayed[1].toObject().value("raw"), QJsonObject({{"turn", 1}}));
}

}  // namespace
}  // namespace brelvo
