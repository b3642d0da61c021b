/*
 * Supplies the notification feature's two hooks: one holds the notification service alive, the
 * other registers the notification centre screen.
 */
#include "features/notifications/notifications_module.h"

#include "features/notifications/services/notification_service.h"
#include "features/notifications/ui/notification_center_screen.h"
#include "layout/shell_links_for.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

namespace brelvo {

namespace {

// Listening from start-up on: the alerts come from the change queue, whichever screen is shown.
void keepNotificationsAlive(ProviderContainer& container, KeptAlive& kept)
{
    // The callback is empty because listening itself is the point: the entry in `kept` holds the
    // subscription.
    kept.push_back(container.listen(notificationServiceProvider, [](const NotificationService&) {}));
}

void registerNotificationScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    // The builder keeps a reference to the container, which must therefore outlive the registrar's
    // use of it.
    registrar.registerScreen(screens::notificationCenterScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 // A new screen for each request, owned by its parent.
                                 return new NotificationCenterScreen(container, shellLinksFor(container), parent);
                             });
}

}  // namespace

const FeatureModule notificationsModule{.keepAlive = &keepNotificationsAlive,
                                        .registerScreens = &registerNotificationScreens};

}  // namespace brelvo
