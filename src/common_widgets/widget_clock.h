#pragma once

#include "base/clock.h"

class QWidget;

namespace brelvo {

// The clock a window's own small timers run on (a message's time-out): the one installed on the
// nearest ancestor of `context`, else the fallback, the system clock unless a test set another.
// The application installs its container's clock on its root.
void installWidgetClock(QWidget* root, Clock& clock);
Clock& widgetClock(const QWidget* context);
// Tests give a clock that only moves when they say, so no message goes while a test reads it.
void setFallbackWidgetClock(Clock* clock);

}  // namespace brelvo
