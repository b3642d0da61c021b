/*
 * Keeps one python3 process for the life of the object and talks to it in lines: a JSON object
 * with the request and credentials goes in, a JSON object with the verdict comes back. The
 * constructor blocks until the script has written its first line, and `problem` blocks until its
 * answer is there, so one question is open at a time.
 */
#include "sigv4_checker.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace brelvo::test {

SigV4Checker::SigV4Checker() : m_checker(std::make_unique<QProcess>())
{
    // The script's error output goes straight to the test's own, so a Python traceback is seen and
    // never mixes with the answers.
    m_checker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_checker->start(QStringLiteral("python3"), {QStringLiteral(BRELVO_SIGV4_CHECK)});
    if (!m_checker->waitForStarted())
        throw std::runtime_error("python3 with botocore is needed to check request signatures");
    while (!m_checker->canReadLine())
        if (!m_checker->waitForReadyRead(60000))
            throw std::runtime_error("python3 with botocore is needed to check request signatures");
    // Takes the first line off the channel; left there, it would be read as the answer to the
    // first question.
    m_checker->readLine();
}

SigV4Checker::~SigV4Checker()
{
    // Ends the script's input before waiting for it to exit.
    m_checker->closeWriteChannel();
    m_checker->waitForFinished();
}

std::optional<QString> SigV4Checker::problem(const ReceivedRequest& request, const AwsCredentials& credentials,
                                             const QString& region, const QString& service)
{
    // A list of pairs, not an object, so repeated header names and their order survive.
    QJsonArray headers;
    for (const auto& [name, value] : request.headers)
        headers.append(QJsonArray{QString::fromLatin1(name), QString::fromLatin1(value)});
    // The body may hold any bytes, which a JSON string cannot carry, hence base64.
    const QJsonObject check{{"method", QString::fromLatin1(request.method)},
                            {"url", request.url},
                            {"headers", headers},
                            {"body", QString::fromLatin1(request.body.toBase64())},
                            {"accessKeyId", credentials.accessKeyId},
                            {"secret", credentials.secretAccessKey},
                            {"token", credentials.sessionToken},
                            {"region", region},
                            {"service", service}};
    // Compact JSON contains no line break, so the newline marks the end of the question.
    m_checker->write(QJsonDocument(check).toJson(QJsonDocument::Compact) + '\n');
    while (!m_checker->canReadLine())
        if (!m_checker->waitForReadyRead(30000))
            return QStringLiteral("the signature checker did not answer");
    const QJsonValue problem = QJsonDocument::fromJson(m_checker->readLine()).object().value("problem");
    if (problem.isString())
        return problem.toString();
    return std::nullopt;
}

}  // namespace brelvo::test
