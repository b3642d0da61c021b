#pragma once

#include "core/theme/pos_tokens.h"

#include <QWidget>

namespace brelvo {

// Sits behind every route: a flat canvas at light, a soft darkening towards the rim at dim and
// dark (pages there paint no background of their own, so this shows through).
class CanvasVignette : public QWidget {
    Q_OBJECT
public:
    explicit CanvasVignette(QWidget* child, QWidget* parent = nullptr);
    // Fixed tokens instead of the theme's.
    static CanvasVignette* forTokens(PosTokensPtr tokens, QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* m_child;
    PosTokensPtr m_tokens;
};

}  // namespace brelvo
