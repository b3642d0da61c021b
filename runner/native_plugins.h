#pragma once

#include <string>
#include <vector>

namespace brelvo {

// The native plug-ins the application may rely on, by registration name. On this platform
// each maps onto a Qt facility, so registering one only tells the application it is there.
class NativePluginRegistry {
public:
    void registerPlugin(std::string registrationName);
    bool has(const std::string& registrationName) const;
    const std::vector<std::string>& names() const { return m_names; }

private:
    std::vector<std::string> m_names;
};

// The six slots, in the host's fixed order.
inline constexpr const char* kNativePluginNames[] = {
    "charset_converter", "file_selector", "secure_storage", "audio_recorder", "share", "url_launcher",
};

void registerNativePlugins(NativePluginRegistry& registry);

}  // namespace brelvo
