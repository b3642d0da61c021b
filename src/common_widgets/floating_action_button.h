#pragma once

#include <QAbstractButton>

namespace brelvo {

// The screen's main action: an accent button with a slight lift.
class FloatingActionButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FloatingActionButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace brelvo
