#pragma once

#include "base/di/provider.h"
#include "features/settings/model/staff.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace brelvo {

class ProviderContainer;

// The staff check-in/out dialog, for the given member or for whoever picks themselves in it;
// a tap outside closes it.
class StaffCheckinDialogOpener {
public:
    virtual ~StaffCheckinDialogOpener() = default;
    // Completes when the dialog has closed.
    virtual QCoro::Task<void> open(QWidget* context, std::optional<Staff> staff) = 0;
};

// Until the clock-in screens land there is no dialog to open.
class NoStaffCheckinDialog final : public StaffCheckinDialogOpener {
public:
    QCoro::Task<void> open(QWidget*, std::optional<Staff>) override { co_return; }
};

inline const Provider<StaffCheckinDialogOpener> staffCheckinDialogProvider{
    [](Ref&) -> std::shared_ptr<StaffCheckinDialogOpener> { return std::make_shared<NoStaffCheckinDialog>(); }};

QCoro::Task<void> showStaffCheckinDialog(ProviderContainer& container, QWidget* context,
                                         std::optional<Staff> staff = std::nullopt);

}  // namespace brelvo
