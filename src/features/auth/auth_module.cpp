#include "features/auth/auth_module.h"

#include "core/random_source.h"
#include "features/auth/ui/frame/auth_frame.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

namespace brelvo {

namespace {

void registerAuthScreens(ScreenRegistrar& registrar, ProviderContainer&)
{
    registrar.registerFrame(screens::authShell, [](const ScreenRequest&, QWidget* nestedStack, QWidget* parent) {
        return new AuthShell(nestedStack, RandomSource::secure(), parent);
    });
}

}  // namespace

const FeatureModule authModule{.registerScreens = &registerAuthScreens};

}  // namespace brelvo
