/*
 * Folds the site's sign-in flags and the staff read into one value for the page; a list already
 * read hides both a reload and a later error.
 */
#include "features/settings/services/users_view.h"

namespace brelvo {

UsersView UsersView::of(const std::optional<Site>& site, const AsyncValue<QList<Staff>>& staff)
{
    UsersView view;
    // A PIN asked wins over a name tapped.
    if (site && site->requireStaffAuth)
        view.signIn = StaffSignIn::pin;
    else if (site && site->pickStaff)
        view.signIn = StaffSignIn::pickName;
    const QList<Staff>* read = staff.valueOrNull();
    view.loading = !read && staff.isLoading();
    if (!read && !view.loading && staff.hasError())
        view.loadFailure = staff.error();
    // No list, no wait and no error also counts as empty.
    view.empty = !view.loading && !view.loadFailure && (!read || read->isEmpty());
    if (read)
        view.staff = *read;
    return view;
}

}  // namespace brelvo
