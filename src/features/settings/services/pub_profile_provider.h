#pragma once

#include "base/di/future_provider.h"
#include "features/settings/data/pub_remote_repository.h"

#include <optional>

namespace brelvo {

// The current site's storefront profile; none without a site or a stored profile.
inline const FutureProvider<std::optional<PubProfile>> pubProfileFutureProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<std::optional<PubProfile>> {
        const PubRemoteRepository repository = ref.watch(pubRemoteRepositoryProvider);
        co_return co_await repository.fetchPub();
    }};

}  // namespace brelvo
