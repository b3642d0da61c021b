/*
 * Posts a body to a path under a base address, signed with the session's credentials, and returns
 * the answer unread. post() settles the base address first, joins the path to it, then sends under
 * the credential retry.
 */
#include "partner_api_client.h"

#include "core/session/app_config.h"
#include "core/session/aws_credential_provider.h"
#include "core/clients/signed_lambda_post.h"

namespace brelvo {

PartnerApiClient::PartnerApiClient(AwsCredentialProvider& credentials, BaseUrlOverride baseUrlOverride, Clock& clock,
                                   std::shared_ptr<HttpClient> http)
    : m_credentials(credentials),
      m_baseUrlOverride(std::move(baseUrlOverride)),
      m_clock(clock),
      m_http(http ? std::move(http) : std::make_shared<HttpClient>())
{
}

QString PartnerApiClient::baseUrl() const
{
    return m_baseUrlOverride ? m_baseUrlOverride() : AppConfig(&m_credentials).partnerApiUrl();
}

// Base path "/api/" with "/v1/x" gives "/api/v1/x". No slash is added, so `path` must bring its
// own: "v1" would give "/apiv1".
QUrl PartnerApiClient::address(const QString& base, const QString& path, const std::optional<QUrlQuery>& query)
{
    QUrl url(base);
    QString joined = url.path(QUrl::FullyEncoded);
    if (joined.endsWith(QLatin1Char('/')))
        joined.chop(1);
    // The path was read in encoded form; tolerant mode keeps a "%20" in it, where the default mode
    // would turn it into "%2520".
    url.setPath(joined + path, QUrl::TolerantMode);
    if (query)
        url.setQuery(*query);
    return url;
}

QCoro::Task<HttpResponse> PartnerApiClient::post(QString path, QByteArray body, std::chrono::milliseconds timeout,
                                                 QByteArray contentType, std::optional<QUrlQuery> query)
{
    const QString base = baseUrl();
    if (base.isEmpty())
        throw PartnerApiUnconfigured();
    const QUrl url = address(base, path, query);
    // A repeated post gets the full `timeout` again.
    co_return co_await m_credentials.callWithCredentialRetry([&]() {
        return signedLambdaPost(*m_http, m_credentials, m_clock, url, contentType, body, timeout);
    });
}

}  // namespace brelvo
