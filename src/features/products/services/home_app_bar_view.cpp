/*
 * Gathers the bar's data from several watched providers into one comparable value, then derives
 * the look from that value and a width alone. A change in a watched source rebuilds the value,
 * while the look needs no provider.
 */
#include "features/products/services/home_app_bar_view.h"

#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "features/settings/services/pub_profile_provider.h"
#include "features/tables/services/shop_has_tables_provider.h"

namespace brelvo {

HomeAppBarView homeAppBarViewOf(Ref& ref)
{
    HomeAppBarView view;
    // Two levels of absence: a null pointer when there is no value yet, an empty optional when the
    // value is no user. Both read as signed out.
    const std::optional<AppUser>* user = ref.watch(currentUserProvider).latestValue();
    view.signedIn = user && user->has_value();
    if (const std::optional<Site>* site = ref.watch(currentSiteProvider).latestValue(); site && *site)
        view.siteName = (*site)->name;
    if (const std::optional<Register> till = ref.watch(registerOrNullProvider))
        view.till = HomeAppBarView::Till{till->name, till->isOpen()};
    if (const std::optional<PubProfile>* profile = ref.watch(pubProfileFutureProvider).latestValue(); profile && *profile)
        view.logoKey = (*profile)->logoKey;
    view.opensOnTables = ref.watch(tillOpensOnTablesProvider);
    view.hasTables = ref.watch(shopHasTablesProvider);
    return view;
}

HomeAppBarLook homeAppBarLookOf(const HomeAppBarView& view, int screenWidth)
{
    const bool wide = screenWidth >= HomeAppBarLook::wideFrom;
    const QString name = view.siteName.value_or(QString());
    // At width 600 a site "Corner" gives "Brelvo: Corner", at 599 just "Corner". Until the site
    // has a name, the wide title is the prefix alone.
    return HomeAppBarLook{
        .title = wide ? QStringLiteral("Brelvo: ") + name : name,
        .chip = view.siteName && wide && view.till,
        .logo = view.logoKey.has_value(),
        .signIn = !view.signedIn,
        .shortcuts = view.signedIn,
        .tables = view.signedIn && (view.opensOnTables || view.hasTables),
        .tablesLabelled = view.opensOnTables,
    };
}

}  // namespace brelvo
