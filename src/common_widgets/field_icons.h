#pragma once

// Icons inside a text field, centred in its height, clear of the theme's rounded outline.
// QLineEdit's own side widgets (addAction) are small squares at the frame's edge, a pressable one
// far from a thumb's target; these follow the field's own size.

#include <QIcon>
#include <QLineEdit>
#include <QRect>

class QAction;

namespace brelvo {

// A decoration: presses go to the field. The returned action carries its icon.
QAction* addFieldIcon(QLineEdit* field, const QIcon& icon, QLineEdit::ActionPosition position);
// A button showing the action's icon and tooltip; a press triggers the action.
QAction* addFieldButton(QLineEdit* field, QLineEdit::ActionPosition position);

// The icon's square inside the field, for tests of the placement.
QRect fieldIconGeometry(const QLineEdit* field, const QAction* action);

}  // namespace brelvo
