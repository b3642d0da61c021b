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

// "Staff check-in/out": without a member the site's staff to choose from, then that member's
// form; a check-in or out goes to the clock service and closes the dialog.
class StaffCheckinDialogs final : public StaffCheckinDialogOpener {
public:
    explicit StaffCheckinDialogs(ProviderContainer& container) : m_container(container) {}
    QCoro::Task<void> open(QWidget* context, std::optional<Staff> staff) override;

private:
    ProviderContainer& m_container;
};

inline const Provider<StaffCheckinDialogOpener> staffCheckinDialogProvider{
    [](Ref& ref) -> std::shared_ptr<StaffCheckinDialogOpener> { return std::make_shared<StaffCheckinDialogs>(ref.container()); }};

// The note a check-out stores: the check-in's note, then "---" and the added note when both exist.
std::optional<QString> checkOutNote(const std::optional<QString>& checkInNote, const QString& added);

QCoro::Task<void> showStaffCheckinDialog(ProviderContainer& container, QWidget* context,
                                         std::optional<Staff> staff = std::nullopt);

}  // namespace brelvo
