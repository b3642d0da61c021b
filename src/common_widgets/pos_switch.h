#pragma once

#include <QAbstractButton>

namespace brelvo {

// An on/off switch: accent track with an onAccent thumb when on, a well track when off.
class PosSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit PosSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace brelvo
