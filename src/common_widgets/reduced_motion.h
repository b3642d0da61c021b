#pragma once

#include <optional>

namespace brelvo {

// Whether the person at the device asked for less motion. Read from the desktop once (GNOME's
// "enable-animations"); tests set it.
struct ReducedMotion {
    static bool requested();
    static void setOverride(std::optional<bool> requested);
};

}  // namespace brelvo
