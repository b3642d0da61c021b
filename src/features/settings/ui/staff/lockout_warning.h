#pragma once

// The warning before a change that would leave a guarded action with nobody able to approve it.

#include "core/permissions/capability.h"

#include <QCoro/QCoroTask>

#include <QString>

class QWidget;

namespace brelvo {

// The name staff see for a guarded action ("Apply discount", ...).
QString capabilityLabel(Capability capability);

// The warning's text for `bars` (capabilities at the level they would need), in the map's order.
QString lockoutRiskMessage(const CapabilityRequirements& bars);

// "Nobody could approve this": true only for the confirm button; true at once without bars.
QCoro::Task<bool> confirmLockoutRisk(CapabilityRequirements bars, QWidget* context,
                                     QString confirmText = QStringLiteral("Save anyway"));

}  // namespace brelvo
