/*
 * Defines the logging category that the admin sources write through.
 */
#include "features/admin/model/admin_log.h"

namespace brelvo {

Q_LOGGING_CATEGORY(lcAdmin, "brelvo.admin")

}  // namespace brelvo
