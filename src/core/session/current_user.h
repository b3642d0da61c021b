#pragma once

#include "base/di/future_provider.h"
#include "features/auth/model/app_user.h"

#include <optional>

namespace brelvo {

// The signed-in user: from the session's own user object when it is the current user, else
// read from the table (and read again when the device comes back online after a failed read).
QCoro::Task<std::optional<AppUser>> currentUser(Ref& ref);

inline const FutureProvider<std::optional<AppUser>> currentUserProvider{&currentUser};

}  // namespace brelvo
