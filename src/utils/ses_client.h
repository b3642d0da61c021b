#pragma once

// Our own thin client of Amazon SES: one signed SendEmail of a text and an HTML body to one
// recipient.

#include "base/async/cancellation_token.h"
#include "base/clock.h"
#include "utils/aws_credentials.h"
#include "utils/aws_service_exception.h"
#include "utils/http_client.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace brelvo {

// SES's own refusal: its code ("MessageRejected", "InvalidParameterValue") and message.
class SesException : public AwsServiceException {
public:
    SesException(QString code, const QString& message, int status)
        : AwsServiceException(QStringLiteral("SesException"), std::move(code), message, status)
    {
    }
};

struct SesEmail {
    QString source;  // the sender as SES takes it: `Name <address>` already encoded
    QString to;
    QString subject;
    QString text;
    QString html;
};

class SesClient {
public:
    using CredentialsSource = std::function<QCoro::Task<AwsCredentials>()>;
    static constexpr std::chrono::seconds defaultTimeout{15};

    // `endpoint` empty: BRELVO_MOTO_ENDPOINT when set (the local peers), else AWS's in the region.
    SesClient(QString region, CredentialsSource credentials, QUrl endpoint = {},
              std::shared_ptr<HttpClient> http = nullptr, Clock& clock = Clock::system(),
              std::chrono::milliseconds timeout = defaultTimeout);
    ~SesClient();
    SesClient(const SesClient&) = delete;
    SesClient& operator=(const SesClient&) = delete;

    // The message id SES gave. A cancelled `cancel` aborts the request.
    QCoro::Task<QString> sendEmail(SesEmail email, CancellationToken cancel = {});
    // Aborts what is still in flight.
    void close();

    static QUrl awsEndpoint(const QString& region);
    static QUrl endpointOverride();

private:
    QString m_region;
    CredentialsSource m_credentials;
    QUrl m_endpoint;
    std::shared_ptr<HttpClient> m_http;
    Clock& m_clock;
    std::chrono::milliseconds m_timeout;
};

}  // namespace brelvo
