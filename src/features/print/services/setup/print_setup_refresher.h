#pragma once

// Refreshes the print setup from the cloud on a change of site, on every refresh request and
// every five minutes, never while the till is inactive.

#include "base/clock.h"
#include "base/di/provider_container.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace brelvo {

class PrintSetupRefresher {
public:
    static constexpr std::chrono::seconds period{300};

    explicit PrintSetupRefresher(ProviderContainer& container);

    // Starts a refresh without waiting, unless the application is inactive.
    void trigger();
    // A refresh for a site id not seen before.
    void siteSeen(const std::optional<QString>& siteId);

private:
    ProviderContainer& m_container;
    std::optional<QString> m_lastSiteId;
    TimerHandle m_timer;
};

std::unique_ptr<PrintSetupRefresher> makePrintSetupRefresher(Ref& ref);

}  // namespace brelvo
