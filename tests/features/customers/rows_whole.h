#pragma once

// Every row whole within the window: no card, field or line reaching past its right edge.

#include <QScrollArea>
#include <QWidget>

#include <gtest/gtest.h>

namespace brelvo::test {

inline void expectRowsWhole(QWidget& window)
{
    const int right = window.width();
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisible() || qobject_cast<QScrollArea*>(widget->parentWidget()))
            continue;
        const QRect inWindow(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        EXPECT_LE(inWindow.right(), right) << widget->metaObject()->className() << " "
                                           << widget->objectName().toStdString();
    }
}

}  // namespace brelvo::test
