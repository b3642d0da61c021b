#pragma once

// A language model that plays what the test scripted, one step per call: a reply with text and
// tool calls, or a failure. Past the script it repeats the last step, so a model that always
// calls a tool is one step. Every call is recorded as the provider received it.

#include "features/ai/services/llm_provider.h"

#include <QList>
#include <QString>

#include <exception>
#include <stdexcept>
#include <variant>
#include <vector>

namespace brelvo::test {

class ScriptedLlmProvider : public LlmProvider {
public:
    struct Call {
        QList<ChatMessage> messages;
        QString surface;
        QString system;
        QList<ToolSpec> tools;
    };
    using Step = std::variant<ChatResponse, std::exception_ptr>;

    static ChatResponse text(QString text, TokenUsage usage = {10, 5})
    {
        ChatResponse reply;
        reply.text = std::move(text);
        reply.stopReason = QStringLiteral("end_turn");
        reply.usage = usage;
        return reply;
    }
    static ChatResponse tools(QList<ToolCall> calls, QString text = {}, TokenUsage usage = {10, 5})
    {
        ChatResponse reply;
        reply.text = std::move(text);
        reply.toolCalls = std::move(calls);
        reply.stopReason = QStringLiteral("tool_use");
        reply.usage = usage;
        return reply;
    }
    template <typename E>
    static Step failure(E error)
    {
        return std::make_exception_ptr(std::move(error));
    }

    explicit ScriptedLlmProvider(std::vector<Step> steps = {}) : m_steps(std::move(steps)) {}
    void then(Step step) { m_steps.push_back(std::move(step)); }

    QCoro::Task<ChatResponse> generate(QList<ChatMessage> messages, QString surface, QString system,
                                       QList<ToolSpec> tools) override
    {
        m_calls.push_back({std::move(messages), std::move(surface), std::move(system), std::move(tools)});
        if (m_steps.empty())
            throw std::logic_error("the scripted model has nothing to say");
        const Step step = m_steps[std::min(m_next++, m_steps.size() - 1)];
        if (const auto* failure = std::get_if<std::exception_ptr>(&step))
            std::rethrow_exception(*failure);
        co_return std::get<ChatResponse>(step);
    }

    const std::vector<Call>& calls() const { return m_calls; }

private:
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    std::vector<Call> m_calls;
};

}  // namespace brelvo::test
