#pragma once

#include "common_widgets/shell_links.h"

namespace brelvo {

class ProviderContainer;

// The shell's leading buttons, help pages and link opening, for a feature's module to hand to
// the screens it registers.
ShellLinks shellLinksFor(ProviderContainer& container);

}  // namespace brelvo
