#include "features/ai/ai_module.h"

#include "base/clock_provider.h"
#include "core/app_tasks.h"
#include "core/storage/local_database.h"
#include "features/ai/services/audio_recording_service.h"
#include "features/ai/services/llm_provider.h"
#include "features/ai/services/tool_registry.h"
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

}  // namespace

const FeatureModule aiModule{.keepAlive = &keepAiCore};

}  // namespace brelvo
