/*
 * Each call replaces the pending timer, so the wait starts again.
 */
#include "debouncer.h"

namespace brelvo {

void Debouncer::run(std::function<void()> action)
{
    m_pending = m_clock.singleShot(m_delay, std::move(action));
}

}  // namespace brelvo
