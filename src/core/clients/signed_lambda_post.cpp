/*
 * Signs a POST and sends it. signedLambdaPost has signedPostRequest build the signed request, then
 * sends it with the same body under the caller's timeout.
 */
#include "signed_lambda_post.h"

#include "core/session/app_config.h"
#include "core/session/aws_credential_provider.h"

namespace brelvo {

QCoro::Task<QNetworkRequest> signedPostRequest(AwsCredentialProvider& credentials, Clock& clock, SigV4Signer signer,
                                               QUrl address, QByteArray contentType, QByteArray body)
{
    QNetworkRequest request(address);
    // Set before signing, because the signature covers the content type.
    request.setRawHeader("content-type", contentType);
    const AwsCredentials signing = co_await credentials.retrieve();
    // The clock is read only after the credentials have arrived, so a slow retrieval does not age
    // the signature.
    signer.sign(request, "POST", body, signing, clock.nowUtc());
    co_return request;
}

QCoro::Task<HttpResponse> signedLambdaPost(HttpClient& http, AwsCredentialProvider& credentials, Clock& clock,
                                           QUrl address, QByteArray contentType, QByteArray body,
                                           std::chrono::milliseconds timeout)
{
    // `body` is copied here, not moved, because the send below needs the very bytes that were
    // signed.
    const QNetworkRequest request =
        co_await signedPostRequest(credentials, clock, SigV4Signer(AppConfig(&credentials).region(), QStringLiteral("lambda")),
                                   std::move(address), std::move(contentType), body);
    co_return co_await http.send(request, "POST", body, timeout, clock);
}

}  // namespace brelvo
