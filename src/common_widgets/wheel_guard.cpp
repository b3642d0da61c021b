/*
 * Filters the whole application's events to keep the wheel from changing unfocused inputs. It
 * works in two steps: when an input is polished it loses the ability to gain focus by wheel, and
 * later wheel events over it are passed on unless it has focus.
 */
#include "common_widgets/wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>

namespace brelvo {

namespace {

constexpr const char* kGuardName = "brelvoWheelGuard";

bool turnsWithTheWheel(const QObject* object)
{
    if (qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object))
        return true;
    // Scroll bars are sliders too, but must keep the wheel or pages would stop scrolling.
    return qobject_cast<const QAbstractSlider*>(object) && !qobject_cast<const QScrollBar*>(object);
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Wheel && type != QEvent::Polish)
            return false;
        if (!turnsWithTheWheel(watched))
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (type == QEvent::Polish) {
            // Qt's own default lets a wheel give focus, and with it the value.
            if (widget->focusPolicy() == Qt::WheelFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
            // The event goes on, as the widget still needs its own polishing.
            return false;
        }
        if (widget->hasFocus())
            return false;
        // Ignored, the wheel goes on to the parents: the page's scroll area takes it.
        event->ignore();
        // Returning true keeps the event from the widget itself; ignoring it as well is what lets
        // Qt offer it to the parent.
        return true;
    }
};

}  // namespace

void installWheelGuard()
{
    // The object name marks the filter as installed. Without an application object nothing
    // happens.
    if (qApp == nullptr || qApp->findChild<QObject*>(QString::fromLatin1(kGuardName), Qt::FindDirectChildrenOnly))
        return;
    auto* guard = new WheelGuard(qApp);
    guard->setObjectName(QString::fromLatin1(kGuardName));
    qApp->installEventFilter(guard);
}

}  // namespace brelvo
