#include "common_widgets/async_data_alerts.h"

#include "base/async/task_scope.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog_or_its_end.h"
#include "utils/error_logger.h"

#include <QPointer>

namespace brelvo {

void AsyncDataAlerts::showErrorAlert(const std::exception_ptr& error, QWidget* context, TaskScope& tasks)
{
    // Nothing after the wait touches the screen, so an alert that goes unanswered with its window
    // may end it there.
    QPointer<AlertDialog> dialog = new AlertDialog(QStringLiteral("Error"), ErrorLogger::errorText(error), std::nullopt,
                                                   QStringLiteral("OK"), context);
    tasks.start([dialog]() -> QCoro::Task<void> {
        const std::optional<int> answer = co_await awaitDialogOrItsEnd(dialog);
        if (answer && dialog)
            dialog->deleteLater();
    });
}

}  // namespace brelvo
