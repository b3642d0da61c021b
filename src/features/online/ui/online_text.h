#pragma once

#include "core/theme/text_role.h"

#include <QLabel>
#include <QString>

namespace brelvo {

// A wrapping line of the online screens in a text role and tone, named for tests when asked.
inline QLabel* onlineText(const QString& text, TextRole role, TextTone tone = TextTone::ink, const QString& name = {})
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextRole(label, role, tone);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

}  // namespace brelvo
