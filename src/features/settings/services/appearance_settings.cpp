/*
 * Restores the device's look from its local settings and stores each later change under its own
 * key. Building reads the site's default presets and the stored values together, while the setters
 * share `change`, which updates the state before it writes. Preset ids pass through `presetFor` on
 * both paths, so the state holds the id of the preset found rather than the raw text.
 */
#include "features/settings/services/appearance_settings.h"

#include "core/session/loaded_site.h"
#include "features/settings/data/local_settings_repository.h"
#include "utils/json_text.h"

namespace brelvo {

namespace {

std::optional<QString> storedSettingText(LocalSettingsRepository& settings, const QString& key)
{
    const std::optional<QJsonValue> value = settings.fetchByKey(key);
    return value ? jsonTextForm(*value) : std::nullopt;
}

}  // namespace

Appearance restoreAppearance(LocalSettingsRepository& settings, const std::optional<QString>& siteLightPreset,
                             const std::optional<QString>& siteDarkPreset)
{
    Appearance restored;
    const std::optional<QString> light = storedSettingText(settings, appearanceKeys::lightPreset);
    // The site's default counts only when the device has stored nothing. A stored id that matches
    // no preset still goes to `presetFor` and does not bring the site's choice back.
    restored.lightPreset = presetFor(light ? *light : siteLightPreset.value_or(QString()), false).id;
    const std::optional<QString> dark = storedSettingText(settings, appearanceKeys::darkPreset);
    restored.darkPreset = presetFor(dark ? *dark : siteDarkPreset.value_or(QString()), true).id;
    // Mode and button style have no site default, so a missing value goes to the parser as none.
    restored.mode = themeModeFromWire(storedSettingText(settings, appearanceKeys::mode));
    restored.buttonStyle = productButtonStyleFromWire(storedSettingText(settings, appearanceKeys::buttonStyle));
    return restored;
}

Appearance AppearanceSettings::build(Ref& ref)
{
    try {
        const std::optional<Site> site = loadedSite(ref.read(currentSiteProvider));
        return restoreAppearance(ref.read(localSettingsRepositoryProvider),
                                 site ? site->settings.defaultLightPreset : std::nullopt,
                                 site ? site->settings.defaultDarkPreset : std::nullopt);
    } catch (...) {
        // One failing read drops the whole restored look, including presets already read, so the
        // result is never a mix of stored values and defaults left by a failure.
        return {};
    }
}

template <typename Change>
void AppearanceSettings::change(Change apply, const QString& key, const QString& stored)
{
    // Editing a copy of the current state keeps the other three choices. `apply` runs before this
    // returns, which is why the setters' lambdas may capture by reference.
    Appearance next = state();
    apply(next);
    setState(std::move(next));
    ref().read(localSettingsRepositoryProvider).setByKey(key, stored);
}

void AppearanceSettings::setLightPreset(const QString& id)
{
    // Resolved once, so that the id shown and the id stored are the same.
    const QString known = presetFor(id, false).id;
    change([&](Appearance& look) { look.lightPreset = known; }, appearanceKeys::lightPreset, known);
}

void AppearanceSettings::setDarkPreset(const QString& id)
{
    const QString known = presetFor(id, true).id;
    change([&](Appearance& look) { look.darkPreset = known; }, appearanceKeys::darkPreset, known);
}

void AppearanceSettings::setMode(ThemeMode mode)
{
    // The state holds the enum, while the store gets its wire name, the form `restoreAppearance`
    // hands to `themeModeFromWire`.
    change([&](Appearance& look) { look.mode = mode; }, appearanceKeys::mode, themeModeWireName(mode));
}

void AppearanceSettings::setButtonStyle(ProductButtonStyleKind style)
{
    change([&](Appearance& look) { look.buttonStyle = style; }, appearanceKeys::buttonStyle,
           productButtonStyleWireName(style));
}

}  // namespace brelvo
