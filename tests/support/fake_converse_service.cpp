/*
 * Plays the Converse endpoint over HTTP for the models a test registers. Each POST goes through
 * the same gates in order: the signature is checked against the accepted credentials, then
 * converseProblem judges the conversation, and only then is a scripted reply or the default text
 * sent. A refused request is noted in its own problem list and leaves the script untouched. The
 * route has to be registered with serveModel, and credentials accepted, before a request can
 * succeed.
 */
#include "fake_converse_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace brelvo::test {

namespace {

// Collects idKey from each content item that holds the named block. It returns a set, so order
// does not matter and a repeated id counts once.
QSet<QString> idsOf(const QJsonArray& content, const QString& block, const QString& idKey)
{
    QSet<QString> ids;
    for (const QJsonValue& item : content)
        if (item.toObject().contains(block))
            ids.insert(item.toObject().value(block).toObject().value(idKey).toString());
    return ids;
}

QByteArray refusal(const QString& message)
{
    return QJsonDocument(QJsonObject{{"message", message}}).toJson(QJsonDocument::Compact);
}

}  // namespace

// Walks the messages once, carrying the previous role and content so that each turn can be judged
// against the one before, and returns the first problem found. User asks, assistant sends toolUse
// "t1", user sends toolResult "t1" passes if toolConfig is present; without that result the answer
// names messages.2.content.
std::optional<QString> converseProblem(const QJsonObject& body)
{
    const QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
    if (messages.isEmpty())
        return QStringLiteral("The messages field must not be empty.");
    bool usesTools = false;
    QString previousRole;
    QJsonArray previousContent;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QJsonObject message = messages[i].toObject();
        const QString role = message.value(QStringLiteral("role")).toString();
        const QJsonArray content = message.value(QStringLiteral("content")).toArray();
        if (role != QLatin1String("user") && role != QLatin1String("assistant"))
            return QStringLiteral("messages.%1.role: unknown role %2").arg(i).arg(role);
        if (i == 0 && role != QLatin1String("user"))
            return QStringLiteral("A conversation must start with a user message. Try again with a conversation "
                                  "that starts with a user message.");
        if (role == previousRole)
            return QStringLiteral("A conversation must alternate between user and assistant roles. Make sure the "
                                  "conversation alternates between user and assistant roles and try again.");
        if (content.isEmpty())
            return QStringLiteral("messages.%1.content: the content must not be empty.").arg(i);
        const QSet<QString> asked = idsOf(previousContent, QStringLiteral("toolUse"), QStringLiteral("toolUseId"));
        const QSet<QString> answered = idsOf(content, QStringLiteral("toolResult"), QStringLiteral("toolUseId"));
        // Comparing whole sets catches both a missing answer and an unasked one. For the first
        // message the previous content is empty, so a toolResult there is refused too.
        if (role == QLatin1String("user") && asked != answered)
            return QStringLiteral("messages.%1.content: the toolResult blocks must answer exactly the toolUse blocks "
                                  "of the previous turn.")
                .arg(i);
        // Once set this stays set: a single tool block anywhere in the history makes toolConfig
        // compulsory, even if the last turns are plain text.
        usesTools = usesTools || !answered.isEmpty()
            || !idsOf(content, QStringLiteral("toolUse"), QStringLiteral("toolUseId")).isEmpty();
        previousRole = role;
        previousContent = content;
    }
    if (previousRole != QLatin1String("user"))
        return QStringLiteral("A conversation must end with a user message.");
    if (usesTools && !body.contains(QStringLiteral("toolConfig")))
        return QStringLiteral("The toolConfig field must be defined when using toolUse and toolResult content blocks.");
    return std::nullopt;
}

FakeConverseService::FakeConverseService(QString region) : m_region(std::move(region)) {}

// Encoding the id first keeps a slash or colon in it from being read as URL syntax, and path()
// then gives the decoded form. The id "a:b" goes in as "a%3Ab" and comes out as
// "/model/a:b/converse".
QString FakeConverseService::pathFor(const QString& modelId) const
{
    QUrl url = baseUrl();
    url.setPath(QStringLiteral("/model/") + QString::fromLatin1(QUrl::toPercentEncoding(modelId))
                    + QStringLiteral("/converse"),
                QUrl::TolerantMode);
    return url.path();
}

void FakeConverseService::serveModel(const QString& modelId)
{
    handleLater(QHttpServerRequest::Method::Post, pathFor(modelId),
                [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                    answer(request, std::move(responder));
                });
}

QJsonObject FakeConverseService::reply(const QString& text, const QList<QJsonObject>& toolUses, const QString& stopReason)
{
    QJsonArray content;
    if (!text.isEmpty())
        content.append(QJsonObject{{"text", text}});
    for (const QJsonObject& use : toolUses)
        content.append(QJsonObject{{"toolUse", use}});
    // Tool uses override the caller's stopReason, so a reply that asks for tools always stops with
    // "tool_use". The token counts are fixed and add up: 12 + 7 = 19.
    return {{"output", QJsonObject{{"message", QJsonObject{{"role", "assistant"}, {"content", content}}}}},
            {"stopReason", toolUses.isEmpty() ? stopReason : QStringLiteral("tool_use")},
            {"usage", QJsonObject{{"inputTokens", 12}, {"outputTokens", 7}, {"totalTokens", 19}}}};
}

QJsonObject FakeConverseService::toolUse(const QString& id, const QString& name, const QJsonObject& input)
{
    return {{"toolUseId", id}, {"name", name}, {"input", input}};
}

void FakeConverseService::replyNext(const QJsonObject& reply)
{
    m_scripted.answerNext(200, QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

void FakeConverseService::answer(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    // Writing consumes the responder, so send may run only once per request; that is why both
    // refusals return straight after it.
    const auto send = [&responder](int status, const QByteArray& body) {
        QHttpServerResponse response("application/json", body, static_cast<QHttpServerResponse::StatusCode>(status));
        response.write(std::move(responder));
    };
    // The URL is passed fully encoded because the signature covers the path as it was sent, not
    // its decoded form. With no accepted credentials every request fails here.
    const std::optional<QString> badSignature =
        m_credentials ? m_checker.problem({"POST", request.url().toString(QUrl::FullyEncoded), request.headers(),
                                           request.body()},
                                          *m_credentials, m_region, QStringLiteral("bedrock"))
                      : std::optional(QStringLiteral("the test accepted no credentials"));
    if (badSignature) {
        m_signatureProblems.push_back(*badSignature);
        // The service quotes the canonical request it expected, signed headers' values included.
        send(403, refusal(QStringLiteral("The request signature we calculated does not match the signature you "
                                         "provided. Check your AWS Secret Access Key and signing method.\n\n")
                          + *badSignature));
        return;
    }
    // A body that is not a JSON object parses to an empty one, so it is refused for having no
    // messages.
    if (const std::optional<QString> problem = converseProblem(QJsonDocument::fromJson(request.body()).object())) {
        m_conversationProblems.push_back(*problem);
        send(400, refusal(*problem));
        return;
    }
    if (!m_scripted.answer(responder))
        send(200, QJsonDocument(reply(QStringLiteral("Done."))).toJson(QJsonDocument::Compact));
}

}  // namespace brelvo::test
