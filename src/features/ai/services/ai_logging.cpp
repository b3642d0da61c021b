#include "features/ai/services/ai_logging.h"

namespace brelvo {

Q_LOGGING_CATEGORY(brelvoAi, "brelvo.ai")

}  // namespace brelvo
