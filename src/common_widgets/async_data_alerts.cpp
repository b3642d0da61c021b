#include "common_widgets/async_data_alerts.h"

#include "base/async/task_scope.h"
#include "common_widgets/alert_dialog.h"

namespace brelvo {

void AsyncDataAlerts::showErrorAlert(const std::exception_ptr& error, QWidget* context, TaskScope& tasks)
{
    tasks.start(showExceptionAlertDialog(context, QStringLiteral("Error"), error));
}

}  // namespace brelvo
