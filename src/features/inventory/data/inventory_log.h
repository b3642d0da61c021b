#pragma once

// The inventory's logging category, "brelvo.inventory": what its background work swallows
// (refreshes, fills from the cloud) is told here.

#include <QLoggingCategory>

namespace brelvo {

Q_DECLARE_LOGGING_CATEGORY(inventoryLog)

}  // namespace brelvo
