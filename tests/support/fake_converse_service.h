#pragma once

// Amazon Bedrock's Converse interface as the application sees it, for the models the test
// serves. Every request's Signature V4 for "bedrock" is checked by botocore, never by our signer;
// a wrong one gets 403 with the canonical request quoted, as the service answers it. A
// conversation the service would refuse (roles that do not alternate, tool results that answer
// no tool use of the message before, tool blocks without tools) gets its 400. Otherwise the
// fake answers what the test scripted, else a short text.

#include "http_fake.h"
#include "sigv4_checker.h"

#include "utils/aws_credentials.h"

#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace brelvo::test {

class FakeConverseService : public HttpFake {
public:
    explicit FakeConverseService(QString region = QStringLiteral("ap-southeast-2"));

    void acceptCredentials(const AwsCredentials& credentials) { m_credentials = credentials; }
    // Answers POSTs to "/model/" + the id as one encoded segment + "/converse".
    void serveModel(const QString& modelId);
    // The path a request for `modelId` arrives at.
    QString pathFor(const QString& modelId) const;

    // A Converse reply: a text block, and a tool use for each (id, name, input).
    static QJsonObject reply(const QString& text, const QList<QJsonObject>& toolUses = {},
                             const QString& stopReason = QStringLiteral("end_turn"));
    static QJsonObject toolUse(const QString& id, const QString& name, const QJsonObject& input = {});

    // The next request that is well signed and well formed gets exactly this.
    void replyNext(const QJsonObject& reply);
    void answerNext(int status, QByteArray body) { m_scripted.answerNext(status, std::move(body)); }
    void stallNext() { m_scripted.stallNext(); }

    const QStringList& signatureProblems() const { return m_signatureProblems; }
    // Why each refused conversation was refused, in order.
    const QStringList& conversationProblems() const { return m_conversationProblems; }

private:
    void answer(const QHttpServerRequest& request, QHttpServerResponder&& responder);

    QString m_region;
    std::optional<AwsCredentials> m_credentials;
    ScriptedAnswers m_scripted;
    QStringList m_signatureProblems;
    QStringList m_conversationProblems;
    SigV4Checker m_checker;
};

// Why Converse would refuse this request body; none when it would take it.
std::optional<QString> converseProblem(const QJsonObject& body);

}  // namespace brelvo::test
