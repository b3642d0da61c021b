#pragma once

#include <QCoro/QCoroTask>

namespace brelvo {

// The payment screens' beep. The counter PCs have no speaker worth using, so it stays silent;
// callers keep the hook so a sound can be added in one place.
class BeepSoundManager {
public:
    static QCoro::Task<void> playBeep() { co_return; }
};

}  // namespace brelvo
