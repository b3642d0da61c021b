#pragma once

#include "base/di/notifier_provider.h"
#include "features/settings/model/appearance.h"

namespace brelvo {

class LocalSettingsRepository;

namespace appearanceKeys {
inline const QString lightPreset = QStringLiteral("appearance.lightPreset");
inline const QString darkPreset = QStringLiteral("appearance.darkPreset");
inline const QString mode = QStringLiteral("appearance.mode");
inline const QString buttonStyle = QStringLiteral("appearance.buttonStyle");
}  // namespace appearanceKeys

// What the device stored, with the site's default presets for those it has not chosen; throws
// what the store throws. `site` defaults are none when no site is loaded.
Appearance restoreAppearance(LocalSettingsRepository& settings, const std::optional<QString>& siteLightPreset,
                             const std::optional<QString>& siteDarkPreset);

// This device's look, restored from the store "settings" when first built; each change shows at
// once and is then stored. The site's default presets are read once, at that first build.
class AppearanceSettings : public Notifier<Appearance> {
public:
    // A store failure is thrown after the state has changed: the choice holds until restart.
    void setLightPreset(const QString& id);
    void setDarkPreset(const QString& id);
    void setMode(ThemeMode mode);
    void setButtonStyle(ProductButtonStyleKind style);

protected:
    // The stored look is read synchronously, so the first frame already shows it; a failing
    // read leaves the defaults.
    Appearance build(Ref& ref) override;

private:
    template <typename Change>
    void change(Change apply, const QString& key, const QString& stored);
};

inline const NotifierProvider<AppearanceSettings> appearanceSettingsProvider;

}  // namespace brelvo
