#include "http_client_provider.h"

#include "core/session/current_session.h"
#include "utils/log_categories.h"

namespace brelvo {

std::unique_ptr<HttpClient> buildServiceHttpClient(Ref& ref, const QString& baseAddress)
{
    // A client belongs to one site: choosing another closes it, and the next read builds anew.
    ref.watch(currentSiteIdProvider);
    auto client = std::make_unique<HttpClient>();
    qCDebug(lcCloud).noquote() << "HTTP CLIENT created";
    qCDebug(lcCloud).noquote() << "HTTP Provider added for " + baseAddress;
    ref.onDispose([raw = client.get(), baseAddress] {
        qCDebug(lcCloud).noquote() << "HTTP CLIENT dispose";
        raw->dispose();
        qCDebug(lcCloud).noquote() << "HTTP Provider disposed for " + baseAddress;
    });
    return client;
}

}  // namespace brelvo
