#pragma once

#include "core/di/provider.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace brelvo {

class ProviderContainer;

// How the staff PIN dialog is asked to open when a staff member has to sign in at the device.
struct PinCodeOptions {
    bool lock = false;                // covers the screen over a see-through barrier
    bool byRequest = false;           // the user asked, so an operator is asked as well
    QString debugCallerInfo;          // names the caller in the debug log, nothing more
    bool allowCancel = false;         // offers "Close"
    bool barrierDismissible = false;  // a tap outside closes it
};

// The staff PIN dialog's sign-in side. Its other side, asking for a higher level's PIN to
// approve one action, is `OverridePinPrompt` (core/permissions/permission_guard.h): one dialog,
// two ways in, bound together when the dialog itself is built.
class PinCodeDialogOpener {
public:
    virtual ~PinCodeDialogOpener() = default;
    // True when a staff member was accepted, false when it closed without one, none when it
    // did not open.
    virtual QCoro::Task<std::optional<bool>> open(QWidget* context, PinCodeOptions options) = 0;
};

// Until the dialog lands nothing opens here; a device left without a staff member is sent to
// staff selection by the route redirect.
class NoPinCodeDialog final : public PinCodeDialogOpener {
public:
    QCoro::Task<std::optional<bool>> open(QWidget*, PinCodeOptions) override { co_return std::nullopt; }
};

inline const Provider<PinCodeDialogOpener> pinCodeDialogProvider{
    [](Ref&) -> std::shared_ptr<PinCodeDialogOpener> { return std::make_shared<NoPinCodeDialog>(); }};

QCoro::Task<std::optional<bool>> showPinCodeDialog(ProviderContainer& container, QWidget* context,
                                                   PinCodeOptions options);

}  // namespace brelvo
