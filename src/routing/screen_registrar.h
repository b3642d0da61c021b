#pragma once

#include "routing/route_definition.h"

#include <QString>
#include <QVariantMap>

#include <functional>

class QWidget;

namespace brelvo {

// What a feature module sees of the shell's screen registry: it adds builders for the names in
// `routing/screen_names.h`. The shell owns the registry and hands it to the modules, so a feature
// reaches the shell through this alone.
class ScreenRegistrar {
public:
    using ScreenFactory = std::function<QWidget*(const ScreenRequest&, const RouteState&, QWidget* parent)>;
    // A shell's frame around the stack of its own pages.
    using FrameFactory = std::function<QWidget*(const ScreenRequest&, QWidget* nestedStack, QWidget* parent)>;
    // A part of a screen that is not a page of its own, such as the menu.
    using PartFactory = std::function<QWidget*(const QVariantMap& arguments, QWidget* parent)>;

    virtual void registerScreen(const QString& name, ScreenFactory factory) = 0;
    virtual void registerFrame(const QString& name, FrameFactory factory) = 0;
    virtual void registerPart(const QString& name, PartFactory factory) = 0;

protected:
    ~ScreenRegistrar() = default;
};

}  // namespace brelvo
