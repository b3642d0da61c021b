#pragma once

#include "base/di/provider.h"
#include "routing/app_redirect.h"
#include "routing/router.h"

namespace brelvo {

// What the router is built with. The site's primary feature is none until its record loads, so
// the record's arrival builds a new router that meets the staff rule.
struct RouterInputs {
    RedirectCaptured captured;
    bool siteLoaded = false;

    bool operator==(const RouterInputs& other) const
    {
        return captured.userId == other.captured.userId && captured.siteId == other.captured.siteId
               && captured.foodSafetyHome == other.captured.foodSafetyHome
               && captured.isOperator == other.captured.isOperator && siteLoaded == other.siteLoaded;
    }
};

extern const Provider<RouterInputs> routerInputsProvider;

// The live state the redirect reads, over the session's providers.
class ProviderGateState : public GateState {
public:
    explicit ProviderGateState(ProviderContainer& container) : m_container(container) {}
    RedirectFresh read() const override;
    void clearSkipPinOnce() override;
    void clearElevation() override;

private:
    ProviderContainer& m_container;
};

extern const Provider<ProviderGateState> gateStateProvider;

// The application's router: a new one, started at "/", whenever the signed-in user, the site,
// its home feature or the operator flag changes. A location held while the current staff record
// loads is asked for again once it has loaded.
extern const Provider<Router> appRouterProvider;

}  // namespace brelvo
