#pragma once

// What the check-in dialog shows of a higher feature: the member's next shift, which the roster
// fills in; nothing (no room taken) until it does.

#include "base/di/provider.h"

#include <QString>

#include <functional>

class QWidget;

namespace brelvo {

class ProviderContainer;

struct StaffCheckinHooks {
    // The member's shifts under their name; none for nothing to show.
    std::function<QWidget*(ProviderContainer& container, const QString& staffId, QWidget* parent)> nextShiftPanel;
};

inline const Provider<StaffCheckinHooks> staffCheckinHooksProvider{[](Ref&) { return StaffCheckinHooks{}; }};

}  // namespace brelvo
