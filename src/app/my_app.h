#pragma once

#include "common_widgets/theme_controller.h"
#include "base/di/provider_consumer.h"

#include <QWidget>

namespace brelvo {

class CanvasVignette;
class FsWideScale;
class RouterView;

// The root of the interface, shown when start-up has finished; it replaces the splash. It
// shows the router's pages in the device's presets and the shop's accent, and re-themes in
// place when either changes.
class MyApp : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(ProviderContainer& container, QWidget* parent = nullptr);

    RouterView* routerView() const { return m_routerView; }
    ThemeController& themeController() { return m_theme; }

private:
    void retheme();

    ProviderConsumer m_consumer;
    ThemeController m_theme;
    bool m_themed = false;
    RouterView* m_routerView;
    FsWideScale* m_wideScale;
};

}  // namespace brelvo
