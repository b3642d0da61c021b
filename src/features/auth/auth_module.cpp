#include "features/auth/auth_module.h"

#include "features/auth/model/current_staff.h"

namespace brelvo {

namespace {

void keepAuthAlive(ProviderContainer& container, KeptAlive& kept)
{
    kept.push_back(container.listen(currentStaffStreamProvider, [](const auto&) {}));
}

}  // namespace

const FeatureModule authModule{.keepAlive = &keepAuthAlive};

}  // namespace brelvo
