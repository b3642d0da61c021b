/*
 * Checks how UsersView::of turns a site and an asynchronous staff list into a sign-in mode and the
 * flags of the list. Each input has its own table of cases, while the other one is held fixed.
 */
#include "features/settings/services/users_view.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace brelvo {
namespace {

TEST(UsersView, TheSiteSaysHowStaffSignInAndTheListReadItsState)
{
    Site pin;
    // Both flags are set on this site, so its row proves that a required PIN wins over tapping a
    // name.
    pin.requireStaffAuth = true;
    pin.pickStaff = true;
    Site pick;
    pick.pickStaff = true;
    const struct {
        const char* what;
        std::optional<Site> site;
        StaffSignIn signIn;
    } sites[] = {{"no site read", std::nullopt, StaffSignIn::nothing},
                 {"neither", Site{}, StaffSignIn::nothing},
                 {"names tapped", pick, StaffSignIn::pickName},
                 {"a PIN asked, names too", pin, StaffSignIn::pin}};
    for (const auto& item : sites) {
        SCOPED_TRACE(item.what);
        EXPECT_EQ(UsersView::of(item.site, AsyncValue<QList<Staff>>::loading()).signIn, item.signIn);
    }

    using Read = AsyncValue<QList<Staff>>;
    Staff ann;
    ann.id = "s1";
    ann.username = "ann";
    const std::exception_ptr offline = std::make_exception_ptr(std::runtime_error("offline"));
    const struct {
        const char* what;
        Read read;
        bool loading;
        bool failed;
        // True only for a list that was read and has nobody in it; during loading and after a
        // failure it stays false, so neither passes for "no staff".
        bool empty;
        int staff;
    } lists[] = {
        {"nothing read yet", Read::loading(), true, false, false, 0},
        {"a read that failed", Read::error(offline), false, true, false, 0},
        {"nobody", Read::data({}), false, false, true, 0},
        {"one member", Read::data({ann}), false, false, false, 1},
    };
    for (const auto& item : lists) {
        SCOPED_TRACE(item.what);
        const UsersView view = UsersView::of(Site{}, item.read);
        EXPECT_EQ(view.loading, item.loading);
        EXPECT_EQ(view.loadFailure != nullptr, item.failed);
        EXPECT_EQ(view.empty, item.empty);
        EXPECT_EQ(view.staff.size(), item.staff);
    }
}

}  // namespace
}  // namespace brelvo
