#pragma once

// The AI feature's log category: QT_LOGGING_RULES="brelvo.ai.debug=true" turns it on alone.

#include <QLoggingCategory>

namespace brelvo {

Q_DECLARE_LOGGING_CATEGORY(brelvoAi)

}  // namespace brelvo
