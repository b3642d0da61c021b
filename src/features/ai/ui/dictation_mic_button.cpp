/*
 * Draws a round microphone button for the three dictation states. The state comes from outside
 * through setState, which updates the spinner, tooltip and accessible name and asks for a repaint;
 * paintEvent then works from the stored status and level. A click changes no state here, so the
 * owner has to answer it with a new setState.
 */
#include "features/ai/ui/dictation_mic_button.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"

#include <QPainter>

#include <algorithm>

namespace brelvo {

namespace {

constexpr int micIconSize = 24;
constexpr int micSpinnerSize = 18;

}  // namespace

DictationMicButton::DictationMicButton(Clock& clock, QWidget* parent)
    : QAbstractButton(parent), m_spinner(new ProgressSpinner(micSpinnerSize, clock, this))
{
    setObjectName(QStringLiteral("dictation-mic"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(side, side);
    m_spinner->hide();
    setState(DictationStatus::idle, 0);
}

void DictationMicButton::setState(DictationStatus status, double level)
{
    m_status = status;
    // Outside recording the level is zero. While recording, 1.7 counts as 1.0, so the wash's
    // opacity stays between 0.12 and 0.52.
    m_level = status == DictationStatus::recording ? std::clamp(level, 0.0, 1.0) : 0.0;
    // A disabled button sends no clicks, so transcribing cannot be interrupted by a press.
    setEnabled(status != DictationStatus::transcribing);
    setToolTip(status == DictationStatus::recording ? QStringLiteral("Stop") : QStringLiteral("Dictate"));
    setAccessibleName(status == DictationStatus::recording ? QStringLiteral("Stop") : QStringLiteral("Dictate"));
    m_spinner->setVisible(status == DictationStatus::transcribing);
    update();
}

void DictationMicButton::resizeEvent(QResizeEvent*)
{
    // Centres the spinner: (48 - 18) / 2 puts it 15 pixels in from each side.
    m_spinner->setGeometry((width() - micSpinnerSize) / 2, (height() - micSpinnerSize) / 2, micSpinnerSize, micSpinnerSize);
}

void DictationMicButton::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of 2 on each side leaves a circle 44 wide in the 48 square, so its smoothed edge
    // is not cut off.
    const QRectF circle = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (m_status == DictationStatus::recording) {
        QColor wash = tokens.danger;
        wash.setAlphaF(pulseOpacity());
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawEllipse(circle);
    } else if (hasFocus() || underMouse()) {
        QColor hover = tokens.ink;
        hover.setAlphaF(0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawEllipse(circle);
    }
    // The spinner, a child widget, takes the icon's place here.
    if (m_status == DictationStatus::transcribing)
        return;
    const QRectF box((width() - micIconSize) / 2.0, (height() - micIconSize) / 2.0, micIconSize, micIconSize);
    if (m_status == DictationStatus::recording)
        paintPosIcon(painter, PosIcon::mic, box, tokens.danger);
    else
        paintPosIcon(painter, PosIcon::micNone, box, tokens.inkMuted);
}

}  // namespace brelvo
