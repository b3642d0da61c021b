#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider.h"
#include "utils/log_categories.h"

#include <QCoro/QCoroTask>

namespace brelvo {

// The payment screens' beep. The counter PCs have no speaker worth using, so it stays silent;
// callers keep the hook so a sound can be added in one place.
class BeepSoundManager {
public:
    static QCoro::Task<void> playBeep() { co_return; }
};

// The beep as screens that sound it on their own reach it, so a test can count the moments.
class BeepSound {
public:
    virtual ~BeepSound() = default;
    virtual void play() { m_tasks.start(BeepSoundManager::playBeep()); }

private:
    TaskScope m_tasks{logFailureTo(lcPayments(), "BeepSound")};
};

inline const Provider<BeepSound> beepSoundProvider{[](Ref&) { return std::make_shared<BeepSound>(); }};

}  // namespace brelvo
