#pragma once

// One conversation between a feature and a language model in which the model may call the
// feature's tools. Each send is one user turn: the model answers, its tool calls run (or wait
// for the user) and their results go back, until it answers without a tool, a proposal waits,
// or the iteration limit is reached. Every turn, failed ones included, leaves one telemetry
// record.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "features/ai/model/chat_message.h"
#include "features/ai/model/tool_spec.h"
#include "features/ai/services/confirmation_gateway.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

class AiLogSink;
class LlmProvider;
class ToolRegistry;

// Labels every telemetry record of a session; callers make a new idGen14 id per conversation.
struct AgentTelemetryContext {
    QString surface;
    QString conversationId;
};

// What a session is opened with besides its tools and telemetry. A given builder wins over the
// fixed prompt; with neither, every send fails before the model is called.
struct AgentPromptOptions {
    std::optional<QString> systemPrompt{};
    std::function<QString()> systemPromptBuilder{};
    int maxToolIterations = 8;
};

class AgentSessionConfig {
public:
    using ToolFilter = std::function<bool(const QString& toolName)>;

    AgentSessionConfig(ToolFilter toolFilter, AgentTelemetryContext telemetry, AgentPromptOptions options = {});
    // Admits the tools whose names start with any of `prefixes` ("reporting.").
    static AgentSessionConfig withToolPrefixes(QStringList prefixes, AgentTelemetryContext telemetry,
                                               AgentPromptOptions options = {});

    bool admitsTool(const QString& name) const { return m_toolFilter(name); }
    const ToolFilter& toolFilter() const { return m_toolFilter; }
    // Calls the builder: a prompt may change between turns.
    QString systemPrompt() const { return m_systemPromptBuilder(); }
    int maxToolIterations() const { return m_maxToolIterations; }
    const AgentTelemetryContext& telemetry() const { return m_telemetry; }

private:
    std::function<QString()> m_systemPromptBuilder;
    ToolFilter m_toolFilter;
    int m_maxToolIterations;
    AgentTelemetryContext m_telemetry;
};

struct AgentTurnResult {
    QString text;                                       // the model's last reply of the turn
    QList<ToolOutcome> outcomes;                        // every call of the turn, in handling order
    QList<std::shared_ptr<ToolProposal>> proposals;     // waiting for the user; empty unless they ended it
    bool truncated = false;                             // the iteration limit ended it
};

class AgentSession {
public:
    // The most tool calls one model reply runs; the rest get an error result.
    static constexpr int maxCallsPerReply = 10;

    using OnToolStart = std::function<void(const ToolCall&)>;
    using OnToolDone = std::function<void(const ToolOutcome&)>;

    // Borrows the provider, registry and sink (application-lived) and the gateway (the
    // controller's); the controller that opened it owns it.
    AgentSession(LlmProvider& provider, ToolRegistry& registry, ConfirmationGateway& gateway, AgentSessionConfig config,
                 AiLogSink& sink, Clock& clock = Clock::system());

    // One user turn. The callbacks hear each call before and each outcome after it is handled;
    // what they throw is ignored. A failed model call is thrown on unchanged, after telemetry.
    // Callers never start a send while the previous one runs.
    QCoro::Task<AgentTurnResult> send(QString text, OnToolStart onToolStart = {}, OnToolDone onToolDone = {});

    const QList<ChatMessage>& history() const { return m_history; }
    int turnIndex() const { return m_turnIndex; }
    const AgentSessionConfig& config() const { return m_config; }

private:
    struct Turn;

    QList<ToolSpec> resolveTools() const;
    ConfirmationGateway::Invoke invoker() const;
    void emitLog(const Turn& turn, const std::optional<QString>& error);

    LlmProvider& m_provider;
    ToolRegistry& m_registry;
    ConfirmationGateway& m_gateway;
    AgentSessionConfig m_config;
    AiLogSink& m_sink;
    Clock& m_clock;
    int m_turnIndex = 0;
    QList<ChatMessage> m_history;
    TaskScope m_tasks;   // the telemetry records started; last, so it goes first
};

}  // namespace brelvo
