/*
 * Defines, once for the program, the category its header declares.
 */
#include "features/inventory/data/inventory_log.h"

namespace brelvo {

Q_LOGGING_CATEGORY(inventoryLog, "brelvo.inventory")

}  // namespace brelvo
