/*
 * Fills an app bar with the menu's leading buttons, the connection dot and the account button, and
 * keeps its title in step with the current site.
 */
#include "layout/home_app_bar_stand_in.h"

#include "common_widgets/connectivity_dot.h"
#include "core/current_site.h"
#include "layout/account_button.h"
#include "layout/app_menu_button.h"

namespace brelvo {

HomeAppBarStandIn::HomeAppBarStandIn(ProviderContainer& container, QWidget* screen)
    : AppBarFrame(AppMenuButton::leadingFor(screen), QString(), screen),
      m_consumer(container),
      m_dot(new ConnectivityDot(container)),
      m_account(new AccountButton(container))
{
    setObjectName(QStringLiteral("HomeAppBar"));
    addTrailing(m_dot);
    addTrailing(m_account);
    // Once loading has ended without a site the title is cleared; while a first load is still
    // running it is left alone.
    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>& site) {
        // The name stays while the site reloads.
        if (const std::optional<Site>* latest = site.latestValue(); latest && *latest)
            setTitle((*latest)->name);
        else if (!site.isLoading())
            setTitle(QString());
    });
}

}  // namespace brelvo
