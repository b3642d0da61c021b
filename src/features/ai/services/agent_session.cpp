#include "features/ai/services/agent_session.h"

#include "features/ai/model/ai_interaction_log.h"
#include "features/ai/services/ai_log_sink.h"
#include "utils/log_categories.h"
#include "features/ai/services/llm_provider.h"
#include "features/ai/services/tool_registry.h"
#include "utils/error_logger.h"

#include <stdexcept>

namespace brelvo {

namespace {

// The session went while its send was suspended: nothing of it may be touched any more.
class AgentSessionClosed : public std::runtime_error {
public:
    AgentSessionClosed() : std::runtime_error("The conversation was closed") {}
};

// A progress callback's failure is the caller's affair, never the turn's.
template <typename Callback, typename Argument>
void notify(const Callback& callback, const Argument& argument)
{
    if (!callback)
        return;
    try {
        callback(argument);
    } catch (...) {
    }
}

std::optional<QString> unlessEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

}  // namespace

AgentSessionConfig::AgentSessionConfig(ToolFilter toolFilter, AgentTelemetryContext telemetry,
                                       AgentPromptOptions options)
    : m_toolFilter(std::move(toolFilter)), m_maxToolIterations(options.maxToolIterations),
      m_telemetry(std::move(telemetry))
{
    if (options.systemPromptBuilder) {
        m_systemPromptBuilder = std::move(options.systemPromptBuilder);
        return;
    }
    m_systemPromptBuilder = [prompt = std::move(options.systemPrompt)] {
        if (!prompt)
            throw std::logic_error("An agent session needs a system prompt or a prompt builder");
        return *prompt;
    };
}

AgentSessionConfig AgentSessionConfig::withToolPrefixes(QStringList prefixes, AgentTelemetryContext telemetry,
                                                        AgentPromptOptions options)
{
    auto admits = [prefixes = std::move(prefixes)](const QString& name) {
        for (const QString& prefix : prefixes)
            if (name.startsWith(prefix))
                return true;
        return false;
    };
    return AgentSessionConfig(std::move(admits), std::move(telemetry), std::move(options));
}

// What one send has gathered so far; telemetry reads it whether the turn ended or failed.
struct AgentSession::Turn {
    int turnIndex = 0;
    QString userText;
    QString systemPrompt;
    QDateTime started;
    qint64 startMicros = 0;
    QString text;
    std::optional<QString> stopReason;
    std::optional<QString> model;
    TokenUsage usage;
    QList<ToolCall> calls;
    QList<ToolResult> results;
    AgentTurnResult result;
};

AgentSession::AgentSession(LlmProvider& provider, ToolRegistry& registry, ConfirmationGateway& gateway,
                           AgentSessionConfig config, AiLogSink& sink, Clock& clock)
    : m_provider(provider), m_registry(registry), m_gateway(gateway), m_config(std::move(config)), m_sink(sink),
      m_clock(clock), m_tasks([](std::exception_ptr) {})
{
}

QCoro::Task<AgentTurnResult> AgentSession::send(QString text, OnToolStart onToolStart, OnToolDone onToolDone)
{
    const CancellationToken alive = m_tasks.token();
    Turn turn;
    // First, so that a session without a prompt fails before anything has changed.
    turn.systemPrompt = m_config.systemPrompt();
    const QList<ToolSpec> tools = resolveTools();
    QStringList offered;
    for (const ToolSpec& tool : tools)
        offered.append(tool.name);
    const qsizetype historyBefore = m_history.size();
    m_history.append(ChatMessage::user(text));
    turn.turnIndex = m_turnIndex;
    turn.userText = text;
    turn.started = m_clock.nowUtc();
    turn.startMicros = m_clock.nowMicros();

    std::exception_ptr failure;
    try {
        for (int iteration = 0;;) {
            const ChatResponse reply =
                co_await m_provider.generate(m_history, m_config.telemetry().surface, turn.systemPrompt, tools);
            if (alive.isCancelled())
                throw AgentSessionClosed();
            turn.usage += reply.usage;
            turn.stopReason = reply.stopReason;
            turn.text = reply.text;
            if (reply.model)
                turn.model = reply.model;
            turn.calls += reply.toolCalls;
            m_history.append(ChatMessage::assistant(reply.text, reply.toolCalls, reply.raw));
            if (reply.toolCalls.isEmpty())
                break;

            QList<ToolResult> results;
            bool proposed = false;
            for (qsizetype index = 0; index < reply.toolCalls.size(); ++index) {
                const ToolCall& call = reply.toolCalls[index];
                if (index >= maxCallsPerReply) {
                    // A reply that asks for hundreds of calls runs a few; the model may ask again.
                    const QJsonObject error{
                        {"error", QStringLiteral("Not run: one reply runs at most %1 tool calls. Ask for the rest in "
                                                 "your next reply.")
                                      .arg(maxCallsPerReply)}};
                    turn.result.outcomes.append(ToolOutcome{true, call, error, nullptr});
                    results.append({call.id, call.name, error, true});
                    continue;
                }
                notify(onToolStart, call);
                ToolOutcome outcome;
                std::optional<QString> toolFailure;
                try {
                    // Refused before the gateway, so a name the session never offered becomes no proposal.
                    if (!m_config.admitsTool(call.name))
                        throw ToolNotFoundException(call.name, offered);
                    outcome = co_await m_gateway.handle(call, invoker());
                } catch (...) {
                    toolFailure = ErrorLogger::errorText(std::current_exception());
                }
                if (alive.isCancelled())
                    throw AgentSessionClosed();
                if (toolFailure) {
                    // The model reads the failure and the turn goes on.
                    const QJsonObject error{{"error", *toolFailure}};
                    outcome = ToolOutcome{true, call, error, nullptr};
                    results.append({call.id, call.name, error, true});
                } else if (outcome.executed) {
                    results.append({call.id, call.name, outcome.result.value_or(QJsonValue()), false});
                } else {
                    proposed = true;
                    turn.result.proposals.append(outcome.proposal);
                    results.append({call.id, call.name, QJsonObject{{"status", "pending_user_confirmation"}}, false});
                }
                turn.result.outcomes.append(outcome);
                notify(onToolDone, outcome);
            }
            turn.results += results;
            m_history.append(ChatMessage::tool(results));
            // Every call of the reply was handled first, so one reply can leave several proposals.
            if (proposed)
                break;
            if (++iteration >= m_config.maxToolIterations()) {
                turn.result.truncated = true;
                break;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.isCancelled())
        std::rethrow_exception(failure ? failure : std::make_exception_ptr(AgentSessionClosed()));

    if (failure) {
        // A user message the model never answered would stand beside the next one, which
        // Converse refuses; what the model did answer stays, so tools that ran are not run again.
        if (m_history.size() == historyBefore + 1)
            m_history.removeLast();
        emitLog(turn, ErrorLogger::errorText(failure));
        ++m_turnIndex;
        std::rethrow_exception(failure);
    }
    turn.result.text = turn.text;
    emitLog(turn, std::nullopt);
    ++m_turnIndex;
    co_return turn.result;
}

QList<ToolSpec> AgentSession::resolveTools() const
{
    QList<ToolSpec> tools;
    for (const ToolDefinition& tool : m_registry.all())
        if (m_config.admitsTool(tool.name))
            tools.append(ToolSpec::fromDefinition(tool));
    return tools;
}

ConfirmationGateway::Invoke AgentSession::invoker() const
{
    // Through the registry, not the session: a proposal may be confirmed after the session went.
    // Only the tools the session offered run, whatever name the model sends back.
    return [&registry = m_registry, admits = m_config.toolFilter()](ToolCall call) {
        return registry.call(call.name, std::move(call.input), admits);
    };
}

void AgentSession::emitLog(const Turn& turn, const std::optional<QString>& error)
{
    if (dynamic_cast<const NullAiLogSink*>(&m_sink))
        return;
    try {
        AiInteractionLog log;
        log.surface = m_config.telemetry().surface;
        log.conversationId = m_config.telemetry().conversationId;
        log.turnIndex = turn.turnIndex;
        log.ts = turn.started;
        log.latencyMs = (m_clock.nowMicros() - turn.startMicros) / 1000;
        log.systemPrompt = turn.systemPrompt;
        log.userText = turn.userText;
        log.assistantText = unlessEmpty(turn.text);
        log.toolCalls = turn.calls;
        log.toolResults = turn.results;
        log.stopReason = turn.stopReason;
        log.usage = turn.usage;
        log.truncated = turn.result.truncated;
        log.error = error;
        log.modelId = turn.model;
        // Started, not awaited: the turn's result never waits for or depends on telemetry.
        m_tasks.start(m_sink.record(std::move(log)));
    } catch (...) {
        qCInfo(lcAi) << "a turn's telemetry record could not be built";
    }
}

}  // namespace brelvo
