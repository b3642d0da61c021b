#pragma once

// One shift as the week grid's cells and the narrow day list show it: its times, a mark while
// it is a draft, and its role or a label of the caller's. Tap edits, a long press duplicates.

#include "features/roster/model/shift.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace brelvo {

class ShiftCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;
    static constexpr int kBottomGap = 4;

    ShiftCard(Shift shift, std::function<void()> onTap, std::function<void()> onLongPress,
              std::optional<QString> secondLine = std::nullopt, QWidget* parent = nullptr);

    const Shift& shift() const { return m_shift; }
    // The role, or the caller's line when one was given; empty for none.
    QString secondLine() const;
    // What the card is filled with now.
    QColor surface() const;

    void tap();
    void longPress();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {48, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Shift m_shift;
    std::function<void()> m_onTap;
    std::function<void()> m_onLongPress;
    std::optional<QString> m_secondLine;
    QTimer m_hold;
    bool m_held = false;
    bool m_pressed = false;
};

}  // namespace brelvo
