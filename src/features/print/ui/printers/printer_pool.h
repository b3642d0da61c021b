#pragma once

// Every printer of the shop once, with whether this device reaches it and what it prints for
// which registers: the printer side of the jobs the register cards show.

#include "base/async/task_scope.h"
#include "features/print/services/setup/setup_watch.h"

class QWidget;

namespace brelvo {

class ProviderContainer;

// The pool's column for one snapshot; its taps start their flows in `tasks`.
QWidget* buildPrinterPool(ProviderContainer& container, const SetupSnapshot& now, TaskScope& tasks, QWidget* context);

}  // namespace brelvo
