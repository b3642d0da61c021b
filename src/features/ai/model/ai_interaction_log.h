#pragma once

// What one turn with a language model leaves behind: what was asked, what came back, which
// tools ran, how long it took and what it cost.

#include "features/ai/model/chat_message.h"
#include "features/ai/model/chat_response.h"
#include "utils/ordered_json.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

struct AiInteractionLog {
    QString surface;
    QString conversationId;
    int turnIndex = 0;
    QDateTime ts;                 // when the turn started
    qint64 latencyMs = 0;
    std::optional<QString> systemPrompt{};
    QString userText;
    std::optional<QString> assistantText{};   // absent when empty
    QList<ToolCall> toolCalls{};
    QList<ToolResult> toolResults{};
    std::optional<QString> stopReason{};
    TokenUsage usage{};
    bool truncated = false;
    std::optional<QString> error{};
    std::optional<QString> id{};        // set by the sink
    std::optional<QString> siteId{};    // set by the sink
    std::optional<QString> userId{};    // set by the sink
    std::optional<QString> modelId{};
    std::optional<QString> env{};
    std::optional<QString> appVersion{};

    // `id` and `modelId` replaced, `siteId` and `userId` replaced when given, and the build's
    // environment and version stamped.
    AiInteractionLog copyWith(std::optional<QString> newId, std::optional<QString> newModelId,
                              std::optional<QString> newSiteId, std::optional<QString> newUserId) const;

    // The stored object: every text whole, keys in their fixed order.
    QByteArray toJson() const;
    // {"name", "input"} for each call, as both stores keep them.
    QList<OrderedJsonObject> toolCallsJson() const;

    // UTC, milliseconds and "Z": "2026-03-04T23:59:59.500Z".
    static QString isoUtc(const QDateTime& time);
};

}  // namespace brelvo
