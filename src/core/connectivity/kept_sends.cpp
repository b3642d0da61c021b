/*
 * Supplies a KeptSends whose functions can all be called but hold and do nothing.
 */
#include "core/connectivity/kept_sends.h"

namespace brelvo {

KeptSends KeptSends::none()
{
    return {.list = [] { return QList<KeptSend>{}; },
            .sendAgain = [](QString) -> QCoro::Task<void> { co_return; },
            .dismiss = [](QString) {}};
}

}  // namespace brelvo
