#include "features/products/ui/home_app_bar/home_app_bar_hooks.h"

namespace brelvo {

BriefingIconWidget::BriefingIconWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BriefingIconWidget"));
    setFixedSize(0, 0);
}

}  // namespace brelvo
