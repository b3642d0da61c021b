#pragma once

// What the food-safety assistant's screen tests share: a device of site s1 whose table is
// DynamoDB Local behind an HTTP relay (to hold or refuse a write) behind a TCP relay (to take
// the table away), a scripted model, and a themed window that holds one screen.

#include "food_safety_device.h"
#include "http_relay.h"
#include "recording_ai_log_sink.h"
#include "scripted_llm_provider.h"
#include "screen_check.h"
#include "tcp_relay.h"

#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/ai/services/ai_log_sink.h"
#include "features/ai/services/llm_provider.h"
#include "features/settings/data/local_settings_repository.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace brelvo::test {

using ScreenThemes = std::vector<std::pair<const char*, bool>>;
inline const ScreenThemes kScreenThemes{{"paper", false}, {"dusk", true}};

inline void settleScreen()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

// The visible texts of the labels under `root`.
inline QStringList shownTexts(QWidget* root)
{
    QStringList found;
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            found.append(label->text());
    return found;
}

// A window on the theme's canvas holding one screen.
struct ScreenWindow {
    explicit ScreenWindow(int width, int height = 800)
    {
        paintCanvas(window, PosTokensContext::of(&window).canvas);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.resize(width, height);
    }
    template <typename W>
    W* hold(W* screen)
    {
        window.layout()->addWidget(screen);
        window.show();
        settleScreen();
        return screen;
    }
    QWidget window;
};

class FsAiScreenDevice {
public:
    std::vector<Override> bindings()
    {
        const QString name = table.name();
        return {llmProviderProvider.overrideWithValue(std::shared_ptr<LlmProvider>(&model, [](auto*) {})),
                aiLogSinkProvider.overrideWithValue(std::shared_ptr<AiLogSink>(&sink, [](auto*) {})),
                dynamoServiceProvider.overrideWith([this, name](Ref&) {
                    return DynamoService(localDynamoClient(wire.url()), [name] { return name; });
                }),
                // The device's own settings store, in its local database.
                localSettingsRepositoryProvider.overrideWith(
                    [this](Ref&) { return std::make_unique<LocalSettingsRepository>(*device.database); })};
    }

    TestTable table;
    TcpRelay cable{table.endpoint().host(), static_cast<quint16>(table.endpoint().port())};
    HttpRelay wire{cable.urlFor(table.endpoint())};
    ScriptedLlmProvider model;
    RecordingAiLogSink sink;
    FoodSafetyDevice device{table, "s1", "u1", bindings()};
};

}  // namespace brelvo::test
