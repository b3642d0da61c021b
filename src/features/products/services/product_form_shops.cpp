#include "features/products/services/product_form_shops.h"

#include "core/session/current_session.h"
#include "core/session/current_site.h"

namespace brelvo {

namespace {

template <typename T>
T loadedOr(const AsyncValue<T>& value, T fallback)
{
    const T* loaded = value.valueOrNull();
    return loaded ? *loaded : fallback;
}

}  // namespace

ProductFormShops productFormShops(Ref& ref)
{
    ProductFormShops shops;
    shops.siteId = ref.watch(currentSiteIdProvider);
    const std::optional<Site> site = loadedOr(ref.watch(currentSiteProvider), std::optional<Site>());
    if (site) {
        shops.siteName = site->name;
        shops.selfOrder = site->selfOrdering();
    }
    shops.multipleSites = loadedOr(ref.watch(accountHasMultipleSitesProvider), false);
    if (!shops.multipleSites)
        return shops;
    shops.mode = loadedOr(ref.watch(catalogueRuleProvider), CatalogueMode::own);
    shops.accountSites = loadedOr(ref.watch(accountSitesProvider), QList<Site>());
    shops.siblingSites = loadedOr(ref.watch(siblingSitesProvider), QList<Site>());
    return shops;
}

}  // namespace brelvo
