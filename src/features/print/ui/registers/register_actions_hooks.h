#pragma once

// What the printer setup starts on the register screens above it: switching this device to a
// register, deleting one, adding one, its card terminal's setup and disconnecting that terminal.
// Each asks its own confirmation. The settings screens fill them all; without them they do nothing.

#include "base/di/provider.h"
#include "features/settings/model/site.h"

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace brelvo {

class ProviderContainer;

struct RegisterActions {
    using Action = std::function<QCoro::Task<void>(QWidget* context, ProviderContainer& container, Register till)>;
    Action switchThisDevice;
    Action deleteRegister;
    std::function<QCoro::Task<void>(QWidget* context, ProviderContainer& container)> showAddRegisterDialog;
    Action showTerminalSetup;
    std::function<QCoro::Task<void>(ProviderContainer& container, QString registerId)> disconnectPaymentApi;

    static RegisterActions defaults();
};

inline const Provider<RegisterActions> registerActionsProvider{[](Ref&) { return RegisterActions::defaults(); }};

}  // namespace brelvo
