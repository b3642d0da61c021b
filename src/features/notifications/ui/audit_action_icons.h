#pragma once

#include "common_widgets/pos_icon.h"
#include "core/audit/audit_event.h"
#include "features/notifications/services/audit_event_display.h"

#include <QColor>

namespace brelvo {

struct PosTokens;

// The icon of each action (a neutral one for an unknown code), and a tone's theme colour.
PosIcon auditActionIcon(AuditAction action);
QColor auditToneColour(AuditTone tone, const PosTokens& tokens);

}  // namespace brelvo
