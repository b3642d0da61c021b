#pragma once

// The reports screen's "Ask AI" tab holds a screen of the AI feature, which stands above this
// one: the AI module fills the hook; without it the tab shows the stand-in naming the screen.

#include "base/di/provider.h"

#include <functional>

class QWidget;

namespace brelvo {

class ProviderContainer;

struct ReportsChatHook {
    std::function<QWidget*(ProviderContainer& container)> makeChat;
};

inline const Provider<ReportsChatHook> reportsChatHookProvider{[](Ref&) { return ReportsChatHook{}; }};

}  // namespace brelvo
