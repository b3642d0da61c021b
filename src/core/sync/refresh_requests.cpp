#include "refresh_requests.h"

namespace brelvo {

bool RefreshRequests::request(bool force)
{
    const QDateTime now = m_clock.now();
    if (!force && m_lastAccepted && m_lastAccepted->msecsTo(now) < std::chrono::milliseconds(minimumGap).count())
        return false;
    m_lastAccepted = now;
    m_bump();
    return true;
}

}  // namespace brelvo
