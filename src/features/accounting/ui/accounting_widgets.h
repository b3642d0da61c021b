#pragma once

// The small pieces both accounting screens build with.

#include "common_widgets/clear_scroll_area.h"
#include "core/theme/text_role.h"

#include <QLabel>

namespace brelvo::accounting {

inline QLabel* wrappedLabel(const QString& text, TextRole role, TextTone tone = TextTone::inherit)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextRole(label, role, tone);
    return label;
}

using brelvo::clearScrollArea;

}  // namespace brelvo::accounting
