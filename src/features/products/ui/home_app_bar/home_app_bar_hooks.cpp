/*
 * Builds the notifications shortcut as a widget fixed at zero size, taking no room.
 */
#include "features/products/ui/home_app_bar/home_app_bar_hooks.h"

namespace brelvo {

NotificationIconWidget::NotificationIconWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NotificationIconWidget"));
    setFixedSize(0, 0);
}

}  // namespace brelvo
