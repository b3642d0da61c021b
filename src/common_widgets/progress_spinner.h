#pragma once

#include "core/clock.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace brelvo {

// The standard circular progress indicator: a turning arc in the accent colour (or the colour
// it is given). It turns only while shown, on the clock it is given.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSpinner(int diameter = 36, Clock& clock = Clock::system(), QWidget* parent = nullptr);
    void setColour(std::optional<QColor> colour);
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int m_diameter;
    Clock& m_clock;
    std::optional<QColor> m_colour;
    TimerHandle m_frames;
    int m_angle = 0;
};

}  // namespace brelvo
