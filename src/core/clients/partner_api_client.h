#pragma once

// The one client of the system's small signed HTTPS functions (the partner API, and the AI
// gateway through a base-address override). It posts and hands back the raw answer; each caller
// reads its own status codes and bodies.

#include "core/session/auth_providers.h"
#include "base/clock.h"
#include "base/clock_provider.h"
#include "base/di/provider.h"
#include "utils/http_client.h"

#include <QUrl>
#include <QUrlQuery>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace brelvo {

class PartnerApiUnconfigured : public std::runtime_error {
public:
    PartnerApiUnconfigured() : std::runtime_error("the partner API is not set up on this stage") {}
};

class PartnerApiClient {
public:
    using BaseUrlOverride = std::function<QString()>;

    explicit PartnerApiClient(AwsCredentialProvider& credentials, BaseUrlOverride baseUrlOverride = {},
                              Clock& clock = Clock::system(), std::shared_ptr<HttpClient> http = nullptr);

    // The override's answer (empty stays empty), else the required setting "partnerApiUrl".
    QString baseUrl() const;

    // The caller gives the deadline: these functions have none of their own, and a call
    // without one could wait for ever.
    QCoro::Task<HttpResponse> post(QString path, QByteArray body, std::chrono::milliseconds timeout,
                                   QByteArray contentType = QByteArrayLiteral("application/json"),
                                   std::optional<QUrlQuery> query = std::nullopt);

    void close() { m_http->dispose(); }

    // `base` with one trailing "/" of its path dropped and `path` appended; `query`, when
    // given, replaces the base's own.
    static QUrl address(const QString& base, const QString& path, const std::optional<QUrlQuery>& query);

private:
    AwsCredentialProvider& m_credentials;
    BaseUrlOverride m_baseUrlOverride;
    Clock& m_clock;
    std::shared_ptr<HttpClient> m_http;
};

// The partner API's client for the current credential provider, closed with the provider.
inline const Provider<PartnerApiClient> partnerApiClientProvider{[](Ref& ref) {
    auto client = std::make_unique<PartnerApiClient>(ref.watch(awsCredentialProviderProvider),
                                                     PartnerApiClient::BaseUrlOverride(), ref.read(clockProvider));
    ref.onDispose([raw = client.get()] { raw->close(); });
    return client;
}};

}  // namespace brelvo
