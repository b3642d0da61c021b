#pragma once

#include <QLoggingCategory>

namespace brelvo {

// brelvo.admin: the operator console's lines (its warnings begin "WARNING: ").
Q_DECLARE_LOGGING_CATEGORY(lcAdmin)

}  // namespace brelvo
