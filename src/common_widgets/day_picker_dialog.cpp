#include "common_widgets/day_picker_dialog.h"

#include "common_widgets/window_overlay.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

namespace brelvo {

QCoro::Task<std::optional<QDate>> pickDay(QWidget* context, QDate shown, QDate first, QDate last, QString objectName)
{
    QPointer<QDialog> dialog = new QDialog(context->window());
    dialog->setObjectName(objectName);
    QFrame* card = inWindowCard(dialog);
    auto* column = new QVBoxLayout(card);
    auto* calendar = new QCalendarWidget;
    calendar->setMinimumDate(first);
    calendar->setMaximumDate(last);
    calendar->setSelectedDate(shown);
    calendar->setGridVisible(false);
    column->addWidget(calendar);
    QObject::connect(calendar, &QCalendarWidget::clicked, dialog, [dialog = dialog.data()] { dialog->accept(); });
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, [dialog = dialog.data()] { dialog->accept(); });
    layInWindow(dialog, card);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QDate chosen = calendar->selectedDate();
    dialog->deleteLater();
    co_return result == QDialog::Accepted ? std::optional(chosen) : std::nullopt;
}

}  // namespace brelvo
