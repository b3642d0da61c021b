#include "features/online/data/campaign_providers.h"

#include "base/clock_provider.h"

#include <algorithm>

namespace brelvo {

const FutureProvider<QList<Campaign>> campaignsProvider{
    AutoDispose, [](Ref&) -> QCoro::Task<QList<Campaign>> { co_return QList<Campaign>{}; }};

const Provider<bool> siteHasLiveOfferProvider{AutoDispose, [](Ref& ref) {
                                                  const AsyncValue<QList<Campaign>> campaigns = ref.watch(campaignsProvider);
                                                  if (campaigns.isLoading() || !campaigns.hasValue())
                                                      return false;
                                                  const QDateTime now = ref.read(clockProvider).now();
                                                  const QList<Campaign>& list = campaigns.value();
                                                  return std::any_of(list.begin(), list.end(), [&now](const Campaign& c) {
                                                      return c.hasLiveOffer(now);
                                                  });
                                              }};

}  // namespace brelvo
