#pragma once

// The microphone button beside a text box: idle (outlined mic, "Dictate"), recording (filled mic
// on the error colour that pulses with the voice, "Stop") and transcribing (disabled, spinning).

#include "base/clock.h"
#include "features/ai/services/dictation_controller.h"

#include <QAbstractButton>

namespace brelvo {

class ProgressSpinner;

class DictationMicButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 48;

    explicit DictationMicButton(Clock& clock = Clock::system(), QWidget* parent = nullptr);

    // `level` is clamped to 0..1.
    void setState(DictationStatus status, double level);
    DictationStatus status() const { return m_status; }
    double level() const { return m_level; }
    // The recording background's opacity: 0.12 + 0.4 × level.
    double pulseOpacity() const { return 0.12 + 0.4 * m_level; }

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    DictationStatus m_status = DictationStatus::idle;
    double m_level = 0;
    ProgressSpinner* m_spinner;
};

}  // namespace brelvo
