#pragma once

#include <QFrame>
#include <QScrollArea>

namespace brelvo {

// A scroll area that paints nothing of its own, scrolling one way only.
inline QScrollArea* clearScrollArea(const QString& name, Qt::Orientation scrolls)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setProperty("clear", true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    if (scrolls == Qt::Vertical)
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    else
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

}  // namespace brelvo
