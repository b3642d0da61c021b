/*
 * Finds a clock by walking up the widget tree to the nearest holder, a plain child object that
 * dies with its widget.
 */
#include "common_widgets/widget_clock.h"

#include <QWidget>

namespace brelvo {

namespace {

class WidgetClockHolder : public QObject {
public:
    WidgetClockHolder(Clock& clock, QWidget* root) : QObject(root), clock(clock) {}
    // Only a reference: the clock must outlive the holder.
    Clock& clock;
};

Clock* fallbackClock = nullptr;

WidgetClockHolder* holderOf(const QWidget* widget)
{
    for (QObject* child : widget->children())
        if (auto* holder = dynamic_cast<WidgetClockHolder*>(child))
            return holder;
    return nullptr;
}

}  // namespace

void installWidgetClock(QWidget* root, Clock& clock)
{
    // The old holder goes first, since the search returns the first one found.
    delete holderOf(root);
    new WidgetClockHolder(clock, root);
}

Clock& widgetClock(const QWidget* context)
{
    for (const QWidget* widget = context; widget != nullptr; widget = widget->parentWidget())
        if (WidgetClockHolder* holder = holderOf(widget))
            return holder->clock;
    return fallbackClock ? *fallbackClock : Clock::system();
}

// Null brings back the system clock. The pointer is not owned.
void setFallbackWidgetClock(Clock* clock)
{
    fallbackClock = clock;
}

}  // namespace brelvo
