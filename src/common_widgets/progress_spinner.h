#pragma once

#include "base/clock.h"

#include <QColor>
#include <QWidget>

#include "core/theme/text_role.h"

#include <optional>

namespace brelvo {

// The standard circular progress indicator: a turning arc in the accent colour (or the tone it
// is given, read from the theme on every frame). It turns only while shown, on the clock it is given.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSpinner(int diameter = 36, Clock& clock = Clock::system(), QWidget* parent = nullptr);
    void setTone(TextTone tone);
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int m_diameter;
    Clock& m_clock;
    TextTone m_tone = TextTone::accent;
    TimerHandle m_frames;
    int m_angle = 0;
};

}  // namespace brelvo
