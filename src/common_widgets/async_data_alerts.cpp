#include "common_widgets/async_data_alerts.h"

#include "common_widgets/alert_dialog.h"
#include "base/async/start_detached.h"

namespace brelvo {

void AsyncDataAlerts::showErrorAlert(const std::exception_ptr& error, QWidget* context)
{
    startDetached(showExceptionAlertDialog(context, QStringLiteral("Error"), error));
}

}  // namespace brelvo
