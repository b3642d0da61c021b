#pragma once

// The one contract between the host program and the application library. The host fills
// the context; the library's entry puts its first content into `view` before it returns.
// Nothing else crosses: the two share only Qt's shared libraries, not code of ours.

class QWidget;

extern "C" {

struct BrelvoHostContext {
    int abiVersion;                // BRELVO_ENGINE_ABI_VERSION
    QWidget* view;                 // child of the main window; the application owns what it puts in it
    const char* const* plugins;    // registration names of the native plug-ins, in registration order
    int pluginCount;
};

// Returns 0 when the application started; anything else keeps the window from being shown.
typedef int (*BrelvoMainFunction)(int argc, char** argv, const BrelvoHostContext* host);
}

inline constexpr int BRELVO_ENGINE_ABI_VERSION = 1;
inline constexpr const char* BRELVO_ENTRY_SYMBOL = "brelvo_main";
