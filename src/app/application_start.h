#pragma once

#include "host_environment.h"

#include <memory>

namespace brelvo {

// Starts the application inside the host's view. Returns false when nothing could be shown.
bool startApplication(std::unique_ptr<HostEnvironment> host);

}  // namespace brelvo
