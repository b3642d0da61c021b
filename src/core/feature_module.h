#pragma once

#include "base/di/provider_container.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace brelvo {

class Clock;
class DocumentDatabase;
class ScreenRegistrar;   // routing/screen_registrar.h: the shell's registry, lent to the modules
class SyncCoordinator;

// Subscriptions start-up keeps for the life of the process, dropped before the container.
using KeptAlive = std::vector<ProviderSubscription>;

// What one feature adds to the application, so that start-up and the screen registry name no
// feature. Each hook is called from the start-up step that asks for it, the modules in the order
// of `featureModules()` (src/app/feature_modules.h); a feature leaves out what it does not have.
struct FeatureModule {
    // Step 3: the feature's local repositories over the opened database, waited for. Each goes
    // into `bindings` as the override of its provider, which the container is built with.
    QCoro::Task<void> (*openLocalRepositories)(DocumentDatabase& database, const Clock& clock,
                                               std::vector<Override>& bindings) = nullptr;
    // Step 6: repositories over named stores of the database, created without waiting; bound
    // like those of step 3.
    void (*createStoreRepositories)(DocumentDatabase& database, const Clock& clock,
                                    std::vector<Override>& bindings) = nullptr;
    // Step 13: overrides the container is built with, after start-up's own values.
    void (*addOverrides)(std::vector<Override>& overrides) = nullptr;
    // Step 15: providers kept built while no screen watches them.
    void (*keepAlive)(ProviderContainer& container, KeptAlive& kept) = nullptr;
    // Step 17: the repositories of the feature's entity types, with the change queue.
    void (*registerEntityTypes)(ProviderContainer& container, SyncCoordinator& coordinator, KeptAlive& kept) = nullptr;
    // Step 18, and again whenever the current site changes to another: the feature's records
    // left marked unsent by an earlier version, queued again. Started, not waited for.
    void (*queueLeftovers)(ProviderContainer& container) = nullptr;
    // Step 20, and again whenever the current site changes to another, after the later entity
    // types of step 19 are registered: records whose queued change was lost, queued again.
    // Started, not waited for.
    void (*ticketLeftovers)(ProviderContainer& container) = nullptr;
    // Step 28: the data refreshers, kept running for the life of the process.
    void (*startRefreshers)(ProviderContainer& container, KeptAlive& kept) = nullptr;
    // The first time the screen registry is read: the feature's screens, frames and parts, under
    // the names of routing/screen_names.h.
    void (*registerScreens)(ScreenRegistrar& registrar, ProviderContainer& container) = nullptr;
};

}  // namespace brelvo
