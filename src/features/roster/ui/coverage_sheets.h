#pragma once

// The two sheets the coverage view opens: the shifts of a pile of overlapping bars to pick one
// from, and for one shift who is free to work it and why not. Both only answer a choice.

#include "base/async/task_scope.h"
#include "features/roster/model/autofill.h"
#include "features/roster/model/shift.h"

#include <QHash>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <variant>

class QLabel;

namespace brelvo {

struct WhoCanWorkAssigned {
    Staff staff;
};
struct WhoCanWorkEdit {};
using WhoCanWorkOutcome = std::variant<WhoCanWorkAssigned, WhoCanWorkEdit>;

// "Mon 10 Mar  -  09:00-17:00  -  Bar".
QString describeCoverageShift(const Shift& shift);

// The cluster's shifts by start time; a tap picks one.
class ShiftClusterSheet : public QWidget {
    Q_OBJECT
public:
    ShiftClusterSheet(QHash<QString, QString> names, QList<Shift> shifts, std::function<void(Shift)> onPick,
                      QWidget* parent = nullptr);
    QString heading() const;
    // Per row: its title and line.
    QList<QStringList> rows() const;
    void pick(int row);

private:
    QList<Shift> m_shifts;
    QList<QStringList> m_rows;
    QLabel* m_heading;
    std::function<void(Shift)> m_onPick;
};

// Everyone on the roster for one shift, free people first; a blocked one is confirmed first.
class WhoCanWorkSheet : public QWidget {
    Q_OBJECT
public:
    WhoCanWorkSheet(Shift shift, QList<WhoCanWork> people, std::function<void(WhoCanWorkOutcome)> onChoose,
                    QWidget* parent = nullptr);
    QString heading() const;
    QStringList names() const;
    QStringList reasons() const;
    QCoro::Task<void> choose(int row);
    void edit();

private:
    Shift m_shift;
    QList<WhoCanWork> m_people;
    QLabel* m_heading;
    std::function<void(WhoCanWorkOutcome)> m_onChoose;
    TaskScope m_tasks;   // last: goes first
};

QCoro::Task<std::optional<Shift>> showShiftClusterSheet(QWidget* context, QHash<QString, QString> names,
                                                        QList<Shift> shifts);
// The hours are counted in the shop's `zone`.
QCoro::Task<std::optional<WhoCanWorkOutcome>> showWhoCanWorkSheet(QWidget* context, Shift shift, QList<Staff> staff,
                                                                  QList<Shift> weekShifts, QTimeZone zone);

}  // namespace brelvo
