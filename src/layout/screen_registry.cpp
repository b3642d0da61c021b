#include "layout/screen_registry.h"

#include "layout/app_menu_navigator.h"
#include "layout/not_found_screen.h"
#include "layout/placeholder_screen.h"

namespace brelvo {

ScreenRegistry::ScreenRegistry()
{
    registerScreen(QStringLiteral("NotFoundScreen"), [](const ScreenSpec& spec, const RouteState&, QWidget* parent) {
        return new NotFoundScreen(spec.arguments.value(QStringLiteral("message")).toString(), parent);
    });
}

void ScreenRegistry::registerScreen(const QString& name, ScreenFactory factory)
{
    m_screens.insert(name, std::move(factory));
}

void ScreenRegistry::registerFrame(const QString& name, FrameFactory factory)
{
    m_frames.insert(name, std::move(factory));
}

void ScreenRegistry::registerPart(const QString& name, PartFactory factory)
{
    m_parts.insert(name, std::move(factory));
}

QWidget* ScreenRegistry::buildScreen(const ScreenSpec& spec, const RouteState& state, QWidget* parent) const
{
    if (const auto found = m_screens.constFind(spec.screen); found != m_screens.cend())
        return (*found)(spec, state, parent);
    return new PlaceholderScreen(spec.screen, parent);
}

QWidget* ScreenRegistry::buildFrame(const ScreenSpec& spec, QWidget* nestedStack, QWidget* parent) const
{
    if (const auto found = m_frames.constFind(spec.screen); found != m_frames.cend())
        return (*found)(spec, nestedStack, parent);
    return new PlaceholderFrame(spec.screen, nestedStack, parent);
}

QWidget* ScreenRegistry::buildPart(const QString& name, const QVariantMap& arguments, QWidget* parent) const
{
    if (const auto found = m_parts.constFind(name); found != m_parts.cend())
        return (*found)(arguments, parent);
    return new PlaceholderPart(name, parent);
}

std::unique_ptr<ScreenRegistry> makeAppScreenRegistry(ProviderContainer& container)
{
    auto registry = std::make_unique<ScreenRegistry>();
    registerMainNav(*registry, container);
    return registry;
}

}  // namespace brelvo
