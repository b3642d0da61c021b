#pragma once

#include "core/feature_module.h"
#include "layout/screen_registry.h"

#include <memory>
#include <vector>

namespace brelvo {

using FeatureModules = std::vector<const FeatureModule*>;

// Every feature's module, in the order each start-up step calls them. A new feature adds its
// module here and nowhere else in start-up.
const FeatureModules& featureModules();

// Calls one hook of every module that has it.
template <auto Hook, typename... Args>
void callModules(const FeatureModules& modules, Args&&... args)
{
    for (const FeatureModule* module : modules) {
        if (module->*Hook)
            (module->*Hook)(args...);
    }
}

// The application's screen registry: the shell's own screens and parts, then the modules'.
std::unique_ptr<ScreenRegistry> makeModuleScreenRegistry(ProviderContainer& container, const FeatureModules& modules);

}  // namespace brelvo
