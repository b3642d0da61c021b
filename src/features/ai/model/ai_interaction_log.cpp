/*
 * Turns one turn with a model into the JSON object that is kept of it. copyWith gives a stamped
 * copy and leaves the original as it was; toJson then writes the members in the order of its
 * insert calls, with toolCallsJson and isoUtc shaping the parts. An optional member that holds
 * nothing leaves no key, while the tool lists and the usage are written even when empty or zero.
 */
#include "features/ai/model/ai_interaction_log.h"

#include "core/build_stamp.h"

namespace brelvo {

namespace {

// Only a missing value is left out: an optional holding an empty text still writes its key, with
// "".
void insertPresent(OrderedJsonObject& json, const QString& key, const std::optional<QString>& value)
{
    if (value)
        json.insert(key, *value);
}

}  // namespace

AiInteractionLog AiInteractionLog::copyWith(std::optional<QString> newId, std::optional<QString> newModelId,
                                            std::optional<QString> newSiteId,
                                            std::optional<QString> newUserId) const
{
    AiInteractionLog copy = *this;
    // These two are assigned unchecked, so passing nullopt clears an earlier id or modelId,
    // whereas siteId and userId below survive a nullopt.
    copy.id = std::move(newId);
    copy.modelId = std::move(newModelId);
    if (newSiteId)
        copy.siteId = std::move(newSiteId);
    if (newUserId)
        copy.userId = std::move(newUserId);
    copy.env = BuildStamp::environment();
    copy.appVersion = BuildStamp::appVersion();
    return copy;
}

QByteArray AiInteractionLog::toJson() const
{
    OrderedJsonObject json;
    insertPresent(json, QStringLiteral("id"), id);
    json.insert(QStringLiteral("surface"), surface)
        .insert(QStringLiteral("conversationId"), conversationId)
        .insert(QStringLiteral("turnIndex"), turnIndex)
        .insert(QStringLiteral("ts"), isoUtc(ts))
        .insert(QStringLiteral("latencyMs"), latencyMs);
    insertPresent(json, QStringLiteral("siteId"), siteId);
    insertPresent(json, QStringLiteral("userId"), userId);
    insertPresent(json, QStringLiteral("modelId"), modelId);
    insertPresent(json, QStringLiteral("env"), env);
    insertPresent(json, QStringLiteral("appVersion"), appVersion);
    insertPresent(json, QStringLiteral("systemPrompt"), systemPrompt);
    json.insert(QStringLiteral("userText"), userText);
    insertPresent(json, QStringLiteral("assistantText"), assistantText);
    json.insert(QStringLiteral("toolCalls"), toolCallsJson());
    QList<OrderedJsonObject> results;
    for (const ToolResult& result : toolResults)
        results.append(OrderedJsonObject()
                           .insert(QStringLiteral("name"), result.name)
                           .insert(QStringLiteral("isError"), result.isError)
                           .insert(QStringLiteral("content"), result.content));
    // With no tool results this writes an empty list, so the key is there for every turn.
    json.insert(QStringLiteral("toolResults"), results);
    insertPresent(json, QStringLiteral("stopReason"), stopReason);
    json.insert(QStringLiteral("usage"), OrderedJsonObject()
                                             .insert(QStringLiteral("inputTokens"), usage.inputTokens)
                                             .insert(QStringLiteral("outputTokens"), usage.outputTokens))
        .insert(QStringLiteral("truncated"), truncated);
    insertPresent(json, QStringLiteral("error"), error);
    return json.toJson();
}

QList<OrderedJsonObject> AiInteractionLog::toolCallsJson() const
{
    QList<OrderedJsonObject> calls;
    for (const ToolCall& call : toolCalls)
        calls.append(OrderedJsonObject().insert(QStringLiteral("name"), call.name).insert(QStringLiteral("input"), call.input));
    return calls;
}

QString AiInteractionLog::isoUtc(const QDateTime& time)
{
    // The quoted 'Z' is plain text in the pattern, so the conversion to UTC has to come first:
    // 01:59:59.500 at +02:00 on 5 March gives "2026-03-04T23:59:59.500Z".
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

}  // namespace brelvo
