#pragma once

// Draws a widget and its children at `opacity`. A fully opaque widget carries no effect at all:
// an effect renders the widget through a pixmap on every paint, and an effect inside another
// effect's widget cannot be painted (Qt warns "A paint device can only be painted by one
// painter at a time").

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace brelvo {

inline void setWidgetFade(QWidget* widget, double opacity)
{
    if (opacity >= 1) {
        if (widget->graphicsEffect())
            widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!fade) {
        fade = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(fade);
    }
    fade->setOpacity(opacity);
}

}  // namespace brelvo
