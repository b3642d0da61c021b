#include "utils/ses_client.h"

#include "utils/sig_v4_signer.h"

#include <QNetworkRequest>

#include <stdexcept>

namespace brelvo {

namespace {

void addFormField(QByteArray& form, const char* name, const QString& value)
{
    if (!form.isEmpty())
        form += '&';
    form += QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
}

}  // namespace

SesClient::SesClient(QString region, CredentialsSource credentials, QUrl endpoint, std::shared_ptr<HttpClient> http,
                     Clock& clock, std::chrono::milliseconds timeout)
    : m_region(std::move(region)),
      m_credentials(std::move(credentials)),
      m_endpoint(!endpoint.isEmpty() ? std::move(endpoint) : endpointOverride()),
      m_http(http ? std::move(http) : std::make_shared<HttpClient>()),
      m_clock(clock),
      m_timeout(timeout)
{
}

SesClient::~SesClient() = default;

QUrl SesClient::awsEndpoint(const QString& region)
{
    return QUrl(QStringLiteral("https://email.%1.amazonaws.com/").arg(region));
}

QUrl SesClient::endpointOverride()
{
    return QUrl(qEnvironmentVariable("BRELVO_MOTO_ENDPOINT"));
}

void SesClient::close()
{
    m_http->dispose();
}

QCoro::Task<QString> SesClient::sendEmail(SesEmail email, CancellationToken cancel)
{
    QByteArray form;
    addFormField(form, "Action", QStringLiteral("SendEmail"));
    addFormField(form, "Version", QStringLiteral("2010-12-01"));
    addFormField(form, "Source", email.source);
    addFormField(form, "Destination.ToAddresses.member.1", email.to);
    addFormField(form, "Message.Subject.Data", email.subject);
    addFormField(form, "Message.Subject.Charset", QStringLiteral("UTF-8"));
    addFormField(form, "Message.Body.Text.Data", email.text);
    addFormField(form, "Message.Body.Text.Charset", QStringLiteral("UTF-8"));
    addFormField(form, "Message.Body.Html.Data", email.html);
    addFormField(form, "Message.Body.Html.Charset", QStringLiteral("UTF-8"));

    QUrl url = m_endpoint.isEmpty() ? awsEndpoint(m_region) : m_endpoint;
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8"));
    if (!m_credentials)
        throw std::logic_error("SesClient has no credentials source");
    const AwsCredentials credentials = co_await m_credentials();
    if (cancel.isCancelled())
        throw RequestCancelledException("RequestCancelledException: the e-mail was given up before it was sent");
    SigV4Signer(m_region, QStringLiteral("ses")).sign(request, "POST", form, credentials, m_clock.nowUtc());
    const QByteArray verb = QByteArrayLiteral("POST");
    // Started apart: GCC 12 may destroy by-value arguments made inside a co_await expression twice.
    QCoro::Task<HttpResponse> sending = m_http->send(request, verb, form, m_timeout, cancel, m_clock);
    const HttpResponse response = co_await sending;
    if (!response.isSuccess()) {
        QString code = AwsServiceException::xmlField(response.body, QStringLiteral("Code"));
        if (code.isEmpty())
            code = QStringLiteral("HTTP %1").arg(response.status);
        throw SesException(code, AwsServiceException::xmlField(response.body, QStringLiteral("Message")),
                           response.status);
    }
    QString messageId = AwsServiceException::xmlField(response.body, QStringLiteral("MessageId"));
    co_return messageId;
}

}  // namespace brelvo
