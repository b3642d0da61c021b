#pragma once

// A small progress ring inside a button while its work runs: in place of the icon (at the
// button's left, the label kept) or in place of the label (centred).

#include "base/clock.h"
#include "core/theme/text_role.h"

class QPushButton;

namespace brelvo {

class ProgressSpinner;

enum class BusyRingPlace { icon, label };

// Hidden until `setButtonBusy` shows it.
ProgressSpinner* addBusyRing(QPushButton* button, BusyRingPlace place, Clock& clock = Clock::system(),
                             TextTone tone = TextTone::onAccent);
// Shows or hides the button's ring; for `label` the text is kept aside while it shows.
void setButtonBusy(QPushButton* button, bool busy);
bool buttonBusy(const QPushButton* button);

}  // namespace brelvo
