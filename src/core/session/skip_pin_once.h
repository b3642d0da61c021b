#pragma once

#include "base/di/notifier_provider.h"

namespace brelvo {

// Set when the signed-in user confirmed their account in place of a staff PIN; lets exactly one
// navigation pass staff selection.
class SkipPinOnceNotifier : public Notifier<bool> {
public:
    void set(bool skip) { setState(skip); }

protected:
    bool build(Ref&) override { return false; }
};

inline const NotifierProvider<SkipPinOnceNotifier> skipPinOnceProvider;

}  // namespace brelvo
