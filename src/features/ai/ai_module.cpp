#include "features/ai/ai_module.h"

#include "features/ai/services/llm_provider.h"
#include "features/ai/services/tool_registry.h"

namespace brelvo {

namespace {

// The tools features register stay for every later session, and the provider's HTTP clients
// are closed only when the application ends.
void keepAiCore(ProviderContainer& container, KeptAlive& kept)
{
    kept.push_back(container.listen(llmProviderProvider, [](const auto&) {}));
    kept.push_back(container.listen(toolRegistryProvider, [](const auto&) {}));
}

}  // namespace

const FeatureModule aiModule{.keepAlive = &keepAiCore};

}  // namespace brelvo
