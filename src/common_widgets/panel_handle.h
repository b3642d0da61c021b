#pragma once

#include "common_widgets/frame_ticker.h"

#include <QColor>
#include <QWidget>

#include <deque>
#include <optional>

class QMouseEvent;

namespace brelvo {

// A horizontal drag by a mouse: a press becomes a drag once it moved a few pixels; the release
// velocity comes from the events' own timestamps, so a test sets it exactly.
class HorizontalDrag {
public:
    void press(const QMouseEvent& event);
    struct Update {
        bool started;   // this move turned the press into a drag
        double delta;   // the first carries the distance from the press
    };
    std::optional<Update> move(const QMouseEvent& event);
    // The velocity in logical pixels per second (positive to the right) for a drag; none for a tap.
    std::optional<double> release(const QMouseEvent& event);
    bool isPressed() const { return m_pressed; }
    void cancel() { m_pressed = m_dragging = false; }

private:
    bool m_pressed = false;
    bool m_dragging = false;
    double m_pressX = 0;
    double m_lastX = 0;
    std::deque<std::pair<quint64, double>> m_samples;   // (event timestamp in ms, global x)
};

// The release velocity of a pointer from its latest samples (timestamp in ms, position):
// zero when it rested before the release.
double releaseVelocity(const std::deque<std::pair<quint64, double>>& samples);

// The grip on the side panel's left edge: a tap opens a collapsed panel (on an open one it only
// highlights), a double tap collapses it, and horizontal drags resize, open or close it. While
// at rest over an open panel it is a thin pill; hover, press, a hint or an armed drag show it in
// full.
class PanelHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr int hitWidth = 32;
    static constexpr int hitHeight = 120;
    static constexpr auto hintDuration = std::chrono::milliseconds(720);

    explicit PanelHandle(Clock& clock, QWidget* parent = nullptr);

    struct State {
        bool collapsed = false;
        bool armed = false;
        Qt::CursorShape cursor = Qt::OpenHandCursor;
        std::optional<QString> label;
        bool canOpen = false;       // a tap opens
        bool canCollapse = false;   // a double tap collapses
        friend bool operator==(const State&, const State&) = default;
    };
    void setState(const State& state);
    const State& state() const { return m_state; }

    bool isHinting() const { return m_hinting; }
    bool showsInFull() const;
    QSize boxSize() const;   // of the drawn box, as it stands in its animation

signals:
    void openRequested();
    void collapseRequested();
    void dragStarted();
    void dragUpdated(double delta);
    void dragEnded(double velocity);   // logical pixels per second, positive to the right

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Shape {
        double width, height, radius, borderWidth, contentOpacity;
        QColor fill, border;
    };
    Shape targetShape() const;
    void restyle();
    void tap();

    State m_state;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_hinting = false;
    TimerHandle m_hintTimer;

    HorizontalDrag m_drag;

    Shape m_from{}, m_shape{};
    FrameTicker m_ticker;
};

}  // namespace brelvo
