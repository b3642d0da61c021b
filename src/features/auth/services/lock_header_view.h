#pragma once

#include "base/di/provider.h"

#include <QString>

#include <optional>

namespace brelvo {

// What the locked till's header names: the shop, once its record has loaded (its last copy while
// it loads again), and its logo from the shop's profile.
struct LockHeaderView {
    std::optional<QString> siteName;
    std::optional<QString> logoKey;

    bool operator==(const LockHeaderView&) const = default;
};

LockHeaderView lockHeaderViewOf(Ref& ref);
inline const Provider<LockHeaderView> lockHeaderViewProvider{AutoDispose, &lockHeaderViewOf};

}  // namespace brelvo
