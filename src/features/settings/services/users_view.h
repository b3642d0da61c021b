#pragma once

// What the staff page shows for a read of the site and of its staff list: how staff sign in
// before using the till, and the list's state with its members in the list's order.

#include "base/di/async_value.h"
#include "features/settings/model/site.h"
#include "features/settings/model/staff.h"

#include <QList>

#include <exception>
#include <optional>

namespace brelvo {

enum class StaffSignIn { nothing, pickName, pin };

struct UsersView {
    StaffSignIn signIn = StaffSignIn::nothing;
    bool loading = false;            // the first read, with nothing to show yet
    std::exception_ptr loadFailure;  // a read that failed, with nothing to show
    bool empty = false;              // read, and nobody on it
    QList<Staff> staff;

    static UsersView of(const std::optional<Site>& site, const AsyncValue<QList<Staff>>& staff);
};

}  // namespace brelvo
