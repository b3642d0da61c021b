#pragma once

#include "common_widgets/app_bar_frame.h"

namespace brelvo {

// The bar at the top of a shell screen: the standard leading buttons (back or close, and the
// menu) that the screen's page and menu call for, then the title and the actions.
class AppBar : public AppBarFrame {
    Q_OBJECT
public:
    // `context` is the screen the bar belongs to; the leading buttons follow its page and menu.
    AppBar(QWidget* context, const QString& title);
};

}  // namespace brelvo
