#pragma once

// Pieces the ordering and payments screens share: a section's heading over its explanation, a
// switch beside its title and muted line, and a thin bar while a part loads.

#include <QString>

class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

#include "common_widgets/pos_icon.h"

namespace brelvo {

class PosSwitch;

// The heading and, when given, the muted explanation under it, added to `column`.
void addSectionHeading(QVBoxLayout* column, const QString& heading, const QString& explanation = {});

// A row with `title` over `subtitle` (kept in `subtitleOut` when asked) and the switch at its end,
// sized for a thumb. The switch is made checkable and named `name`.
QWidget* switchRow(PosSwitch* toggle, const QString& title, const QString& subtitle, const QString& name,
                   QLabel** subtitleOut = nullptr);

// A row's small icon button, named `name`, with its tooltip.
QToolButton* rowToolButton(PosIcon icon, const QString& tip, const QString& name, bool enabled);

// A thin bar that runs while its part loads.
QProgressBar* loadingBar();

}  // namespace brelvo
