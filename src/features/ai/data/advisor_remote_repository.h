#pragma once

// The advisor service's one operation: a signed POST of a site id to "advisorUrl", answered
// with that site's briefing. The findings are the service's; this only asks and decodes.

#include "base/clock.h"
#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "features/ai/model/briefing.h"
#include "utils/http_client.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

namespace brelvo {

class AwsCredentialProvider;

class AdvisorRemoteRepository {
public:
    // Each attempt's bound, as the reporting client's.
    static constexpr std::chrono::seconds requestTimeout{35};

    AdvisorRemoteRepository(AwsCredentialProvider& credentials, Clock& clock = Clock::system(),
                            std::shared_ptr<HttpClient> http = nullptr);

    // The briefing, or AdvisorException with the service's sentence and code; a reply of the
    // wrong shape throws FormatException. A refused connection or a time-out is tried twice
    // more, after 250 and 750 ms; the third passes on unchanged.
    QCoro::Task<Briefing> fetch(QString siteId);

    void close() { m_http->dispose(); }

private:
    QCoro::Task<HttpResponse> postSigned(QUrl address, QByteArray body);

    AwsCredentialProvider& m_credentials;
    Clock& m_clock;
    std::shared_ptr<HttpClient> m_http;
};

extern const Provider<AdvisorRemoteRepository> advisorRemoteRepositoryProvider;

// The current site's briefing, fetched anew whenever a screen starts watching it.
extern const FutureProvider<Briefing> briefingProvider;

}  // namespace brelvo
