/*
 * Bundles the shell's leading buttons, help addresses and link opening as callbacks. The container
 * is held by reference in openLink, so it must outlive the returned links.
 */
#include "layout/shell_links_for.h"

#include "common_widgets/snack_bar.h"
#include "core/app_tasks.h"
#include "layout/app_menu_button.h"
#include "layout/help_pages.h"
#include "utils/url_opener_provider.h"

#include <QPointer>

namespace brelvo {

ShellLinks shellLinksFor(ProviderContainer& container)
{
    return {.leading = [](QWidget* screen) { return AppMenuButton::leadingFor(screen); },
            .helpUrl = [](const QString& routeName) { return helpUrlFor(routeName); },
            .openLink = [&container](QWidget* screen, const QString& address) {
                // Opening runs as a task and may report after the screen is gone. The pointer is
                // then null and the message is dropped.
                QPointer<QWidget> shown(screen);
                container.read(appTasksProvider)
                    .start(openHelpUrl(address, container.read(urlOpenerProvider),
                                       [shown](const QString& text, std::chrono::milliseconds) {
                                           if (shown)
                                               SnackBar::showOn(shown, text);
                                       }));
            }};
}

}  // namespace brelvo
