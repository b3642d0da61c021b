/*
 * Builds the word-wrapped, theme-styled labels that the AI screens use for their text.
 */
#include "features/ai/ui/ai_widgets.h"

#include "common_widgets/pos_tokens_context.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace brelvo::ai {

QLabel* wrappedLabel(const QString& text, TextRole role, TextTone tone)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    // Without this QLabel guesses the format, and text that looks like markup would be rendered as
    // such.
    label->setTextFormat(Qt::PlainText);
    setTextRole(label, role, tone);
    return label;
}

}  // namespace brelvo::ai
