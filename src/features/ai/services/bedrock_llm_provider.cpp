#include "features/ai/services/bedrock_llm_provider.h"

#include "core/clients/signed_lambda_post.h"
#include "core/clients/transport_retry.h"
#include "exceptions/format_exception.h"
#include "utils/ordered_json.h"
#include "utils/sig_v4_signer.h"

#include <QJsonDocument>

namespace brelvo {

namespace {

QString bedrockText(const QString& message, std::optional<int> status)
{
    QString text = QStringLiteral("BedrockException(") + message;
    if (status)
        text += QStringLiteral(", status ") + QString::number(*status);
    return text + QLatin1Char(')');
}

QJsonObject bytesSource(const QByteArray& bytes)
{
    return {{"bytes", QString::fromLatin1(bytes.toBase64())}};
}

QJsonObject attachmentBlock(const ChatAttachment& attachment, int position)
{
    if (attachment.kind == QLatin1String("pdf"))
        return {{"document", QJsonObject{{"format", "pdf"},
                                         {"name", QStringLiteral("document-%1").arg(position)},
                                         {"source", bytesSource(attachment.bytes)}}}};
    const QString format = attachment.mediaType.mid(attachment.mediaType.lastIndexOf(QLatin1Char('/')) + 1);
    return {{"image", QJsonObject{{"format", format}, {"source", bytesSource(attachment.bytes)}}}};
}

std::optional<QJsonObject> userMessage(const ChatMessage& message)
{
    const QString text = message.text.value_or(QString());
    if (text.isEmpty() && message.attachments.isEmpty())
        return std::nullopt;
    QJsonArray blocks;
    for (int i = 0; i < message.attachments.size(); ++i)
        blocks.append(attachmentBlock(message.attachments[i], i + 1));
    blocks.append(QJsonObject{{"text", text.isEmpty() ? QStringLiteral("Read the attached pages.") : text}});
    return QJsonObject{{"role", "user"}, {"content", blocks}};
}

std::optional<QJsonObject> assistantMessage(const ChatMessage& message)
{
    QJsonArray blocks;
    if (message.text && !message.text->isEmpty())
        blocks.append(QJsonObject{{"text", *message.text}});
    for (const ToolCall& call : message.toolCalls)
        blocks.append(QJsonObject{{"toolUse", QJsonObject{{"toolUseId", call.id},
                                                          {"name", BedrockLlmProvider::encodeToolName(call.name)},
                                                          {"input", call.input}}}});
    if (blocks.isEmpty())
        return std::nullopt;
    return QJsonObject{{"role", "assistant"}, {"content", blocks}};
}

std::optional<QJsonObject> toolMessage(const ChatMessage& message, const QString& modelId)
{
    QJsonArray blocks;
    for (const ToolResult& result : message.toolResults) {
        QJsonObject block{{"toolUseId", result.toolCallId},
                          {"content", QJsonArray{QJsonObject{{"text", BedrockLlmProvider::stringify(result.content)}}}}};
        if (result.isError && BedrockLlmProvider::takesToolStatus(modelId))
            block.insert(QStringLiteral("status"), QStringLiteral("error"));
        blocks.append(QJsonObject{{"toolResult", block}});
    }
    if (blocks.isEmpty())
        return std::nullopt;
    return QJsonObject{{"role", "user"}, {"content", blocks}};
}

QJsonValue member(const QJsonValue& value, const QString& key)
{
    return value.isObject() ? value.toObject().value(key) : QJsonValue();
}

}  // namespace

BedrockException::BedrockException(QString message, std::optional<int> status)
    : AppException(message), m_status(status), m_text(bedrockText(message, status).toUtf8())
{
}

BedrockLlmProvider::BedrockLlmProvider(RegionReader region, ModelResolver models, AwsCredentialProvider& credentials,
                                       Clock& clock, QUrl endpoint)
    : m_region(std::move(region)), m_models(std::move(models)), m_credentials(credentials), m_clock(clock),
      m_endpoint(std::move(endpoint))
{
}

QCoro::Task<ChatResponse> BedrockLlmProvider::generate(QList<ChatMessage> messages, QString surface, QString system,
                                                       QList<ToolSpec> tools)
{
    const QString modelId = m_models(surface);
    const QString region = m_region();
    if (modelId.isEmpty() || region.isEmpty())
        throw BedrockException(
            QStringLiteral("No AI model or region is set. The sign-in service sends them; see AppConfig.aiModelFor."));
    const QUrl address = modelAddress(region, modelId);
    QHash<QString, QString> names;
    for (const ToolSpec& tool : tools)
        names.insert(encodeToolName(tool.name), tool.name);
    // Encoded once; every attempt sends the same bytes.
    const QByteArray body =
        QJsonDocument(requestBody(messages, system, tools, modelId)).toJson(QJsonDocument::Compact);

    QNetworkRequest sent;
    HttpResponse response;
    try {
        response = co_await retryingTransportFailures(m_clock, [&]() -> QCoro::Task<HttpResponse> {
            // Signed afresh for every attempt: the credentials may have been renewed meanwhile.
            sent = co_await signedPostRequest(m_credentials, m_clock, SigV4Signer(region, QStringLiteral("bedrock")),
                                              address, "application/json", body);
            co_return co_await m_http->send(sent, "POST", body, kTimeout, m_clock);
        });
    } catch (const TimeoutException&) {
        throw BedrockException(QStringLiteral("no answer from the AI service after 120 s"));
    } catch (const std::exception& failure) {
        throw BedrockException(QStringLiteral("bedrock request failed: ")
                               + withoutSignedSecrets(QString::fromUtf8(failure.what()), sent));
    }
    if (response.status != 200)
        throw BedrockException(QStringLiteral("bedrock returned %1: %2")
                                   .arg(response.status)
                                   .arg(withoutSignedSecrets(QString::fromUtf8(response.body), sent)),
                               response.status);
    QJsonParseError parseError;
    const QJsonDocument reply = QJsonDocument::fromJson(response.body, &parseError);
    if (!reply.isObject())
        throw FormatException(QStringLiteral("The AI service's answer is not a JSON object: ")
                              + (parseError.error == QJsonParseError::NoError ? QStringLiteral("a list")
                                                                              : parseError.errorString()));
    co_return decodeResponse(reply.object(), names);
}

QString BedrockLlmProvider::encodeToolName(const QString& name)
{
    return QString(name).replace(QLatin1Char('.'), QLatin1Char('_'));
}

std::optional<QJsonObject> BedrockLlmProvider::toConverse(const ChatMessage& message, const QString& modelId)
{
    switch (message.role) {
    case ChatRole::user:
        return userMessage(message);
    case ChatRole::assistant:
        return assistantMessage(message);
    case ChatRole::tool:
        return toolMessage(message, modelId);
    }
    return std::nullopt;
}

QJsonArray BedrockLlmProvider::converseMessages(const QList<ChatMessage>& messages, const QString& modelId)
{
    // Converse refuses two messages of one role in a row. Tool results go with role "user", so
    // after a turn that ended on them (a proposal, the iteration limit, a failed model call)
    // the next user text joins them in one message, the results first.
    QJsonArray converse;
    for (const ChatMessage& message : messages) {
        std::optional<QJsonObject> next = toConverse(message, modelId);
        if (!next)
            continue;
        const bool bothUser = !converse.isEmpty() && next->value(QStringLiteral("role")) == QLatin1String("user")
            && member(converse.last(), QStringLiteral("role")) == QLatin1String("user");
        if (!bothUser) {
            converse.append(*next);
            continue;
        }
        QJsonObject joined = converse.last().toObject();
        QJsonArray content = joined.value(QStringLiteral("content")).toArray();
        for (const QJsonValue& block : next->value(QStringLiteral("content")).toArray())
            content.append(block);
        joined.insert(QStringLiteral("content"), content);
        converse.replace(converse.size() - 1, joined);
    }
    return converse;
}

QJsonObject BedrockLlmProvider::requestBody(const QList<ChatMessage>& messages, const QString& system,
                                            const QList<ToolSpec>& tools, const QString& modelId)
{
    QJsonObject body;
    if (!system.isEmpty())
        body.insert(QStringLiteral("system"), QJsonArray{QJsonObject{{"text", system}}});
    body.insert(QStringLiteral("messages"), converseMessages(messages, modelId));
    body.insert(QStringLiteral("inferenceConfig"), QJsonObject{{"maxTokens", kMaxTokens}});
    if (!tools.isEmpty()) {
        QJsonArray toolEntries;
        for (const ToolSpec& tool : tools)
            toolEntries.append(
                QJsonObject{{"toolSpec", QJsonObject{{"name", encodeToolName(tool.name)},
                                                     {"description", tool.description},
                                                     {"inputSchema", QJsonObject{{"json", tool.inputSchema}}}}}});
        body.insert(QStringLiteral("toolConfig"), QJsonObject{{"tools", toolEntries}});
    }
    return body;
}

ChatResponse BedrockLlmProvider::decodeResponse(const QJsonObject& reply, const QHash<QString, QString>& names)
{
    ChatResponse response;
    const QJsonValue stopReason = reply.value(QStringLiteral("stopReason"));
    if (stopReason.isString())
        response.stopReason = stopReason.toString();
    response.usage = TokenUsage::fromReply(reply.value(QStringLiteral("usage")));
    const QJsonValue message = member(reply.value(QStringLiteral("output")), QStringLiteral("message"));
    const QJsonValue content = member(message, QStringLiteral("content"));
    for (const QJsonValue& block : content.toArray()) {
        if (!block.isObject())
            continue;
        const QJsonObject fields = block.toObject();
        if (const QJsonValue text = fields.value(QStringLiteral("text")); text.isString())
            response.text += text.toString();
        if (const QJsonValue use = fields.value(QStringLiteral("toolUse")); use.isObject()) {
            ToolCall call = ToolCall::fromReply(use.toObject(), QStringLiteral("toolUseId"));
            call.name = names.value(call.name, call.name);
            response.toolCalls.append(std::move(call));
        }
    }
    return response;
}

QString BedrockLlmProvider::stringify(const QJsonValue& content)
{
    if (content.isUndefined() || content.isNull())
        return {};
    if (content.isString())
        return content.toString();
    return QString::fromUtf8(compactJson(content));
}

QUrl BedrockLlmProvider::runtimeEndpoint(const QString& region)
{
    return QUrl(QStringLiteral("https://bedrock-runtime.%1.amazonaws.com").arg(region));
}

QUrl BedrockLlmProvider::modelAddress(const QString& region, const QString& modelId) const
{
    QUrl address = m_endpoint.isEmpty() ? runtimeEndpoint(region) : m_endpoint;
    QString base = address.path(QUrl::FullyEncoded);
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The id as one path segment: an inference profile's ARN holds ":" and "/".
    address.setPath(base + QStringLiteral("/model/") + QString::fromLatin1(QUrl::toPercentEncoding(modelId))
                        + QStringLiteral("/converse"),
                    QUrl::TolerantMode);
    return address;
}

}  // namespace brelvo
