#pragma once

// One reply of a language model, with the tokens it cost.

#include "features/ai/model/chat_message.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

struct TokenUsage {
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;

    TokenUsage operator+(const TokenUsage& other) const
    {
        return {inputTokens + other.inputTokens, outputTokens + other.outputTokens};
    }
    TokenUsage& operator+=(const TokenUsage& other) { return *this = *this + other; }

    QJsonObject toJson() const;   // {"inputTokens", "outputTokens"}
    // A reply's "usage": numbers cut to whole tokens, a missing count 0; zero unless a map.
    static TokenUsage fromReply(const QJsonValue& usage);

    bool operator==(const TokenUsage&) const = default;
};

struct ChatResponse {
    QString text{};                       // empty when the reply had none
    std::optional<QJsonObject> raw{};     // the gateway's payload, sent back on the next call
    std::optional<QString> model{};       // "provider:model" when the gateway names it
    QList<ToolCall> toolCalls{};          // registered names, in the model's order
    std::optional<QString> stopReason{};
    TokenUsage usage{};

    bool operator==(const ChatResponse&) const = default;
};

}  // namespace brelvo
