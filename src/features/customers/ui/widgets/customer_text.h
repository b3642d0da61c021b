#pragma once

// A plain-text label of the customer pages in its text role and tone, wrapping, optionally named.

#include "core/theme/text_role.h"

#include <QLabel>
#include <QString>

#include <optional>

namespace brelvo {

inline QLabel* customerText(const QString& text, TextRole role, TextTone tone, const QString& name = {},
                            std::optional<QFont::Weight> weight = std::nullopt)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextRole(label, role, tone, weight);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

}  // namespace brelvo
