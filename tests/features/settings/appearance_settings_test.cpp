/*
 * Checks how the appearance settings are put together at start-up and written back on change. A
 * small store over a temporary database hands out provider containers, so several containers in
 * turn can play successive starts of the app on one device. The table of cases fills the store
 * first and then reads the restored look; the later tests change settings through the notifier and
 * compare both the state and the stored values. The built-in look, used where neither device nor
 * site gives a usable preset, is paper and dusk.
 */
#include "core/session/current_site.h"
#include "base/di/provider_container.h"
#include "exceptions/provider_not_overridden_exception.h"
#include "features/settings/data/local_settings_repository.h"
#include "features/settings/services/appearance_settings.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brelvo;

namespace brelvo {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// `Appearance`. Failures then show the presets, mode and style as text.
void PrintTo(const Appearance& look, std::ostream* out)
{
    *out << look.lightPreset.toStdString() << "/" << look.darkPreset.toStdString() << " "
         << themeModeWireName(look.mode).toStdString() << " "
         << productButtonStyleWireName(look.buttonStyle).toStdString();
}
}  // namespace brelvo

namespace {

// Two empty fields mean a site that sets no defaults; having no `SiteDefaults` at all means no
// site is loaded. The cases tell the two apart.
struct SiteDefaults {
    std::optional<QString> light;
    std::optional<QString> dark;
};

// Must outlive the containers it hands out when their changes are to be read back. The members
// depend on each other in order: directory, database file in it, repository on that database.
class AppearanceStore {
    QTemporaryDir m_directory;
    std::unique_ptr<DocumentDatabase> m_database = DocumentDatabase::open(m_directory.filePath("brelvo-local.db"));

public:
    std::shared_ptr<LocalSettingsRepository> settings = std::make_shared<LocalSettingsRepository>(*m_database);

    // A container as start-up builds it: the store bound, the site loaded (or none).
    std::unique_ptr<ProviderContainer> container(const std::optional<SiteDefaults>& defaults) const
    {
        // Stays empty without defaults, and the provider is then overridden with "no site" rather
        // than left unbound.
        std::optional<Site> site;
        if (defaults) {
            site.emplace();
            site->id = QStringLiteral("s1");
            site->settings.defaultLightPreset = defaults->light;
            site->settings.defaultDarkPreset = defaults->dark;
        }
        return std::make_unique<ProviderContainer>(
            std::vector<Override>{localSettingsRepositoryProvider.overrideWithValue(settings),
                                  currentSiteProvider.overrideWithValue(site)});
    }
    // Reads the repository directly, so it shows what was written and not what a container holds
    // in its state.
    std::optional<QJsonValue> stored(const QString& key) const { return settings->fetchByKey(key); }
};

// `stored` holds raw JSON by key, which lets a case store a value of the wrong type, such as the
// number 7 for a preset.
struct RestoreCase {
    const char* name;
    QJsonObject stored;
    std::optional<SiteDefaults> site;
    Appearance expected;
};

void PrintTo(const RestoreCase& c, std::ostream* out)
{
    *out << c.name;
}

// The default arguments are the mode and style expected when nothing is stored, so a case names
// them only where they differ.
Appearance look(const char* light, const char* dark, ThemeMode mode = ThemeMode::system,
                ProductButtonStyleKind style = ProductButtonStyleKind::tint)
{
    return {QString::fromUtf8(light), QString::fromUtf8(dark), mode, style};
}

class AppearanceRestore : public testing::TestWithParam<RestoreCase> {};

// The store is filled before the container exists, as on a device that was used earlier.
TEST_P(AppearanceRestore, GivesTheStoredLookWithTheSiteDefaultsForWhatTheDeviceHasNotChosen)
{
    AppearanceStore store;
    for (auto it = GetParam().stored.begin(); it != GetParam().stored.end(); ++it)
        store.settings->setByKey(it.key(), it.value());
    // The temporary container lives until the comparison is done, so the value read from it is
    // still valid there.
    EXPECT_EQ(store.container(GetParam().site)->read(appearanceSettingsProvider), GetParam().expected);
}

// In "UnknownIdsFallBack" the light row has dusk (a dark preset) stored and "nope" from the site,
// the dark row has 7 stored and paper (a light preset) from the site; nothing fits, so paper and
// dusk result. "Linen" fails as well, because ids are matched with their capitals. The names
// become test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppearanceRestore,
    testing::Values(
        RestoreCase{"NothingStoredNoSite", {}, std::nullopt, look("paper", "dusk")},
        RestoreCase{"NothingStoredSiteWithoutDefaults", {}, SiteDefaults{}, look("paper", "dusk")},
        RestoreCase{
            "SiteDefaultsApplyWhileNothingIsStored", {}, SiteDefaults{"linen", "midnight"}, look("linen", "midnight")},
        RestoreCase{"StoredPresetsWinOverTheSiteDefaults",
                    {{"appearance.lightPreset", "paper"}, {"appearance.darkPreset", "espresso"}},
                    SiteDefaults{"linen", "midnight"},
                    look("paper", "espresso")},
        RestoreCase{"OneStoredPresetTheOtherFromTheSite",
                    {{"appearance.darkPreset", "espresso"}},
                    SiteDefaults{"linen", "midnight"},
                    look("linen", "espresso")},
        RestoreCase{"UnknownIdsFallBack",
                    {{"appearance.lightPreset", "dusk"}, {"appearance.darkPreset", 7}},
                    SiteDefaults{"nope", "paper"},
                    look("paper", "dusk")},
        RestoreCase{"UnknownSiteDefaultFallsBack", {}, SiteDefaults{"Linen", "nope"}, look("paper", "dusk")},
        RestoreCase{"DarkMode", {{"appearance.mode", "dark"}}, std::nullopt, look("paper", "dusk", ThemeMode::dark)},
        RestoreCase{"LightMode", {{"appearance.mode", "light"}}, std::nullopt, look("paper", "dusk", ThemeMode::light)},
        RestoreCase{"ModeInOtherCapitalsIsSystem", {{"appearance.mode", "Dark"}}, std::nullopt, look("paper", "dusk")},
        RestoreCase{"PhotoStyle",
                    {{"appearance.buttonStyle", "photo"}},
                    std::nullopt,
                    look("paper", "dusk", ThemeMode::system, ProductButtonStyleKind::photo)},
        RestoreCase{
            "StyleInOtherCapitalsIsTint", {{"appearance.buttonStyle", "Photo"}}, std::nullopt, look("paper", "dusk")}),
    [](const testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.name); });

TEST(AppearanceSettingsTest, EachChangeShowsAtOnceIsStoredNormalisedAndOutlivesTheSiteDefaults)
{
    AppearanceStore store;
    {
        // The container lives in this inner block only, so the checks after it rely on the store
        // alone.
        std::unique_ptr<ProviderContainer> container = store.container(SiteDefaults{"linen", "midnight"});
        AppearanceSettings& settings = container->read(appearanceSettingsProvider.notifier());
        // Linen is already the site's default, yet choosing it is still written down: from then on
        // it is the device's own choice.
        settings.setLightPreset(QStringLiteral("linen"));
        EXPECT_EQ(store.stored("appearance.lightPreset"), QJsonValue("linen"));
        // An unknown id is stored as paper, the built-in default, and not as the site's linen.
        settings.setLightPreset(QStringLiteral("no-such-preset"));
        EXPECT_EQ(store.stored("appearance.lightPreset"), QJsonValue("paper"));
        // Moves away from paper first, so that the paper found afterwards is the result of the
        // dark preset being refused.
        settings.setLightPreset(QStringLiteral("linen"));
        settings.setLightPreset(QStringLiteral("midnight"));  // a dark preset: no light one
        settings.setDarkPreset(QStringLiteral("espresso"));
        settings.setMode(ThemeMode::dark);
        settings.setButtonStyle(ProductButtonStyleKind::band);
        EXPECT_EQ(container->read(appearanceSettingsProvider),
                  look("paper", "espresso", ThemeMode::dark, ProductButtonStyleKind::band));
    }
    EXPECT_EQ(store.stored("appearance.lightPreset"), QJsonValue("paper"));
    EXPECT_EQ(store.stored("appearance.darkPreset"), QJsonValue("espresso"));
    EXPECT_EQ(store.stored("appearance.mode"), QJsonValue("dark"));
    EXPECT_EQ(store.stored("appearance.buttonStyle"), QJsonValue("band"));

    // The next start, on a site whose defaults changed meanwhile.
    EXPECT_EQ(store.container(SiteDefaults{"slate", "dusk"})->read(appearanceSettingsProvider),
              look("paper", "espresso", ThemeMode::dark, ProductButtonStyleKind::band));
}

TEST(AppearanceSettingsTest, WithoutTheStoreItShowsTheDefaultsAndAChangeHoldsButFails)
{
    // Nothing is overridden here, so the settings repository cannot be read and the defaults must
    // do without it.
    ProviderContainer container;
    EXPECT_THROW(container.read(localSettingsRepositoryProvider), ProviderNotOverriddenException);
    EXPECT_EQ(container.read(appearanceSettingsProvider), Appearance{});
    // The exception comes from the attempt to store. The new mode is nevertheless in the state
    // afterwards, as the next check shows, so the state has to be set before the write.
    EXPECT_THROW(container.read(appearanceSettingsProvider.notifier()).setMode(ThemeMode::light),
                 ProviderNotOverriddenException);
    EXPECT_EQ(container.read(appearanceSettingsProvider).mode, ThemeMode::light);
}

}  // namespace
