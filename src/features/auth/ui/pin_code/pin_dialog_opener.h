#pragma once

// How the staff PIN dialog is shown over a screen, one at a time, and how the permission guard
// asks it for an approving PIN.

#include "base/di/notifier_provider.h"
#include "core/permissions/permission_guard.h"
#include "features/auth/ui/pin_code_dialog.h"

#include <chrono>

namespace brelvo {

class PinDialogOpenNotifier : public Notifier<bool> {
public:
    void set(bool value) { setState(value); }

protected:
    bool build(Ref&) override { return false; }
};

// True while a dialog opened by `showPinCodeDialog` is showing. One that stays marked open for
// more than `kStuckPinDialog` counts as gone.
inline const NotifierProvider<PinDialogOpenNotifier> isPinDialogOpenProvider;
inline constexpr std::chrono::seconds kStuckPinDialog{30};

class PinDialogOpener final : public PinCodeDialogOpener {
public:
    explicit PinDialogOpener(ProviderContainer& container) : m_container(container) {}
    QCoro::Task<std::optional<bool>> open(QWidget* context, PinCodeOptions options) override;

private:
    ProviderContainer& m_container;
};

// The permission guard's approving PIN: the same dialog with the required level, cancellable and
// dismissible, over the window in use.
class PinApprovalPrompt final : public OverridePinPrompt {
public:
    explicit PinApprovalPrompt(ProviderContainer& container) : m_container(container) {}
    QCoro::Task<bool> requestApproval(Permissions minimumLevel,
                                      std::function<void(const StaffEntry&)> onApprover) override;

private:
    ProviderContainer& m_container;
};

}  // namespace brelvo
