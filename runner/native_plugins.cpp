/*
 * Keeps plug-in names unique and in first-registration order. registerNativePlugins fills a
 * registry from the fixed list, so running it twice on one registry adds nothing.
 */
#include "native_plugins.h"

#include <algorithm>

namespace brelvo {

void NativePluginRegistry::registerPlugin(std::string registrationName)
{
    if (!has(registrationName))
        m_names.push_back(std::move(registrationName));
}

bool NativePluginRegistry::has(const std::string& registrationName) const
{
    return std::find(m_names.begin(), m_names.end(), registrationName) != m_names.end();
}

void registerNativePlugins(NativePluginRegistry& registry)
{
    for (const char* name : kNativePluginNames)
        registry.registerPlugin(name);
}

}  // namespace brelvo
