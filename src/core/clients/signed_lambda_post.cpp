#include "signed_lambda_post.h"

#include "core/session/app_config.h"
#include "core/session/aws_credential_provider.h"
#include "utils/sig_v4_signer.h"

#include <QNetworkRequest>

namespace brelvo {

QCoro::Task<HttpResponse> signedLambdaPost(HttpClient& http, AwsCredentialProvider& credentials, Clock& clock,
                                           QUrl address, QByteArray contentType, QByteArray body,
                                           std::chrono::milliseconds timeout)
{
    QNetworkRequest request(address);
    request.setRawHeader("content-type", contentType);
    const AwsCredentials signing = co_await credentials.retrieve();
    const SigV4Signer signer(AppConfig(&credentials).region(), QStringLiteral("lambda"));
    signer.sign(request, "POST", body, signing, clock.nowUtc());
    co_return co_await http.send(request, "POST", body, timeout, clock);
}

}  // namespace brelvo
