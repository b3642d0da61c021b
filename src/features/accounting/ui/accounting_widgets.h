#pragma once

// The small pieces both accounting screens build with.

#include "core/theme/text_role.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>

namespace brelvo::accounting {

inline QLabel* wrappedLabel(const QString& text, TextRole role, TextTone tone = TextTone::inherit)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextRole(label, role, tone);
    return label;
}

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

}  // namespace brelvo::accounting
