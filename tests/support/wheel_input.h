#pragma once

// A turn of the mouse wheel over a widget, delivered as the window system delivers it: a
// spontaneous event that Qt offers to the widget under the pointer and, when that one leaves it,
// to each parent in turn (a synthesised one stops at its first receiver).

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace brelvo::test {

inline void wheelOver(QWidget* target, int deltaY, QPoint at = {})
{
    const QPoint local = at.isNull() ? target->rect().center() : at;
    QWheelEvent event(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), QPoint(0, deltaY), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(target, &event);
}

}  // namespace brelvo::test
