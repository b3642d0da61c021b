/*
 * Runs agent turns against a scripted model, registered tool handlers, a fake clock and a
 * recording telemetry sink, so that each turn is repeatable. A test queues the model's replies,
 * runs send() to its end and then compares the returned result, the conversation history, the
 * requests the model received and the log records. Replies are consumed in the order they were
 * queued, so a reply must be in place before the model call that needs it. With the inline gateway
 * tools run within the turn; with the review gateway they become proposals, which the test
 * confirms or rejects afterwards.
 */
#include "fake_clock.h"
#include "recording_ai_log_sink.h"
#include "run_task.h"
#include "scripted_llm_provider.h"

#include "features/ai/services/agent_session.h"
#include "features/ai/services/bedrock_llm_provider.h"
#include "features/ai/services/tool_registry.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>

namespace brelvo {
namespace {

using namespace std::chrono_literals;
using test::ScriptedLlmProvider;

// Reduces a history to its roles, so that the shape of a turn, such as {U, A, T, A}, can be
// compared in one assertion whatever the texts are.
QList<ChatRole> rolesOf(const QList<ChatMessage>& messages)
{
    QList<ChatRole> roles;
    for (const ChatMessage& message : messages)
        roles.append(message.role);
    return roles;
}

const ChatRole U = ChatRole::user;
const ChatRole A = ChatRole::assistant;
const ChatRole T = ChatRole::tool;

// Results, proposals and progress callbacks are told apart by the call's id, so a test that issues
// several queries gives each its own. The SQL is not executed; the handler just echoes it.
ToolCall query(const QString& id = QStringLiteral("q1"))
{
    return {id, "reporting.query", {{"sql", "SELECT sum(total) FROM sales"}}};
}

// A reporting chat's tools beside one of another feature, a fake clock, and the telemetry the
// session hands over.
class AgentSessionTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The handler changes the fixture's own counter and clock, so a test can see both that it
        // ran and how much time it took.
        registry.registerTool({"reporting.query", "Runs one query", QJsonObject{{"type", "object"}},
                               [this](QJsonObject input) -> QCoro::Task<QJsonValue> {
                                   ++queriesRun;
                                   // Gives a turn its duration: the telemetry test expects exactly
                                   // 1500 ms for a turn with one query.
                                   clock.advance(1500ms);
                                   co_return QJsonObject{{"rows", QJsonArray{QJsonObject{{"total", 120}}}},
                                                         {"sql", input.value("sql")}};
                               }});
        registry.registerTool({"reporting.fail", "Always refuses", QJsonObject{{"type", "object"}},
                               [](QJsonObject) -> QCoro::Task<QJsonValue> {
                                   throw AppException("No such report");
                                   // Never reached, but needed: without a co_ keyword the lambda
                                   // would be no coroutine, and the exception would leave the
                                   // plain call instead of surfacing when the task is awaited.
                                   co_return QJsonValue();
                               }});
        // Its name lies outside the "reporting." prefix that session() offers, so formsRun has to
        // stay 0 even when the model asks for this tool.
        registry.registerTool({"forms.create", "Another feature's", QJsonObject{{"type", "object"}},
                               [this](QJsonObject) -> QCoro::Task<QJsonValue> {
                                   ++formsRun;
                                   co_return QJsonObject();
                               }});
    }

    // Sessions made in one test share the fixture's model, registry, sink and clock, so queued
    // replies, log records and counters carry over from one to the next. The conversation history
    // does not; each session starts its own.
    AgentSession session(ConfirmationGateway& gateway, int maxIterations = 8)
    {
        AgentPromptOptions options;
        options.systemPrompt = QStringLiteral("You answer questions about sales.");
        options.maxToolIterations = maxIterations;
        return AgentSession(model, registry, gateway,
                            AgentSessionConfig::withToolPrefixes({"reporting."}, {"reportingChat", "conv0000000001"},
                                                                 options),
                            sink, clock);
    }

    // Locals of a test body are destroyed before the fixture's members, so these outlive the
    // sessions that tests create on the stack.
    test::FakeClock clock;
    ToolRegistry registry;
    ScriptedLlmProvider model;
    test::RecordingAiLogSink sink;
    ReviewCardConfirmationGateway review;
    // Counted inside the handlers, so the numbers show what really ran, independent of what
    // outcomes and tool results report.
    int queriesRun = 0;
    int formsRun = 0;
};

// One row describes a single send() in a new session: what the model answers, how the session is
// set up, and what must hold afterwards.
struct TurnCase {
    const char* name;
    std::vector<ScriptedLlmProvider::Step> steps;
    // True sends the calls to the review gateway, which holds them as proposals; false runs them
    // inline.
    bool review;
    int maxIterations;
    // Counts requests to the model, not tool calls. A reply with tools leads to a further request
    // unless the iteration cap or pending proposals end the turn.
    std::size_t modelCalls;
    QList<ChatRole> history;
    // Holds what is particular to the row; the test body asserts what all rows have in common.
    std::function<void(const AgentTurnResult&, const QList<ChatMessage>&)> check;
};

class AgentTurns : public AgentSessionTest, public testing::WithParamInterface<TurnCase> {};

TEST_P(AgentTurns, RunTheirToolsAndEndWhereTheyShould)
{
    const TurnCase& turn = GetParam();
    for (const auto& step : turn.steps)
        model.then(step);
    // The gateways are different classes, so one branch is cast to their base to give the
    // conditional a common type.
    AgentSession chat = session(turn.review ? static_cast<ConfirmationGateway&>(review)
                                            : InlineConfirmationGateway::shared(),
                                turn.maxIterations);
    const AgentTurnResult result = test::runTask(chat.send("How were sales today?"));

    EXPECT_EQ(model.calls().size(), turn.modelCalls);
    EXPECT_EQ(rolesOf(chat.history()), turn.history);
    // One send moves the index by one, however many model calls and tools it took.
    EXPECT_EQ(chat.turnIndex(), 1);
    // ASSERT stops the test here if the record is missing, because the next lines index into the
    // list.
    ASSERT_EQ(sink.records.size(), 1);
    EXPECT_EQ(sink.records[0].truncated, result.truncated);
    // This holds for the rows with a throwing or unknown tool too: a tool's failure is told to the
    // model and is no failure of the turn.
    EXPECT_FALSE(sink.records[0].error.has_value());
    turn.check(result, chat.history());
}

INSTANTIATE_TEST_SUITE_P(
    Session, AgentTurns,
    testing::Values(
        TurnCase{"TextOnly",
                 {ScriptedLlmProvider::text("Sales were $120.")},
                 false,
                 8,
                 1,
                 {U, A},
                 [](const AgentTurnResult& result, const QList<ChatMessage>&) {
                     EXPECT_EQ(result.text, "Sales were $120.");
                     EXPECT_TRUE(result.outcomes.isEmpty());
                     EXPECT_TRUE(result.proposals.isEmpty());
                     EXPECT_FALSE(result.truncated);
                 }},
        // The last allowed iteration's tools still run; the model sees them only on the next send.
        TurnCase{"TheIterationCapEndsATurnOfToolCalls",
                 {ScriptedLlmProvider::tools({query()}, "Let me look.")},
                 false,
                 1,
                 1,
                 {U, A, T},
                 [](const AgentTurnResult& result, const QList<ChatMessage>& history) {
                     // With a cap of 1 the first reply uses up the turn: its query runs, no second
                     // request follows, and the history ends with the tool message. The text is
                     // then that of the last reply received.
                     EXPECT_TRUE(result.truncated);
                     EXPECT_EQ(result.text, "Let me look.");
                     ASSERT_EQ(result.outcomes.size(), 1);
                     EXPECT_TRUE(result.outcomes[0].executed);
                     EXPECT_EQ(history.last().toolResults[0].content.toObject().value("rows").toArray().size(), 1);
                 }},
        TurnCase{"TwoProposalsThroughTheReviewGatewayEndTheTurn",
                 {ScriptedLlmProvider::tools({query("p1"), query("p2")})},
                 true,
                 8,
                 1,
                 {U, A, T},
                 [](const AgentTurnResult& result, const QList<ChatMessage>& history) {
                     // The turn stops after one model call although the cap of 8 leaves room, and
                     // that does not count as truncated: it waits for the user, not for more
                     // iterations.
                     ASSERT_EQ(result.proposals.size(), 2);
                     // Compares pointers, so two calls to the same tool must give two separate
                     // proposals that can be settled one by one.
                     EXPECT_NE(result.proposals[0], result.proposals[1]);
                     EXPECT_EQ(result.proposals[0]->status, ProposalStatus::pending);
                     EXPECT_FALSE(result.truncated);
                     ASSERT_EQ(result.outcomes.size(), 2);
                     for (const ToolOutcome& outcome : result.outcomes) {
                         EXPECT_FALSE(outcome.executed);
                         EXPECT_FALSE(outcome.result.has_value());
                     }
                     // Calls that did not run still get a result each, under their own id, so no
                     // call in the assistant's message stays unanswered in the history.
                     ASSERT_EQ(history.last().toolResults.size(), 2);
                     for (const ToolResult& pending : history.last().toolResults) {
                         EXPECT_EQ(pending.content.toObject(), QJsonObject({{"status", "pending_user_confirmation"}}));
                         EXPECT_FALSE(pending.isError);
                     }
                     EXPECT_EQ(history.last().toolResults[1].toolCallId, "p2");
                 }},
        TurnCase{"AThrowingHandlerIsAnErrorResultAndTheTurnGoesOn",
                 {ScriptedLlmProvider::tools({{"f1", "reporting.fail", {}}}), ScriptedLlmProvider::text("No report.")},
                 false,
                 8,
                 2,
                 {U, A, T, A},
                 [](const AgentTurnResult& result, const QList<ChatMessage>& history) {
                     EXPECT_EQ(result.text, "No report.");
                     ASSERT_EQ(result.outcomes.size(), 1);
                     // Executed means that the handler was started, not that it succeeded; a call
                     // held as a proposal reports false instead.
                     EXPECT_TRUE(result.outcomes[0].executed);
                     EXPECT_EQ(result.outcomes[0].result, QJsonValue(QJsonObject{{"error", "No such report"}}));
                     // In {U, A, T, A} index 2 is the tool message, and its first entry answers
                     // the one call f1.
                     const ToolResult& failed = history[2].toolResults[0];
                     EXPECT_EQ(failed.content.toObject(), QJsonObject({{"error", "No such report"}}));
                     EXPECT_TRUE(failed.isError);
                     EXPECT_EQ(failed.toolCallId, "f1");
                 }},
        TurnCase{"AnUnknownToolTellsTheModelWhatIsKnown",
                 {ScriptedLlmProvider::tools({{"x1", "x.y", {}}}), ScriptedLlmProvider::text("Sorry.")},
                 false,
                 8,
                 2,
                 {U, A, T, A},
                 [](const AgentTurnResult&, const QList<ChatMessage>& history) {
                     // The list names the tools this session offers. The registered forms.create
                     // is absent from it, so the model does not learn of another feature's tools.
                     const ToolResult& failed = history[2].toolResults[0];
                     EXPECT_TRUE(failed.isError);
                     EXPECT_EQ(failed.content.toObject().value("error").toString(),
                               "ToolNotFoundException: \"x.y\" not registered. Known tools: [reporting.query, "
                               "reporting.fail]");
                 }}),
    [](const testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

// A model may name any tool, also one another feature registered; the session runs only what it
// offered, at once or as a proposal, and a reply runs a bounded number of calls.
TEST_F(AgentSessionTest, OnlyOfferedToolsRunAndAReplyRunsAtMostTen)
{
    // Both gateways are tried because they treat an offered call differently: one would run it at
    // once, the other would hold it as a proposal. A tool that was not offered must be refused
    // before either happens. A new session per round keeps the tool message at index 2.
    for (ConfirmationGateway* gateway : {static_cast<ConfirmationGateway*>(&InlineConfirmationGateway::shared()),
                                         static_cast<ConfirmationGateway*>(&review)}) {
        model.then(ScriptedLlmProvider::tools({{"f1", "forms.create", {{"title", "Fridge"}}}}));
        model.then(ScriptedLlmProvider::text("Done."));
        AgentSession chat = session(*gateway);
        const AgentTurnResult result = test::runTask(chat.send("Make a form"));
        EXPECT_EQ(formsRun, 0);
        EXPECT_TRUE(result.proposals.isEmpty());
        const ToolResult& refused = chat.history()[2].toolResults[0];
        EXPECT_TRUE(refused.isError);
        EXPECT_EQ(refused.content.toObject().value("error").toString(),
                  "ToolNotFoundException: \"forms.create\" not registered. Known tools: [reporting.query, "
                  "reporting.fail]");
    }
    // The registry itself refuses the same way for a caller's filter.
    EXPECT_THROW(test::runTask(registry.call("forms.create", {},
                                             [](const QString& name) { return name.startsWith("reporting."); })),
                 ToolNotFoundException);
    EXPECT_EQ(formsRun, 0);

    // Ids q0 to q199 let the assertions tell by position which calls ran, which were refused and
    // whether their order was kept.
    QList<ToolCall> many;
    for (int i = 0; i < 200; ++i)
        many.append(query(QStringLiteral("q%1").arg(i)));
    model.then(ScriptedLlmProvider::tools(many));
    model.then(ScriptedLlmProvider::text("Plenty."));
    AgentSession chat = session(InlineConfirmationGateway::shared());
    const AgentTurnResult result = test::runTask(chat.send("Everything, one by one"));
    // The counter was still 0 before this send, since the loop above named no query, so it equals
    // the runs of this one reply.
    EXPECT_EQ(queriesRun, AgentSession::maxCallsPerReply);
    EXPECT_EQ(AgentSession::maxCallsPerReply, 10);
    // The 190 calls over the limit are not dropped: each gets an outcome and an error result,
    // which keeps calls and results paired.
    ASSERT_EQ(result.outcomes.size(), 200);
    const QList<ToolResult>& results = chat.history()[2].toolResults;
    ASSERT_EQ(results.size(), 200);
    // The boundary: index 9 is the tenth call and the last to run, index 10 is the first to be
    // refused.
    EXPECT_FALSE(results[9].isError);
    EXPECT_TRUE(results[10].isError);
    EXPECT_EQ(results[199].toolCallId, "q199");
    EXPECT_TRUE(results[199].content.toObject().value("error").toString().contains("at most 10 tool calls"));
    EXPECT_EQ(result.text, "Plenty.");
}

TEST_F(AgentSessionTest, EachSendOffersThePrefixesToolsAndBuildsThePromptAfresh)
{
    int built = 0;
    AgentPromptOptions options;
    options.systemPrompt = QStringLiteral("never used: the builder wins");
    // The counter in the text shows when the prompt is built: "Prompt 1" and then "Prompt 2" means
    // once for each send, not once for the session.
    options.systemPromptBuilder = [&built] { return QStringLiteral("Prompt %1").arg(++built); };
    // No tool is registered under "siteRules."; such a prefix adds nothing to the offer and is no
    // error.
    AgentSession chat(model, registry, InlineConfirmationGateway::shared(),
                      AgentSessionConfig::withToolPrefixes({"reporting.", "siteRules."}, {"reportingChat", "c"}, options),
                      sink, clock);
    model.then(ScriptedLlmProvider::text("One."));
    test::runTask(chat.send("first"));
    test::runTask(chat.send("second"));

    ASSERT_EQ(model.calls().size(), 2u);
    EXPECT_EQ(model.calls()[0].system, "Prompt 1");
    EXPECT_EQ(model.calls()[1].system, "Prompt 2");
    EXPECT_EQ(model.calls()[1].surface, "reportingChat");
    QStringList offered;
    for (const ToolSpec& tool : model.calls()[0].tools)
        offered.append(tool.name);
    // The offer keeps the order in which SetUp registered the tools and leaves out forms.create.
    EXPECT_EQ(offered, QStringList({"reporting.query", "reporting.fail"}));
    // The second send replays the whole conversation.
    EXPECT_EQ(rolesOf(model.calls()[1].messages), QList<ChatRole>({U, A, U}));
    EXPECT_EQ(chat.turnIndex(), 2);
    ASSERT_EQ(sink.records.size(), 2);
    // A record carries the zero-based index of its own turn, while turnIndex() is already the next
    // one: after two sends the session says 2 and the second record says 1.
    EXPECT_EQ(sink.records[1].turnIndex, 1);
}

TEST_F(AgentSessionTest, ASessionWithoutAPromptFailsBeforeTheModelIsCalled)
{
    // Built straight from a filter that accepts each name, without prompt options, so there is
    // neither a fixed prompt nor a builder.
    AgentSession chat(model, registry, InlineConfirmationGateway::shared(),
                      AgentSessionConfig([](const QString&) { return true; }, {"reportingChat", "c"}), sink, clock);
    // Queued so that a session which did reach the model would get a normal answer and then fail
    // the expectations below.
    model.then(ScriptedLlmProvider::text("unused"));
    EXPECT_THROW(test::runTask(chat.send("hello")), std::logic_error);
    EXPECT_TRUE(model.calls().empty());
    // The check comes before the turn begins: no user message is kept and no index is used up,
    // unlike a turn whose model call fails.
    EXPECT_TRUE(chat.history().isEmpty());
    EXPECT_EQ(chat.turnIndex(), 0);
}

TEST_F(AgentSessionTest, TheTurnsTelemetryTellsWhatHappened)
{
    // Read before the send, because the query moves the clock; ts must be the time at which the
    // turn began, not when it was logged.
    const QDateTime start = clock.nowUtc();
    ChatResponse first = ScriptedLlmProvider::tools({query()}, "Looking.", {100, 20});
    first.model = "bedrock:claude";
    model.then(first);
    model.then(ScriptedLlmProvider::text("Sales were $120.", {150, 30}));
    AgentSession chat = session(InlineConfirmationGateway::shared());
    test::runTask(chat.send("How were sales today?"));

    ASSERT_EQ(sink.records.size(), 1);
    const AiInteractionLog& log = sink.records[0];
    EXPECT_EQ(log.surface, "reportingChat");
    EXPECT_EQ(log.conversationId, "conv0000000001");
    EXPECT_EQ(log.turnIndex, 0);
    EXPECT_EQ(log.ts, start);
    EXPECT_EQ(log.latencyMs, 1500);   // the tool took 1.5 s on the clock
    EXPECT_EQ(log.systemPrompt, QString("You answer questions about sales."));
    EXPECT_EQ(log.userText, "How were sales today?");
    // The text of the final reply; the earlier "Looking." is not joined to it.
    EXPECT_EQ(log.assistantText, QString("Sales were $120."));
    ASSERT_EQ(log.toolCalls.size(), 1);
    ASSERT_EQ(log.toolResults.size(), 1);
    EXPECT_EQ(log.toolResults[0].name, "reporting.query");
    EXPECT_EQ(log.stopReason, QString("end_turn"));
    // Summed over the turn's two model calls: 100 + 150 input tokens and 20 + 30 output tokens.
    EXPECT_EQ(log.usage, (TokenUsage{250, 50}));
    // The last model label any reply named.
    EXPECT_EQ(log.modelId, QString("bedrock:claude"));
    EXPECT_FALSE(log.truncated);
    EXPECT_FALSE(log.id.has_value());
}

TEST_F(AgentSessionTest, AFailedFirstCallLeavesTheHistoryAsItWas)
{
    // A first turn that succeeds gives the history some content, so restoring it can be told apart
    // from clearing it.
    model.then(ScriptedLlmProvider::text("Hello."));
    model.then(ScriptedLlmProvider::failure(BedrockException("bedrock returned 503: busy", 503)));
    AgentSession chat = session(InlineConfirmationGateway::shared());
    test::runTask(chat.send("hi"));
    // A copy, not a reference, so the failing send cannot change what it is compared with.
    const QList<ChatMessage> before = chat.history();

    try {
        test::runTask(chat.send("How were sales today?"));
        ADD_FAILURE() << "the failure did not reach the caller";
    } catch (const BedrockException& error) {
        EXPECT_EQ(error.status(), 503);
    }
    // The failed turn's user message is taken back, so asking again does not put the same question
    // into the conversation twice.
    EXPECT_EQ(chat.history(), before);
    // The failed turn still uses up an index and leaves a log record, so the records' numbering
    // stays in step with the sends.
    EXPECT_EQ(chat.turnIndex(), 2);
    ASSERT_EQ(sink.records.size(), 2);
    EXPECT_EQ(sink.records[1].error, QString("bedrock returned 503: busy"));
    EXPECT_EQ(sink.records[1].turnIndex, 1);
    EXPECT_EQ(sink.records[1].usage, TokenUsage{});
}

TEST_F(AgentSessionTest, AFailedSecondCallKeepsWhatTheFirstIterationDid)
{
    model.then(ScriptedLlmProvider::tools({query()}, "Looking.", {100, 20}));
    model.then(ScriptedLlmProvider::failure(BedrockException("bedrock returned 500: oops", 500)));
    AgentSession chat = session(InlineConfirmationGateway::shared());

    EXPECT_THROW(test::runTask(chat.send("How were sales today?")), BedrockException);
    // Once a tool has run, its messages stay: taking them back would hide from the model a call
    // that really took place.
    EXPECT_EQ(rolesOf(chat.history()), QList<ChatRole>({U, A, T}));
    EXPECT_EQ(queriesRun, 1);
    EXPECT_EQ(chat.turnIndex(), 1);
    ASSERT_EQ(sink.records.size(), 1);
    const AiInteractionLog& log = sink.records[0];
    // Just the first call's tokens, as the failed one brought no reply to count.
    EXPECT_EQ(log.usage, (TokenUsage{100, 20}));
    EXPECT_EQ(log.error, QString("bedrock returned 500: oops"));
    EXPECT_EQ(log.assistantText, QString("Looking."));
    EXPECT_EQ(log.toolResults.size(), 1);
    EXPECT_FALSE(log.truncated);
}

TEST_F(AgentSessionTest, ProgressCallbacksHearEachCallAndTheirFailuresChangeNothing)
{
    model.then(ScriptedLlmProvider::tools({query("q1"), {"f1", "reporting.fail", {}}}));
    model.then(ScriptedLlmProvider::text("Done."));
    AgentSession chat = session(InlineConfirmationGateway::shared());
    QStringList heard;
    const AgentTurnResult result = test::runTask(chat.send(
        "go", [&heard](const ToolCall& call) { heard.append("start " + call.id); },
        [&heard](const ToolOutcome& outcome) {
            heard.append("done " + outcome.call.id);
            // Thrown for both calls, after a success and after a failed tool; the turn must still
            // run the second tool and ask the model again.
            throw std::runtime_error("the screen went away");
        }));
    // The order also shows that calls run one after another: q1 is done before f1 starts.
    EXPECT_EQ(heard, QStringList({"start q1", "done q1", "start f1", "done f1"}));
    EXPECT_EQ(result.text, "Done.");
    EXPECT_EQ(result.outcomes.size(), 2);
    EXPECT_EQ(model.calls().size(), 2u);
}

TEST_F(AgentSessionTest, AProposalRunsOnceWhenConfirmedAndNeverAfterARejection)
{
    model.then(ScriptedLlmProvider::tools({query("p1"), query("p2")}));
    AgentSession chat = session(review);
    const AgentTurnResult result = test::runTask(chat.send("Make the report"));
    ASSERT_EQ(result.proposals.size(), 2);
    ToolProposal& first = *result.proposals[0];
    ToolProposal& second = *result.proposals[1];
    EXPECT_EQ(queriesRun, 0);

    const QJsonValue ran = test::runTask(review.confirm(first));
    EXPECT_EQ(ran.toObject().value("rows").toArray().size(), 1);
    EXPECT_EQ(queriesRun, 1);
    EXPECT_EQ(first.status, ProposalStatus::confirmed);
    // The refusal has to come from confirm() itself. Its task is not awaited here, so an exception
    // stored inside the task would go unnoticed and the failure line would be reached.
    try {
        (void)review.confirm(first);
        ADD_FAILURE() << "a confirmed proposal ran again";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Proposal already confirmed");
    }
    // Rejecting a settled proposal neither throws nor changes it, whereas confirming one a second
    // time throws.
    ReviewCardConfirmationGateway::reject(first);
    EXPECT_EQ(first.status, ProposalStatus::confirmed);

    ReviewCardConfirmationGateway::reject(second);
    EXPECT_EQ(second.status, ProposalStatus::rejected);
    EXPECT_THROW((void)review.confirm(second), std::logic_error);

    // Made by hand for a tool that does exist: a matching name is not enough, the gateway runs
    // just the proposals it created itself.
    ToolProposal stranger{query("s1")};
    try {
        (void)review.confirm(stranger);
        ADD_FAILURE() << "a proposal the gateway never made ran";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Unknown proposal for reporting.query");
    }
    EXPECT_EQ(queriesRun, 1);
    // Nothing tells the model: the conversation keeps the pending results.
    EXPECT_EQ(chat.history().last().toolResults[0].content.toObject().value("status"), "pending_user_confirmation");
}

TEST_F(AgentSessionTest, AConfirmedProposalRunsAfterItsSessionWentAndItsFailureReachesTheCaller)
{
    model.then(ScriptedLlmProvider::tools({query("p1"), {"f1", "reporting.fail", {}}}));
    // Declared outside the block so that the proposals live on when the session is destroyed at
    // its end.
    QList<std::shared_ptr<ToolProposal>> proposals;
    {
        AgentSession chat = session(review);
        proposals = test::runTask(chat.send("Make the report")).proposals;
    }
    ASSERT_EQ(proposals.size(), 2);
    EXPECT_EQ(test::runTask(review.confirm(*proposals[0])).toObject().value("rows").toArray().size(), 1);
    // Inside a turn this exception would become an error result for the model; after a
    // confirmation there is no turn, so it goes to whoever confirmed.
    EXPECT_THROW(test::runTask(review.confirm(*proposals[1])), AppException);
    // The status stays confirmed although the handler failed, so a failed proposal cannot be
    // confirmed again.
    EXPECT_EQ(proposals[1]->status, ProposalStatus::confirmed);
    // The gateway keeps settled proposals in its list, as the same objects and in the order they
    // were made.
    EXPECT_EQ(review.proposals(), proposals);
}

}  // namespace
}  // namespace brelvo
