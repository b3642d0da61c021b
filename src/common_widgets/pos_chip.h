#pragma once

#include <QAbstractButton>

namespace brelvo {

// A selectable chip: a well fill with a rule outline, the accent wash and a tick when selected.
class PosChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit PosChip(const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // Compact choice chips show their selection by the wash alone.
    void setShowsTick(bool shows) { m_showsTick = shows; updateGeometry(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_showsTick = true;
};

}  // namespace brelvo
