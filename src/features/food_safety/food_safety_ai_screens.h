#pragma once

// The food-safety assistant's screens in the screen registry: the build-with-AI chat, the site
// rules and voice entry.

namespace brelvo {

class ProviderContainer;
class ScreenRegistrar;

void registerFoodSafetyAiScreens(ScreenRegistrar& registrar, ProviderContainer& container);

}  // namespace brelvo
