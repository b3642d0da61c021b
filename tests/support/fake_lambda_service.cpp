/*
 * Answers signed POSTs with rows, standing in for the functions behind the paths a test serves. A
 * request must first pass the signature check, which also finds out which sites the signing
 * session may read. Its SQL is then recorded, and the reply comes from the script, else from the
 * query runner, else from the fixed rows.
 */
#include "fake_lambda_service.h"

#include <QJsonDocument>

namespace brelvo::test {

FakeLambdaService::FakeLambdaService(QString region) : m_region(std::move(region)) {}

void FakeLambdaService::serve(const QString& path)
{
    handleLater(QHttpServerRequest::Method::Post, path,
                [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                    answer(request, std::move(responder));
                });
}

// Picks the credentials by the access key id in the Authorization header when a sign-in service is
// attached, and falls back to the accepted ones if that id was not issued. sessionSites is filled
// only for an issued id; left empty, it means no limit on sites.
std::optional<QString> FakeLambdaService::signatureProblem(const QHttpServerRequest& request,
                                                           std::optional<QStringList>& sessionSites)
{
    std::optional<AwsCredentials> credentials = m_credentials;
    if (m_signIn) {
        // "Credential=<access key id>/<date>/<region>/lambda/aws4_request"
        const QByteArray authorization = request.value("Authorization");
        const qsizetype from = authorization.indexOf("Credential=");
        // The 11 skips the length of "Credential=", and the id runs up to the first slash.
        const QString keyId =
            from < 0 ? QString() : QString::fromUtf8(authorization.mid(from + 11).split('/').value(0));
        if (const std::optional<FakeSignInService::Issued> issued = m_signIn->issued(keyId)) {
            credentials = issued->credentials;
            sessionSites = issued->sites;
        }
    }
    if (!credentials)
        return QStringLiteral("the test accepted no credentials");
    return m_checker.problem({"POST", request.url().toString(QUrl::FullyEncoded), request.headers(), request.body()},
                             *credentials, m_region, QStringLiteral("lambda"));
}

void FakeLambdaService::answer(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    std::optional<QStringList> sessionSites;
    if (const std::optional<QString> problem = signatureProblem(request, sessionSites)) {
        m_problems.push_back(*problem);
        HttpFake::jsonResponse({{"message", "The request signature we calculated does not match the signature "
                                            "you provided."}},
                               QHttpServerResponse::StatusCode::Forbidden)
            .write(std::move(responder));
        return;
    }
    const QJsonObject query = QJsonDocument::fromJson(request.body()).object();
    // Recorded before the script is consulted, so queries() also lists requests that got a
    // scripted answer.
    m_queries.push_back(query.value("sql").toString());
    if (m_scripted.answer(responder))
        return;
    QJsonArray rows = m_rows;
    if (m_runner) {
        try {
            QStringList sites;
            // Keeps the requested sites the session also holds. A session for site-1 asking for
            // site-1 and site-2 gives the runner site-1 alone.
            for (const QJsonValue& site : query.value("authorizedSites").toArray())
                if (!sessionSites || sessionSites->contains(site.toString()))
                    sites.push_back(site.toString());
            rows = m_runner(query.value("sql").toString(), sites);
        } catch (const std::exception& refusal) {
            HttpFake::jsonResponse({{"ok", false}, {"error", QString::fromUtf8(refusal.what())}},
                                   QHttpServerResponse::StatusCode::BadRequest)
                .write(std::move(responder));
            return;
        }
    }
    HttpFake::jsonResponse({{"ok", true}, {"rows", rows}}).write(std::move(responder));
}

}  // namespace brelvo::test
