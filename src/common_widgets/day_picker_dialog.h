#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

class QLabel;
class QWidget;

namespace brelvo {

// A calendar over `context`'s window offering the days from `first` to `last`, `shown` chosen;
// none when dismissed. The dialog carries `objectName`, for tests to find it.
QCoro::Task<std::optional<QDate>> pickDay(QWidget* context, QDate shown, QDate first, QDate last, QString objectName);

using DayRange = std::pair<QDate, QDate>;   // first and last day, both included

// A calendar on which two taps choose a range: the first tap starts it, a second on or after the
// start ends it; a tap before the start, or once a range is whole, starts again. The days between
// are shaded.
class DayRangeCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    DayRangeCalendar(DayRange shown, QDate first, QDate last, QWidget* parent = nullptr);

    void tap(QDate day);
    // None while only the start is chosen.
    std::optional<DayRange> range() const;
    QDate start() const { return m_start; }

signals:
    void rangeChanged();

private:
    void shade();

    QDate m_start;
    QDate m_end;   // invalid while only the start is chosen
    DayRange m_shaded;
};

// What a range picker says: a line above the range (none by default) and its confirming button.
struct DayRangeWording {
    QString help{};
    QString confirm = QStringLiteral("Save");
};

// A range picker over `context`'s window: "Cancel" and the confirming button under the calendar,
// the range as chosen so far above it; none when cancelled.
QCoro::Task<std::optional<DayRange>> pickDayRange(QWidget* context, DayRange shown, QDate first, QDate last,
                                                  QString objectName, DayRangeWording wording = {});

}  // namespace brelvo
