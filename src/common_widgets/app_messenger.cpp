#include "common_widgets/app_messenger.h"

#include "common_widgets/snack_bar.h"

namespace brelvo {

bool AppMessenger::showSnackBar(const QString& text, const QString& actionText, std::function<void()> onAction,
                                SnackBar::Tone tone)
{
    if (!m_root)
        return false;
    auto* bar = new SnackBar(m_root);
    if (onAction)
        QObject::connect(bar, &SnackBar::actionTriggered, bar, std::move(onAction));
    QObject::connect(bar, &SnackBar::actionTriggered, bar, &QObject::deleteLater);
    bar->showMessage(text, actionText, tone);
    return true;
}

void AppMessenger::clearSnackBars()
{
    if (!m_root)
        return;
    for (SnackBar* bar : m_root->findChildren<SnackBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->dismiss();
}

}  // namespace brelvo
