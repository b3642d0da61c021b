/*
 * Asks for a day or a range of days in a dialog and hands the answer back through a coroutine.
 * Both pickers build the dialog, open it without blocking, wait for its `finished` signal and then
 * read the calendar. In `pickDay()` a click on a day closes the dialog at once, while
 * `pickDayRange()` collects taps in a `DayRangeCalendar` and waits for a button. That calendar's
 * `rangeChanged` signal drives the text and the confirming button.
 */
#include "common_widgets/day_picker_dialog.h"

#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"
#include "utils/date_extensions.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QPointer>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

namespace brelvo {

QCoro::Task<std::optional<QDate>> pickDay(QWidget* context, QDate shown, QDate first, QDate last, QString objectName)
{
    // The dialog belongs to the window, which can be destroyed while the coroutine waits, so it is
    // held by a `QPointer` that then turns null.
    QPointer<QDialog> dialog = new QDialog(context->window());
    dialog->setObjectName(objectName);
    QFrame* card = inWindowCard(dialog);
    auto* column = new QVBoxLayout(card);
    auto* calendar = new QCalendarWidget;
    calendar->setMinimumDate(first);
    calendar->setMaximumDate(last);
    // Set after the bounds because the calendar holds its selection within them.
    calendar->setSelectedDate(shown);
    calendar->setGridVisible(false);
    column->addWidget(calendar);
    QObject::connect(calendar, &QCalendarWidget::clicked, dialog, [dialog = dialog.data()] { dialog->accept(); });
    // `activated` covers choosing a day with the Enter key, which does not emit `clicked`.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, [dialog = dialog.data()] { dialog->accept(); });
    layInWindow(dialog, card);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // The calendar goes with the dialog, so this test must come before `calendar` is read.
    if (!dialog)
        co_return std::nullopt;
    const QDate chosen = calendar->selectedDate();
    dialog->deleteLater();
    co_return result == QDialog::Accepted ? std::optional(chosen) : std::nullopt;
}

DayRangeCalendar::DayRangeCalendar(DayRange shown, QDate first, QDate last, QWidget* parent)
    : QCalendarWidget(parent), m_start(shown.first), m_end(shown.second)
{
    setObjectName(QStringLiteral("dayRangeCalendar"));
    setMinimumDate(first);
    setMaximumDate(last);
    setGridVisible(false);
    setSelectedDate(m_end.isValid() ? m_end : m_start);
    connect(this, &QCalendarWidget::clicked, this, &DayRangeCalendar::tap);
    shade();
}

void DayRangeCalendar::tap(QDate day)
{
    if (!day.isValid() || day < minimumDate() || day > maximumDate())
        return;
    // From a start on the 5th, a tap on the 9th completes 5 to 9; a tap on the 12th then starts
    // again with no end, and a tap on the 10th moves the start there. A second tap on the 10th
    // gives a range of one day.
    if (m_end.isValid() || day < m_start) {
        m_start = day;
        m_end = QDate();
    } else {
        m_end = day;
    }
    // Selecting by code does not emit `clicked`, so this does not call `tap()` again. Listeners
    // are told last, when the range and its shading are already up to date.
    setSelectedDate(day);
    shade();
    emit rangeChanged();
}

std::optional<DayRange> DayRangeCalendar::range() const
{
    if (!m_start.isValid() || !m_end.isValid())
        return std::nullopt;
    return DayRange{m_start, m_end};
}

void DayRangeCalendar::shade()
{
    // The calendar keeps a format for each date until it is replaced, so the days shaded last time
    // are reset first. On the first call `m_shaded` holds invalid dates and the loop does nothing.
    for (QDate day = m_shaded.first; day.isValid() && day <= m_shaded.second; day = day.addDays(1))
        setDateTextFormat(day, QTextCharFormat());
    // While only the start is chosen, it is shaded alone as a range of one day.
    const QDate last = m_end.isValid() ? m_end : m_start;
    QColor fill = PosTokensContext::of(this).accent;
    fill.setAlphaF(0.22);
    QTextCharFormat inside;
    inside.setBackground(fill);
    for (QDate day = m_start; day.isValid() && day <= last; day = day.addDays(1))
        setDateTextFormat(day, inside);
    m_shaded = {m_start, last};
}

QCoro::Task<std::optional<DayRange>> pickDayRange(QWidget* context, DayRange shown, QDate first, QDate last,
                                                  QString objectName, DayRangeWording wording)
{
    QPointer<QDialog> dialog = new QDialog(context->window());
    dialog->setObjectName(objectName);
    QFrame* card = inWindowCard(dialog);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 20, 12);
    if (!wording.help.isEmpty()) {
        auto* help = new QLabel(wording.help);
        help->setObjectName(QStringLiteral("dayRangeHelp"));
        setTextRole(help, TextRole::labelMedium, TextTone::muted);
        column->addWidget(help);
    }
    auto* chosen = new QLabel;
    chosen->setObjectName(QStringLiteral("dayRangeChosen"));
    setTextRole(chosen, TextRole::titleMedium, TextTone::ink);
    column->addWidget(chosen);
    auto* calendar = new DayRangeCalendar(shown, first, last);
    column->addWidget(calendar);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("dayRangeCancel"));
    cancel->setProperty("variant", "text");
    auto* save = new QPushButton(wording.confirm);
    save->setObjectName(QStringLiteral("dayRangeSave"));
    for (QPushButton* button : {cancel, save}) {
        button->setMinimumHeight(48);
        actions->addWidget(button);
    }
    column->addLayout(actions);
    // Shows the range so far and lets the user confirm only a whole one: with just a start,
    // `range()` is empty, the text asks for the last day and the button is disabled.
    const auto redraw = [chosen, calendar, save] {
        const std::optional<DayRange> range = calendar->range();
        const QString from = formatDate(QDateTime(calendar->start(), QTime(0, 0)), QStringLiteral("d MMM yyyy"));
        chosen->setText(range ? from + QStringLiteral(" - ") +
                                    formatDate(QDateTime(range->second, QTime(0, 0)), QStringLiteral("d MMM yyyy"))
                              : from + QStringLiteral(" - tap the last day"));
        save->setEnabled(range.has_value());
    };
    // Called once by hand, since the calendar emits `rangeChanged` only on a tap and the opening
    // range must be shown too.
    redraw();
    QObject::connect(calendar, &DayRangeCalendar::rangeChanged, dialog, redraw);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const std::optional<DayRange> range = calendar->range();
    dialog->deleteLater();
    // A range completed before cancelling is dropped, because the result is not `Accepted`.
    co_return result == QDialog::Accepted ? range : std::nullopt;
}

}  // namespace brelvo
