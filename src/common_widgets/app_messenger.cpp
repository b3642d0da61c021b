/*
 * Passes snack bar requests from anywhere in the application to the installed root, which is held
 * weakly: once it is destroyed, showSnackBar returns false and clearSnackBars does nothing.
 */
#include "common_widgets/app_messenger.h"

#include "common_widgets/snack_bar.h"

namespace brelvo {

bool AppMessenger::showSnackBar(const QString& text, const QString& actionText, std::function<void()> onAction,
                                SnackBar::Tone tone, std::optional<Clock::Duration> lasting)
{
    if (!m_root)
        return false;
    SnackBar::queueOn(m_root, text, actionText, std::move(onAction), tone, lasting);
    return true;
}

void AppMessenger::clearSnackBars()
{
    if (!m_root)
        return;
    for (SnackBar* bar : m_root->window()->findChildren<SnackBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->clear();
}

}  // namespace brelvo
