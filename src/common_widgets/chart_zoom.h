#pragma once

// The zoom of a chart's time axis as the part of the whole span it shows: its width (`factor`,
// 1 for the whole span) and where it starts (`position`, 0 to 1 - factor). Shared by the charts
// that zoom and pan along their dates or hours.

namespace brelvo {

class ChartZoom {
public:
    // `deepest`: the smallest part of the span a zoom may show.
    explicit ChartZoom(double deepest = 0.02) : m_deepest(deepest) {}

    double factor() const { return m_factor; }
    double position() const { return m_position; }
    bool zoomed() const { return m_factor < 1; }
    // `anchor` is where the pointer is across the chart, 0 to 1; `scale` above 1 zooms in.
    void zoom(double anchor, double scale);
    // Moves the view by `fraction` of what it shows (positive: later times), within the span.
    void pan(double fraction);
    void reset()
    {
        m_factor = 1;
        m_position = 0;
    }

private:
    double m_deepest;
    double m_factor = 1;
    double m_position = 0;
};

}  // namespace brelvo
