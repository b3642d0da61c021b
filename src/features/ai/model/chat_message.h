#pragma once

// The messages of a conversation with a language model, as every provider and session tells them.
// Names of tools are always the registered, dotted ones; a provider that cannot carry dots
// encodes them on its own wire.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

enum class ChatRole { user, assistant, tool };

// A file a user message carries: kind "pdf" or "image", its MIME type and bytes.
struct ChatAttachment {
    QString kind;
    QString mediaType;
    QByteArray bytes;

    bool operator==(const ChatAttachment&) const = default;
};

// A tool call the model asks for. `id` is the model service's own (empty when it gave none).
struct ToolCall {
    QString id;
    QString name;
    QJsonObject input;

    // {"id", "name", "input"}, for logging.
    QJsonObject toJson() const;
    // A call read from a reply: the id under `idKey`, the input only when it is a map.
    static ToolCall fromReply(const QJsonObject& json, const QString& idKey);

    bool operator==(const ToolCall&) const = default;
};

struct ToolResult {
    QString toolCallId;
    QString name;
    QJsonValue content;   // as a rule a map
    bool isError = false;

    bool operator==(const ToolResult&) const = default;
};

// One message. A user message has text and attachments, an assistant message text, tool calls
// and the service's raw payload, a tool message the results of the assistant's calls before it.
struct ChatMessage {
    QList<ToolResult> toolResults{};
    ChatRole role = ChatRole::user;
    std::optional<QString> text{};
    QList<ToolCall> toolCalls{};
    std::optional<QJsonObject> raw{};
    QList<ChatAttachment> attachments{};

    static ChatMessage user(QString text, QList<ChatAttachment> attachments = {});
    static ChatMessage assistant(QString text, QList<ToolCall> toolCalls, std::optional<QJsonObject> raw);
    static ChatMessage tool(QList<ToolResult> results);

    bool operator==(const ChatMessage&) const = default;
};

}  // namespace brelvo
