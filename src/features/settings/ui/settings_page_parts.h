#pragma once

// What the list pages of the site settings share: the app bar over a scrolling column 600
// wide, wrapped texts, the add button and the 48-pixel icon buttons of a row.

#include "common_widgets/pos_icon.h"
#include "core/theme/text_role.h"

#include <QString>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace brelvo {

// Lays `page` out as the app bar titled `title` over a scroll area named `name` + "-scroll";
// gives the column inside it, 16 from its edges.
QVBoxLayout* buildSettingsListPage(QWidget* page, QWidget* leading, const QString& title, const QString& name);

QLabel* settingsText(const QString& text, TextRole role, TextTone tone);
// "+" and the text, at least 48 high.
QPushButton* settingsAddButton(const QString& text, const QString& name);
QToolButton* settingsIconButton(PosIcon icon, TextTone tone, const QString& tooltip, const QString& name);
// A radio choice in `group` with its muted line below, both added to `into`.
QRadioButton* settingsRadioChoice(QVBoxLayout* into, QButtonGroup* group, int id, const QString& title,
                                  const QString& line, const QString& name);

}  // namespace brelvo
