#pragma once

// What the register edit dialog of the printer setup starts on the register screens above it:
// switching this device to a register and deleting one. Each asks its own confirmation. The
// settings screens fill the switch; until the register settings fill the delete, its default asks
// and deletes through the site service.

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

    static RegisterActions defaults();
};

inline const Provider<RegisterActions> registerActionsProvider{[](Ref&) { return RegisterActions::defaults(); }};

}  // namespace brelvo
