#pragma once

#include "base/di/provider.h"
#include "routing/screen_registrar.h"

#include <QHash>
#include <QString>

class QWidget;

namespace brelvo {

// Builds the widget of a screen named by the route table. Feature modules register their screens
// here at start-up; a name nobody registered shows a placeholder naming the screen.
class ScreenRegistry final : public ScreenRegistrar {
public:
    ScreenRegistry();

    void registerScreen(const QString& name, ScreenFactory factory) override;
    void registerFrame(const QString& name, FrameFactory factory) override;
    void registerPart(const QString& name, PartFactory factory) override;
    bool hasScreen(const QString& name) const { return m_screens.contains(name); }
    bool hasFrame(const QString& name) const { return m_frames.contains(name); }

    QWidget* buildScreen(const ScreenRequest& request, const RouteState& state, QWidget* parent) const;
    QWidget* buildFrame(const ScreenRequest& request, QWidget* nestedStack, QWidget* parent) const;
    QWidget* buildPart(const QString& name, const QVariantMap& arguments, QWidget* parent) const;

private:
    QHash<QString, ScreenFactory> m_screens;
    QHash<QString, FrameFactory> m_frames;
    QHash<QString, PartFactory> m_parts;
};

// The one registry of the application, with the shell's own parts. Start-up replaces the
// provider's builder with one that adds the feature modules' screens to this.
std::unique_ptr<ScreenRegistry> makeAppScreenRegistry(ProviderContainer& container);
inline const Provider<ScreenRegistry> screenRegistryProvider{[](Ref& ref) { return makeAppScreenRegistry(ref.container()); }};

}  // namespace brelvo
