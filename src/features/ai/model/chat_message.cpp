/*
 * Builds the messages of a conversation and moves tool calls to and from JSON. Each factory starts
 * from a default ChatMessage and fills just what its role carries.
 */
#include "features/ai/model/chat_message.h"

namespace brelvo {

QJsonObject ToolCall::toJson() const
{
    return {{"id", id}, {"name", name}, {"input", input}};
}

ToolCall ToolCall::fromReply(const QJsonObject& json, const QString& idKey)
{
    // Nothing throws on a malformed reply: an input that is not an object becomes an empty one,
    // and an id or name that is not text becomes an empty text.
    const QJsonValue input = json.value(QStringLiteral("input"));
    return {json.value(idKey).toString(), json.value(QStringLiteral("name")).toString(),
            input.isObject() ? input.toObject() : QJsonObject()};
}

ChatMessage ChatMessage::user(QString text, QList<ChatAttachment> attachments)
{
    // The role is not set because ChatMessage starts as a user message.
    ChatMessage message;
    message.text = std::move(text);
    message.attachments = std::move(attachments);
    return message;
}

ChatMessage ChatMessage::assistant(QString text, QList<ToolCall> toolCalls, std::optional<QJsonObject> raw)
{
    ChatMessage message;
    message.role = ChatRole::assistant;
    message.text = std::move(text);
    message.toolCalls = std::move(toolCalls);
    message.raw = std::move(raw);
    return message;
}

ChatMessage ChatMessage::tool(QList<ToolResult> results)
{
    ChatMessage message;
    message.role = ChatRole::tool;
    message.toolResults = std::move(results);
    return message;
}

}  // namespace brelvo
