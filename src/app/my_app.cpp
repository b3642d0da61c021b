/*
 * The application's root widget: it stacks the router view inside its scaling and vignette
 * wrappers and keeps theme and router in step with the providers. Appearance, shop profile and
 * system brightness changes all lead to retheme, which reads every input afresh instead of
 * trusting what the callback was handed. A router change takes a separate path and leaves the
 * theme alone.
 */
#include "my_app.h"

#include "base/clock_provider.h"
#include "common_widgets/app_messenger.h"
#include "common_widgets/canvas_vignette.h"
#include "common_widgets/platform_brightness.h"
#include "common_widgets/widget_clock.h"
#include "core/theme/oklch.h"
#include "features/food_safety/ui/fs_wide_scale.h"
#include "features/settings/services/appearance_settings.h"
#include "features/settings/services/pub_profile_provider.h"
#include "layout/router_view.h"
#include "layout/screen_registry.h"
#include "routing/app_router_provider.h"

#include <QVBoxLayout>

namespace brelvo {

namespace {

// Gives no accent when the profile has no value yet, when the loaded value is itself empty, or
// when its accent text does not parse; the preset is then built with an empty accent.
std::optional<Oklch> shopAccent(const AsyncValue<std::optional<PubProfile>>& profile)
{
    const auto* loaded = profile.valueOrNull();
    // Two layers are checked: the pointer for a loaded value, then the optional it points to.
    if (!loaded || !*loaded)
        return std::nullopt;
    const std::optional<QColor> colour = parseArgbHex((*loaded)->accent);
    if (!colour)
        return std::nullopt;
    return Oklch::fromColor(*colour);
}

// The platform is asked only in system mode; an explicit mode decides alone.
bool showsDark(ThemeMode mode)
{
    if (mode == ThemeMode::system)
        return PlatformBrightness::isDark();
    return mode == ThemeMode::dark;
}

}  // namespace

MyApp::MyApp(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_consumer(container)
{
    setObjectName(QStringLiteral("myApp"));
    setWindowTitle(QStringLiteral("Brelvo"));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_routerView = new RouterView(container, container.read(screenRegistryProvider));
    // Nesting runs from the inside out: router view, wide scale, vignette, layout. Each wrapper
    // takes the previous widget, so the order of these lines is fixed.
    m_wideScale = new FsWideScale(m_routerView);
    layout->addWidget(new CanvasVignette(m_wideScale, this));
    appMessengerKey.install(this);
    installWidgetClock(this, container.read(clockProvider));

    m_consumer.watch(appearanceSettingsProvider, [this](const Appearance&) { retheme(); });
    m_consumer.watch(pubProfileFutureProvider, [this](const AsyncValue<std::optional<PubProfile>>&) { retheme(); });
    // Only "follow the system" looks at it; for the other modes the theme comes out the same.
    connect(&PlatformBrightness::instance(), &PlatformBrightness::changed, this, [this] { retheme(); });
    // A new router (another user, site or home feature) replaces the pages, not the window.
    m_consumer.watch(appRouterProvider, [this, &container](const Router&) {
        // Read again because the callback's argument is const, while both views take a pointer to
        // a mutable Router. They must be given the same one.
        Router& router = container.read(appRouterProvider);
        m_routerView->setRouter(&router);
        m_wideScale->setRouter(&router);
    });
}

void MyApp::retheme()
{
    ProviderContainer& container = m_consumer.container();
    const Appearance& appearance = container.read(appearanceSettingsProvider);
    const std::optional<Oklch> accent = shopAccent(container.read(pubProfileFutureProvider));
    const bool dark = showsDark(appearance.mode);
    // Light and dark have their own presets, so the mode is settled first and the shop's accent is
    // then laid over the chosen one.
    const PosPreset preset = (dark ? appearance.dark() : appearance.light()).withAccent(accent);
    const PosTheme theme = buildPosTheme(preset.tokens());
    // The first theme is installed and later ones go through change; m_themed tells the two apart.
    if (!m_themed) {
        m_theme.install(theme);
        m_themed = true;
        return;
    }
    m_theme.change(theme);
}

}  // namespace brelvo
