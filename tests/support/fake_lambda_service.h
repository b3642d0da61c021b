#pragma once

// The system's signed HTTPS functions (reporting SQL service, partner API, AI gateway) as the
// application sees them. Every request's Signature V4 for "lambda" is checked by botocore, not by
// our signer; a wrong one gets 403 as the real functions answer it. Otherwise the fake answers
// with its rows, or with what the test scripted for the next request.

#include "fake_sign_in_service.h"
#include "http_fake.h"
#include "sigv4_checker.h"

#include "utils/aws_credentials.h"

#include <QJsonArray>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brelvo::test {

class FakeLambdaService : public HttpFake {
public:
    explicit FakeLambdaService(QString region = QStringLiteral("ap-southeast-2"));

    // The credentials requests must be signed with (those the fake sign-in service handed out).
    void acceptCredentials(const AwsCredentials& credentials) { m_credentials = credentials; }
    // Or any credentials `signIn` handed out, as the real functions take every session's: then a
    // query reads no site beyond those of the session that signed it, whatever it asks for.
    void acceptSessionsOf(const FakeSignInService& signIn) { m_signIn = &signIn; }
    // Answers POSTs to `path`.
    void serve(const QString& path);
    void setRows(QJsonArray rows) { m_rows = std::move(rows); }
    // Rows computed from each query and its authorized sites instead of the fixed ones; a failure
    // it throws is the service's refusal ({"ok": false, "error": its text}).
    using QueryRunner = std::function<QJsonArray(const QString& sql, const QStringList& authorizedSites)>;
    void runQueriesWith(QueryRunner runner) { m_runner = std::move(runner); }
    // The SQL of each well-signed request, in order.
    const QStringList& queries() const { return m_queries; }
    // The next well-signed request gets exactly this answer.
    void answerNext(int status, QByteArray body, QByteArray contentType = QByteArrayLiteral("application/json"))
    {
        m_scripted.answerNext(status, std::move(body), std::move(contentType));
    }
    // The next well-signed request is never answered.
    void stallNext() { m_scripted.stallNext(); }

    // Why each badly signed request was refused, in order.
    const QStringList& signatureProblems() const { return m_problems; }

private:
    std::optional<QString> signatureProblem(const QHttpServerRequest& request,
                                            std::optional<QStringList>& sessionSites);
    void answer(const QHttpServerRequest& request, QHttpServerResponder&& responder);

    QString m_region;
    std::optional<AwsCredentials> m_credentials;
    const FakeSignInService* m_signIn = nullptr;
    QJsonArray m_rows;
    QueryRunner m_runner;
    QStringList m_queries;
    ScriptedAnswers m_scripted;
    QStringList m_problems;
    SigV4Checker m_checker;
};

}  // namespace brelvo::test
