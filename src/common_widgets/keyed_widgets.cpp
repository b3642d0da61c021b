/*
 * Hides a widget at once, detaches it from its parent and leaves its deletion to the event loop.
 */
#include "common_widgets/keyed_widgets.h"

namespace brelvo {

void discardWidget(QWidget* widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

}  // namespace brelvo
