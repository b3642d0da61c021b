#include "core/connectivity/connectivity_state.h"

namespace brelvo {

using std::chrono::milliseconds;
using std::chrono::seconds;

milliseconds nextProbeDelay(const ConnectivityState& state, const QDateTime& now)
{
    if (state.online) {
        if (!state.lastSuccessAt)
            return seconds(30);
        const milliseconds since(state.lastSuccessAt->msecsTo(now));
        if (since < seconds(1))
            return seconds(1);
        // Never under a second, so a skipped probe cannot turn the timer into a busy loop.
        return std::max<milliseconds>(seconds(30) - since, seconds(1));
    }
    if (!state.offlineSince || milliseconds(state.offlineSince->msecsTo(now)) < seconds(120))
        return seconds(5);
    return seconds(15);
}

bool probeDue(const ConnectivityState& state, const QDateTime& now)
{
    if (!state.online || !state.lastSuccessAt)
        return true;
    return milliseconds(state.lastSuccessAt->msecsTo(now)) >= seconds(29);
}

}  // namespace brelvo
