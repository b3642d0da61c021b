#pragma once

#include "core/di/provider.h"
#include "routing/route_definition.h"

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

namespace brelvo {

// Builds the widget of a screen named by the route table. Features register their screens here
// as they arrive; a name nobody registered shows a placeholder naming the screen.
class ScreenRegistry {
public:
    using ScreenFactory = std::function<QWidget*(const ScreenRequest&, const RouteState&, QWidget* parent)>;
    // A shell's frame around the stack of its own pages.
    using FrameFactory = std::function<QWidget*(const ScreenRequest&, QWidget* nestedStack, QWidget* parent)>;
    // A part of a screen that is not a page of its own, such as the menu.
    using PartFactory = std::function<QWidget*(const QVariantMap& arguments, QWidget* parent)>;

    ScreenRegistry();

    void registerScreen(const QString& name, ScreenFactory factory);
    void registerFrame(const QString& name, FrameFactory factory);
    void registerPart(const QString& name, PartFactory factory);
    bool hasScreen(const QString& name) const { return m_screens.contains(name); }

    QWidget* buildScreen(const ScreenRequest& request, const RouteState& state, QWidget* parent) const;
    QWidget* buildFrame(const ScreenRequest& request, QWidget* nestedStack, QWidget* parent) const;
    QWidget* buildPart(const QString& name, const QVariantMap& arguments, QWidget* parent) const;

private:
    QHash<QString, ScreenFactory> m_screens;
    QHash<QString, FrameFactory> m_frames;
    QHash<QString, PartFactory> m_parts;
};

// The one registry of the application, with the shell's own parts; features add their screens to
// it at start-up.
std::unique_ptr<ScreenRegistry> makeAppScreenRegistry(ProviderContainer& container);
inline const Provider<ScreenRegistry> screenRegistryProvider{[](Ref& ref) { return makeAppScreenRegistry(ref.container()); }};

}  // namespace brelvo
