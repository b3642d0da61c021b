#pragma once

// One HTTP client per outside service (the card terminals' services), keyed by the service's
// base address. Disposing a member closes its client.

#include "base/di/provider_family.h"
#include "utils/http_client.h"

namespace brelvo {

std::unique_ptr<HttpClient> buildServiceHttpClient(Ref& ref, const QString& baseAddress);

inline const ProviderFamily<HttpClient, QString> httpClientProvider{
    [](Ref& ref, const QString& baseAddress) { return buildServiceHttpClient(ref, baseAddress); }};

}  // namespace brelvo
