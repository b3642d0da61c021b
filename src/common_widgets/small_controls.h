#pragma once

// Two small pieces the dialogs and editors of the stock and catalogue screens share: an icon
// button with a thumb-sized target, and a short note in the theme's small muted text.

#include "common_widgets/pos_icon.h"
#include "core/theme/text_role.h"

#include <QLabel>
#include <QToolButton>

namespace brelvo {

// A flat icon button, 48 × 48 at the least, with its tooltip and identifier.
inline QToolButton* iconButton(PosIcon icon, const QString& tip, const QString& key, TextTone tone = TextTone::muted)
{
    auto* button = new QToolButton;
    button->setObjectName(key);
    button->setIcon(posIcon(icon, tone));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setMinimumSize(48, 48);
    return button;
}

// A line of small text that wraps, muted unless told otherwise.
inline QLabel* noteLabel(const QString& text, TextTone tone = TextTone::muted)
{
    auto* label = new QLabel(text);
    setTextRole(label, TextRole::bodySmall, tone);
    label->setWordWrap(true);
    return label;
}

}  // namespace brelvo
