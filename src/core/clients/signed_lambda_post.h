#pragma once

// The system's own HTTPS functions (reporting SQL, partner API, AI gateway) take requests signed
// with the user's temporary credentials for the service "lambda" in the configured region.

#include "base/clock.h"
#include "utils/http_client.h"
#include "utils/sig_v4_signer.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>

namespace brelvo {

class AwsCredentialProvider;

// A POST of `body` to `address` signed for `signer`'s region and service over its content type,
// with the credentials asked for now, at the clock's time.
QCoro::Task<QNetworkRequest> signedPostRequest(AwsCredentialProvider& credentials, Clock& clock, SigV4Signer signer,
                                               QUrl address, QByteArray contentType, QByteArray body);

// One signed POST, credentials asked for at the moment of sending; the answer whatever its status.
QCoro::Task<HttpResponse> signedLambdaPost(HttpClient& http, AwsCredentialProvider& credentials, Clock& clock,
                                           QUrl address, QByteArray contentType, QByteArray body,
                                           std::chrono::milliseconds timeout);

}  // namespace brelvo
