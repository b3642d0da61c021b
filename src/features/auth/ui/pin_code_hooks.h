#pragma once

// The staff PIN as other features ask for it: to make a staff member current, or to approve one
// action (the till's discounts, voids and refunds). The opener is the auth feature's dialog
// (`PinDialogOpener`); tests of other features' screens bind one of their own.

#include "base/di/provider.h"
#include "core/permissions/permissions.h"
#include "features/settings/model/staff.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace brelvo {

class ProviderContainer;

// How the staff PIN dialog is asked to open: to make a staff member current, or with
// `overrideMinLevel` to approve one action by somebody at that level or above.
struct PinCodeOptions {
    bool lock = false;                // covers the window with the lock screen, over a see-through barrier
    bool byRequest = false;           // the user asked, so an operator is asked as well
    QString debugCallerInfo;          // names the caller in the debug log, nothing more
    bool allowCancel = false;         // offers "Close"
    bool barrierDismissible = false;  // a tap outside closes it
    std::optional<Permissions> overrideMinLevel{};
    std::function<void(const Staff&)> onOverrideStaff{};  // told who approved, before the result
    QString key{};                                        // the dialog's object name, for screens that look for it
};

// Opens the staff PIN dialog. The permission guard's approving PIN (`OverridePinPrompt`,
// core/permissions/permission_guard.h) is this same dialog with an override level.
class PinCodeDialogOpener {
public:
    virtual ~PinCodeDialogOpener() = default;
    // True: go ahead (a staff member was made current, the approval was granted, or no PIN is
    // needed). False: it closed without success. None: nothing was shown (another PIN dialog is
    // open, the calling screen is gone) or showing it failed.
    virtual QCoro::Task<std::optional<bool>> open(QWidget* context, PinCodeOptions options) = 0;
};

// The dialog over the caller's window (features/auth/ui/pin_code/pin_dialog_opener.h).
extern const Provider<PinCodeDialogOpener> pinCodeDialogProvider;

QCoro::Task<std::optional<bool>> showPinCodeDialog(ProviderContainer& container, QWidget* context,
                                                   PinCodeOptions options);

}  // namespace brelvo
