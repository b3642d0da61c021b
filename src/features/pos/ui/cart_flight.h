#pragma once

// The chip that flies with a product's name from the control that added a line into the cart.

#include "common_widgets/frame_ticker.h"
#include "core/theme/swatch.h"

#include <QRectF>
#include <QString>
#include <QWidget>

namespace brelvo {

class Clock;

struct CartFlightLaunch {
    QRectF origin;  // window coordinates
    QString label;
    PaintedSwatch colours;
    QRectF target;  // window coordinates
};

// Where the chip is at eased progress `t` (0 to 1).
struct CartFlightFrame {
    QPointF centre;
    QSizeF size;
    double opacity = 1;
};

class CartFlight {
public:
    static constexpr int durationMs = 360;
    static constexpr double arcHeight = 36;

    // The ease-in curve of the flight: slow start, fast arrival.
    static double eased(double progress);
    static CartFlightFrame frameAt(const QRectF& origin, const QRectF& target, double t);

    // Starts one flight over `context`'s window and returns at once; nothing when less motion
    // is asked for or there is no window. Each flight removes itself when it lands.
    static void launch(QWidget* context, Clock& clock, const CartFlightLaunch& flight);
};

// One chip in flight, above everything in its window; taps pass through it.
class CartFlightChip : public QWidget {
    Q_OBJECT
public:
    CartFlightChip(Clock& clock, CartFlightLaunch flight, QWidget* window);

    const CartFlightLaunch& flight() const { return m_flight; }
    double progress() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void step(double elapsedSeconds);

    CartFlightLaunch m_flight;
    CartFlightFrame m_frame;
    double m_progress = 0;
    FrameTicker m_ticker;
};

}  // namespace brelvo
