#include "application_start.h"

#include "app/startup.h"
#include "base/async/start_detached.h"
#include "common_widgets/wheel_guard.h"
#include "utils/log_categories.h"

namespace brelvo {

namespace {
std::unique_ptr<HostEnvironment> g_host;
std::unique_ptr<Startup> g_startup;
}

bool startApplication(std::unique_ptr<HostEnvironment> host)
{
    if (!host || !host->view())
        return false;
    g_host = std::move(host);
    applyLogRuleDefaults();
    installWheelGuard();
    g_startup = std::make_unique<Startup>(g_host->view());
    // The splash is in the view before this returns, so the host's first paint shows it; the
    // rest of start-up goes on from the event loop.
    startDetached(g_startup->run());
    return true;
}

}  // namespace brelvo
