#pragma once

// The food-safety assistant's screens in the screen registry: the build-with-AI chat and the
// site rules.

namespace brelvo {

class ProviderContainer;
class ScreenRegistrar;

void registerFoodSafetyAiScreens(ScreenRegistrar& registrar, ProviderContainer& container);

}  // namespace brelvo
