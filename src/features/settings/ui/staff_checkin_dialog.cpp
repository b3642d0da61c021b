#include "features/settings/ui/staff_checkin_dialog.h"

#include "base/di/provider_container.h"

namespace brelvo {

QCoro::Task<void> showStaffCheckinDialog(ProviderContainer& container, QWidget* context,
                                         std::optional<Staff> staff)
{
    StaffCheckinDialogOpener& opener = container.read(staffCheckinDialogProvider);
    QCoro::Task<void> opening = opener.open(context, std::move(staff));
    co_await opening;
}

}  // namespace brelvo
