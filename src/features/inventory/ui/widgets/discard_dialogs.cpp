/*
 * Words and shows the question asked before a record is thrown away, with text that follows how
 * many things are on it.
 */
#include "features/inventory/ui/widgets/discard_dialogs.h"

#include "common_widgets/alert_dialog.h"
#include "features/inventory/model/count_session.h"
#include "features/inventory/model/purchase.h"

#include <QPushButton>

namespace brelvo {

// The plural only adds an "s", so `noun` must be a singular that allows it: 1 and "line" give "1
// line", 3 and "counted item" give "3 counted items".
QString discardDialogBody(int count, const QString& noun)
{
    if (count == 0)
        return QStringLiteral("Nothing has been entered on it. Your stock does not change.");
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"))
           + QStringLiteral(" will be thrown away. Your stock does not change.");
}

QCoro::Task<std::optional<bool>> showDiscardDialog(QWidget* context, int count, QString noun, QString title)
{
    co_return co_await showAlertDialog(context, title, discardDialogBody(count, noun), QStringLiteral("Keep it"),
                                       QStringLiteral("Discard"), [](AlertDialog& dialog) {
                                           // The names are the same for each caller, so a
                                           // delivery's dialog is found under
                                           // "discard-count-dialog" too.
                                           dialog.setObjectName(QStringLiteral("discard-count-dialog"));
                                           dialog.defaultButton()->setObjectName(QStringLiteral("discard-count-confirm"));
                                       });
}

// Not a coroutine itself: the lines are counted before the task is returned, so `stocktake` need
// not outlive this call.
QCoro::Task<std::optional<bool>> showDiscardCountDialog(QWidget* context, const CountSession& stocktake)
{
    return showDiscardDialog(context, static_cast<int>(stocktake.lines.size()), QStringLiteral("counted item"),
                             QStringLiteral("Discard this stocktake?"));
}

QCoro::Task<std::optional<bool>> showDiscardDeliveryDialog(QWidget* context, const Purchase& delivery)
{
    return showDiscardDialog(context, static_cast<int>(delivery.lines.size()), QStringLiteral("line"),
                             QStringLiteral("Discard this delivery?"));
}

}  // namespace brelvo
