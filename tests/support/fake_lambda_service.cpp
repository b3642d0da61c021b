#include "fake_lambda_service.h"

#include <QJsonDocument>

#include <stdexcept>

namespace brelvo::test {

FakeLambdaService::FakeLambdaService(QString region)
    : m_region(std::move(region)), m_checker(std::make_unique<QProcess>())
{
    m_checker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_checker->start(QStringLiteral("python3"), {QStringLiteral(BRELVO_SIGV4_CHECK)});
    if (!m_checker->waitForStarted())
        throw std::runtime_error("python3 with botocore is needed to check request signatures");
}

FakeLambdaService::~FakeLambdaService()
{
    m_checker->closeWriteChannel();
    m_checker->waitForFinished();
}

void FakeLambdaService::serve(const QString& path)
{
    handleLater(QHttpServerRequest::Method::Post, path,
                [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                    answer(request, std::move(responder));
                });
}

void FakeLambdaService::answerNext(int status, QByteArray body, QByteArray contentType)
{
    m_scripted.push_back({false, status, std::move(body), std::move(contentType)});
}

void FakeLambdaService::stallNext()
{
    m_scripted.push_back({true, 0, {}, {}});
}

std::optional<QString> FakeLambdaService::signatureProblem(const QHttpServerRequest& request)
{
    if (!m_credentials)
        return QStringLiteral("the test accepted no credentials");
    QJsonArray headers;
    for (const auto& [name, value] : request.headers())
        headers.append(QJsonArray{QString::fromLatin1(name), QString::fromLatin1(value)});
    const QJsonObject check{{"method", "POST"},
                            {"url", request.url().toString(QUrl::FullyEncoded)},
                            {"headers", headers},
                            {"body", QString::fromLatin1(request.body().toBase64())},
                            {"accessKeyId", m_credentials->accessKeyId},
                            {"secret", m_credentials->secretAccessKey},
                            {"token", m_credentials->sessionToken},
                            {"region", m_region},
                            {"service", "lambda"}};
    m_checker->write(QJsonDocument(check).toJson(QJsonDocument::Compact) + '\n');
    while (!m_checker->canReadLine())
        if (!m_checker->waitForReadyRead(30000))
            return QStringLiteral("the signature checker did not answer");
    const QJsonValue problem = QJsonDocument::fromJson(m_checker->readLine()).object().value("problem");
    if (problem.isString())
        return problem.toString();
    return std::nullopt;
}

void FakeLambdaService::answer(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    if (const std::optional<QString> problem = signatureProblem(request)) {
        m_problems.push_back(*problem);
        HttpFake::jsonResponse({{"message", "The request signature we calculated does not match the signature "
                                            "you provided."}},
                               QHttpServerResponse::StatusCode::Forbidden)
            .write(std::move(responder));
        return;
    }
    if (m_scripted.empty()) {
        HttpFake::jsonResponse({{"ok", true}, {"rows", m_rows}}).write(std::move(responder));
        return;
    }
    const Scripted next = m_scripted.front();
    m_scripted.pop_front();
    if (next.stall) {
        m_stalled.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
        return;
    }
    QHttpServerResponse(next.contentType, next.body, static_cast<QHttpServerResponse::StatusCode>(next.status))
        .write(std::move(responder));
}

}  // namespace brelvo::test
