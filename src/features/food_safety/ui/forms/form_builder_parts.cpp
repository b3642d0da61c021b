/*
 * Builds two small label pieces as parentless widgets: a wrapping label in a text role, and a
 * column that stacks a caption, a box and an optional note.
 */
#include "features/food_safety/ui/forms/form_builder_parts.h"

#include "common_widgets/small_controls.h"

#include <QBoxLayout>
#include <QLabel>

namespace brelvo {

QLabel* formText(const QString& text, TextRole role, TextTone tone)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextRole(label, role, tone);
    return label;
}

QWidget* captioned(const QString& caption, QWidget* box, const std::optional<QString>& under)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(formText(caption, TextRole::labelLarge, TextTone::muted));
    // The holder becomes the box's parent here, so whoever places the holder also takes over the
    // box.
    column->addWidget(box);
    if (under)
        column->addWidget(noteLabel(*under));
    return holder;
}

}  // namespace brelvo
