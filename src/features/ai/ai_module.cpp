#include "features/ai/ai_module.h"

#include "base/clock_provider.h"
#include "core/app_tasks.h"
#include "core/storage/local_database.h"
#include "features/ai/services/audio_recording_service.h"
#include "features/ai/services/llm_provider.h"
#include "features/ai/services/tool_registry.h"
#include "features/ai/ui/advisor/briefing_screen.h"
#include "features/ai/ui/help/help_screen.h"
#include "layout/help_pages.h"
#include "layout/shell_links_for.h"
#include "routing/app_router_provider.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"
#include "utils/log_categories.h"

#include <exception>

namespace brelvo {

namespace {

// The tools features register stay for every later session, and the provider's HTTP clients
// are closed only when the application ends.
void keepAiCore(ProviderContainer& container, KeptAlive& kept)
{
    kept.push_back(container.listen(llmProviderProvider, [](const auto&) {}));
    kept.push_back(container.listen(toolRegistryProvider, [](const auto&) {}));
    // Dictation recordings hold staff's and customers' voices: none is kept past a day.
    QString folder;
    try {
        folder = LocalDatabase::documentsDirectory() + QLatin1Char('/') + AudioRecordingService::folderName;
    } catch (const std::exception&) {
        qCWarning(lcAi) << "no documents directory: old dictation recordings stay";
        return;
    }
    TaskScope& tasks = container.read(appTasksProvider);
    tasks.start(AudioRecordingService::removeOldRecordings(folder, container.read(clockProvider), std::chrono::hours(24),
                                                           tasks.token()));
}

void registerAiScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    registrar.registerScreen(screens::briefingScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new BriefingScreen(
                                     container, shellLinksFor(container),
                                     [&container](const QString& path) { container.read(appRouterProvider).push(path); },
                                     parent);
                             });
    registrar.registerScreen(screens::helpScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new HelpScreen(container, shellLinksFor(container),
                                                       HelpSiteLinks{.base = &helpSiteBaseUrl,
                                                                     .group = &helpGroupUrl,
                                                                     .search = &helpSearchUrl},
                                                       parent);
                             });
}

}  // namespace

const FeatureModule aiModule{.keepAlive = &keepAiCore, .registerScreens = &registerAiScreens};

}  // namespace brelvo
