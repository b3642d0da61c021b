/*
 * Turns one model call into a JSON request to the AI gateway and its answer back into a
 * ChatResponse. generate checks that an address and a site are set, converts messages and tools,
 * posts the signed body through two nested retries and hands a successful reply to fromWire. Any
 * other JSON object becomes an AiGatewayException whose sentence refusalMessage picks from the
 * reply's code. No conversation state is kept between calls, so the caller passes all the messages
 * each time.
 */
#include "features/ai/services/ai_gateway_llm_provider.h"

#include "core/clients/signed_lambda_post.h"
#include "core/clients/transport_retry.h"
#include "core/session/aws_credential_provider.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace brelvo {

namespace {

// Tells a missing or non-string value apart from an empty string, which a plain toString() would
// blur: "" gives an empty text, while null, 5 or an absent key gives nullopt.
std::optional<QString> textOf(const QJsonValue& value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

}  // namespace

// Credentials and clock are kept by reference, so both must outlive the provider and its running
// calls.
AiGatewayLlmProvider::AiGatewayLlmProvider(AddressReader address, SiteReader site, AwsCredentialProvider& credentials,
                                           Clock& clock)
    : m_address(std::move(address)), m_site(std::move(site)), m_credentials(credentials), m_clock(clock)
{
}

// Taken by value, the arguments stay valid in the coroutine's frame while the request is
// suspended, whatever the caller does to its own list. The provider itself must live until the
// task ends, since the lambdas below use it.
QCoro::Task<ChatResponse> AiGatewayLlmProvider::generate(QList<ChatMessage> messages, QString surface, QString system,
                                                         QList<ToolSpec> tools)
{
    // Address and site are read once, before the first suspension, so a setting changed while the
    // request runs cannot alter it halfway.
    const QString address = m_address();
    const std::optional<QString> siteId = m_site();
    if (address.isEmpty())
        throw AiGatewayException(QStringLiteral("The AI service is not set up here."));
    if (!siteId || siteId->isEmpty())
        throw AiGatewayException(QStringLiteral("Open a shop first."));

    QList<OrderedJsonObject> wireMessages;
    for (const ChatMessage& message : messages)
        wireMessages.append(toWire(message));
    QList<OrderedJsonObject> wireTools;
    for (const ToolSpec& tool : tools)
        wireTools.append(OrderedJsonObject()
                             .insert(QStringLiteral("name"), tool.name)
                             .insert(QStringLiteral("description"), tool.description)
                             .insert(QStringLiteral("inputSchema"), tool.inputSchema));
    // Encoded once; every attempt sends the same bytes.
    const QByteArray body = OrderedJsonObject()
                                .insert(QStringLiteral("siteId"), *siteId)
                                .insert(QStringLiteral("surface"), surface)
                                .insert(QStringLiteral("system"), system)
                                .insert(QStringLiteral("messages"), wireMessages)
                                .insert(QStringLiteral("tools"), wireTools)
                                .insert(QStringLiteral("maxTokens"), kMaxTokens)
                                .toJson();

    const QUrl url(address);
    HttpResponse response;
    try {
        // The credential retry sits inside the transport retry, so each transport attempt gets its
        // own credential handling. url and body are captured by reference, which holds because
        // both live in this frame until the co_await is done.
        response = co_await retryingTransportFailures(m_clock, [this, &url, &body]() {
            return withAwsCredentialRetry(&m_credentials, [this, &url, &body]() {
                return signedLambdaPost(*m_http, m_credentials, m_clock, url, "application/json", body, kTimeout);
            });
        });
    } catch (const TimeoutException&) {
        // Only a timeout is reworded; other exceptions leave generate as they are. The 120 is
        // written by hand and has to follow kTimeout.
        throw AiGatewayException(QStringLiteral("No answer from the AI service after 120 s."));
    }

    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    // A body that is no JSON, or JSON but no object, ends here without a code. An HTML page sent
    // with status 502 leaves just the 502 to go by.
    if (!document.isObject())
        throw AiGatewayException(QStringLiteral("The AI service answered oddly (%1).").arg(response.status), std::nullopt,
                                 response.status);
    const QJsonObject reply = document.object();
    // The comparison is typed: ok must be the JSON boolean true, not 1 or "true". A 200 with
    // {"ok": false, "code": "ai_limit"} therefore goes on to the refusal below.
    if (response.status == 200 && reply.value(QStringLiteral("ok")) == QJsonValue(true))
        co_return fromWire(reply);
    // The gateway's refusal stands: error statuses are never tried again.
    const std::optional<QString> code = textOf(reply.value(QStringLiteral("code")));
    throw AiGatewayException(refusalMessage(code), code, response.status);
}

OrderedJsonObject AiGatewayLlmProvider::toWire(const ChatMessage& message)
{
    OrderedJsonObject wire;
    switch (message.role) {
    case ChatRole::user: {
        wire.insert(QStringLiteral("role"), QStringLiteral("user"))
            .insert(QStringLiteral("text"), message.text.value_or(QString()));
        // Base64 is plain ASCII, so fromLatin1 loses nothing; the data grows by a third, 3 bytes
        // becoming 4 characters.
        if (!message.attachments.isEmpty()) {
            QList<OrderedJsonObject> attachments;
            for (const ChatAttachment& attachment : message.attachments)
                attachments.append(OrderedJsonObject()
                                       .insert(QStringLiteral("kind"), attachment.kind)
                                       .insert(QStringLiteral("mediaType"), attachment.mediaType)
                                       .insert(QStringLiteral("data"), QString::fromLatin1(attachment.bytes.toBase64())));
            wire.insert(QStringLiteral("attachments"), attachments);
        }
        break;
    }
    case ChatRole::assistant: {
        QList<OrderedJsonObject> calls;
        for (const ToolCall& call : message.toolCalls)
            calls.append(OrderedJsonObject()
                             .insert(QStringLiteral("id"), call.id)
                             .insert(QStringLiteral("name"), call.name)
                             .insert(QStringLiteral("input"), call.input));
        // Unset text goes out as an empty string and toolCalls as an empty list, so both keys are
        // present in each assistant message.
        wire.insert(QStringLiteral("role"), QStringLiteral("assistant"))
            .insert(QStringLiteral("text"), message.text.value_or(QString()))
            .insert(QStringLiteral("toolCalls"), calls);
        // What fromWire took from an earlier reply and AgentSession kept in the history goes back
        // beside the text and calls.
        if (message.raw)
            wire.insert(QStringLiteral("raw"), *message.raw);
        break;
    }
    case ChatRole::tool: {
        QList<OrderedJsonObject> results;
        // Results are matched to their calls by id alone; the tool's name is not sent.
        for (const ToolResult& result : message.toolResults)
            results.append(OrderedJsonObject()
                               .insert(QStringLiteral("toolCallId"), result.toolCallId)
                               .insert(QStringLiteral("content"), result.content)
                               .insert(QStringLiteral("isError"), result.isError));
        wire.insert(QStringLiteral("role"), QStringLiteral("tool")).insert(QStringLiteral("results"), results);
        break;
    }
    }
    return wire;
}

// Reads leniently: a missing or mistyped text becomes an empty string, and missing toolCalls an
// empty list, which AgentSession takes as the end of the turn.
ChatResponse AiGatewayLlmProvider::fromWire(const QJsonObject& reply)
{
    ChatResponse response;
    response.text = reply.value(QStringLiteral("text")).toString();
    for (const QJsonValue& call : reply.value(QStringLiteral("toolCalls")).toArray())
        if (call.isObject())
            response.toolCalls.append(ToolCall::fromReply(call.toObject(), QStringLiteral("id")));
    response.stopReason = textOf(reply.value(QStringLiteral("stopReason")));
    response.usage = TokenUsage::fromReply(reply.value(QStringLiteral("usage")));
    if (const QJsonValue raw = reply.value(QStringLiteral("raw")); raw.isObject())
        response.raw = raw.toObject();
    const std::optional<QString> provider = textOf(reply.value(QStringLiteral("provider")));
    const std::optional<QString> model = textOf(reply.value(QStringLiteral("model")));
    // Needs both parts: "p" and "m" give "p:m". With one missing the model stays unset, and the
    // turn's log uses an earlier reply's model or the configured one.
    if (provider && model)
        response.model = *provider + QLatin1Char(':') + *model;
    return response;
}

// An unset optional never equals a string, so a refusal without a code falls through to the
// general sentence, as an unknown code does.
QString AiGatewayLlmProvider::refusalMessage(const std::optional<QString>& code)
{
    if (code == QStringLiteral("ai_limit"))
        return QStringLiteral("Today's AI allowance for this shop is used up. It starts again tomorrow.");
    if (code == QStringLiteral("site_forbidden") || code == QStringLiteral("no_sites"))
        return QStringLiteral("This sign-in cannot use this shop.");
    return QStringLiteral("The AI service did not answer. Try again in a moment.");
}

}  // namespace brelvo
