#pragma once

// A scroll area moved to a place over a span on the clock's frames, easing out; at once when less
// motion is asked for. Stops when `cancel` is or the area goes.

#include "base/async/cancellation_token.h"
#include "base/clock.h"
#include "common_widgets/frame_ticker.h"
#include "common_widgets/reduced_motion.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace brelvo {

inline QCoro::Task<void> easeScrollTo(QScrollArea* area, int target, std::chrono::milliseconds span, Clock& clock,
                                      CancellationToken cancel)
{
    QPointer<QScrollArea> scroll = area;
    if (!scroll)
        co_return;
    if (ReducedMotion::requested() || span.count() <= 0) {
        scroll->verticalScrollBar()->setValue(target);
        co_return;
    }
    const int from = scroll->verticalScrollBar()->value();
    const qint64 start = clock.nowMicros();
    const double seconds = std::chrono::duration<double>(span).count();
    for (;;) {
        co_await clock.sleep(FrameTicker::interval, cancel);
        if (cancel.isCancelled() || !scroll)
            co_return;
        const double t = std::min(1.0, (clock.nowMicros() - start) / 1e6 / seconds);
        scroll->verticalScrollBar()->setValue(from + int(std::lround((target - from) * easeOutCubic(t))));
        if (t >= 1.0)
            co_return;
    }
}

// Where `widget` inside `scroll` stands a tenth of the viewport from its top, within the range.
inline int tenthFromTop(const QScrollArea& scroll, const QWidget& widget)
{
    const QScrollBar* bar = scroll.verticalScrollBar();
    const int top = widget.mapTo(scroll.widget(), QPoint(0, 0)).y();
    return std::clamp(top - scroll.viewport()->height() / 10, bar->minimum(), bar->maximum());
}

}  // namespace brelvo
