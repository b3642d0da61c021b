#pragma once

namespace brelvo {

// Whether the platform asks for a dark look. Read from the application's palette the first time
// it is asked, before any theme of ours replaces that palette, and remembered.
struct PlatformBrightness {
    static bool isDark();
    // Tests only: what the platform is taken to ask for.
    static void setDarkForTests(bool dark);
};

}  // namespace brelvo
