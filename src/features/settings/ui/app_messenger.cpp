/*
 * Shows each message in its own new bar on the root widget, and answers false when there is no
 * root.
 */
#include "features/settings/ui/app_messenger.h"

#include "common_widgets/snack_bar.h"

namespace brelvo {

bool AppMessenger::showSnackBar(const QString& text, const QString& actionText)
{
    if (!m_root)
        return false;
    auto* bar = new SnackBar(m_root);
    // deleteLater, because the bar is still emitting this signal.
    QObject::connect(bar, &SnackBar::actionTriggered, bar, &QObject::deleteLater);
    bar->showMessage(text, actionText);
    return true;
}

}  // namespace brelvo
