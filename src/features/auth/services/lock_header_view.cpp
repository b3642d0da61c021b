#include "features/auth/services/lock_header_view.h"

#include "core/session/current_session.h"
#include "core/session/loaded_site.h"
#include "features/settings/services/pub_profile_provider.h"

namespace brelvo {

LockHeaderView lockHeaderViewOf(Ref& ref)
{
    LockHeaderView view;
    if (const std::optional<Site> site = siteAsLastLoaded(ref.watch(currentSiteProvider), ref.watch(currentSiteIdProvider)))
        view.siteName = site->name;
    if (const std::optional<PubProfile>* profile = ref.watch(pubProfileFutureProvider).latestValue(); profile && *profile)
        view.logoKey = (*profile)->logoKey;
    return view;
}

}  // namespace brelvo
