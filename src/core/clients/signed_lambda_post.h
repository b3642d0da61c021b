#pragma once

// The system's own HTTPS functions (reporting SQL, partner API, AI gateway) take requests signed
// with the user's temporary credentials for the service "lambda" in the configured region.

#include "base/clock.h"
#include "utils/http_client.h"

#include <QByteArray>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>

namespace brelvo {

class AwsCredentialProvider;

// One signed POST, credentials asked for at the moment of sending; the answer whatever its status.
QCoro::Task<HttpResponse> signedLambdaPost(HttpClient& http, AwsCredentialProvider& credentials, Clock& clock,
                                           QUrl address, QByteArray contentType, QByteArray body,
                                           std::chrono::milliseconds timeout);

}  // namespace brelvo
