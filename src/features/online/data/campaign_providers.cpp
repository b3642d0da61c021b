/*
 * Loads the current site's campaigns through the repository, sorts them, and derives from that
 * list whether an offer is live. The second provider watches the first, so a reload of the list
 * also updates the flag.
 */
#include "features/online/data/campaign_providers.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "features/online/data/campaigns_repository.h"

#include <algorithm>

namespace brelvo {

const FutureProvider<QList<Campaign>> campaignsProvider{AutoDispose, [](Ref& ref) -> QCoro::Task<QList<Campaign>> {
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    if (!siteId)
        co_return QList<Campaign>{};
    CampaignsRepository& repository = ref.watch(campaignsRepositoryProvider);
    QList<Campaign> campaigns = co_await repository.fetchAll(*siteId);
    // Stable, so campaigns with the same start keep the order in which the repository returned
    // them.
    std::stable_sort(campaigns.begin(), campaigns.end(),
                     [](const Campaign& a, const Campaign& b) { return a.start > b.start; });
    co_return campaigns;
}};

const Provider<bool> siteHasLiveOfferProvider{AutoDispose, [](Ref& ref) {
                                                  const AsyncValue<QList<Campaign>> campaigns = ref.watch(campaignsProvider);
                                                  // Loading is tested before the value, so a list kept
                                                  // from an earlier load does not count during a
                                                  // reload.
                                                  if (campaigns.isLoading() || !campaigns.hasValue())
                                                      return false;
                                                  // Taken once, so the whole list is judged against
                                                  // the same instant.
                                                  const QDateTime now = ref.read(clockProvider).now();
                                                  const QList<Campaign>& list = campaigns.value();
                                                  return std::any_of(list.begin(), list.end(), [&now](const Campaign& c) {
                                                      return c.hasLiveOffer(now);
                                                  });
                                              }};

}  // namespace brelvo
