/*
 * Maps names to factories in three separate tables, for screens, frames and parts. PageStack asks
 * for screens and frames while it builds a page; a name without a factory gets the matching
 * placeholder, so a build does not fail for want of a registration. Registration has to come
 * before the first build of a name, since widgets already made are not replaced.
 */
#include "layout/screen_registry.h"

#include "layout/app_menu_navigator.h"
#include "layout/not_found_screen.h"
#include "layout/placeholder_screen.h"
#include "routing/screen_names.h"

namespace brelvo {

ScreenRegistry::ScreenRegistry()
{
    registerScreen(screens::notFoundScreen, [](const ScreenRequest& request, const RouteState&, QWidget* parent) {
        // A request without a message gives an empty text.
        return new NotFoundScreen(request.arguments.value(QStringLiteral("message")).toString(), parent);
    });
}

void ScreenRegistry::registerScreen(const QString& name, ScreenFactory factory)
{
    // Inserting under a name that is already there replaces its factory, so the last registration
    // wins, also over the one made in the constructor.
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

QWidget* ScreenRegistry::buildScreen(const ScreenRequest& request, const RouteState& state, QWidget* parent) const
{
    if (const auto found = m_screens.constFind(request.screen); found != m_screens.cend())
        return (*found)(request, state, parent);
    return new PlaceholderScreen(request.screen, parent);
}

QWidget* ScreenRegistry::buildFrame(const ScreenRequest& request, QWidget* nestedStack, QWidget* parent) const
{
    if (const auto found = m_frames.constFind(request.screen); found != m_frames.cend())
        return (*found)(request, nestedStack, parent);
    return new PlaceholderFrame(request.screen, nestedStack, parent);
}

QWidget* ScreenRegistry::buildPart(const QString& name, const QVariantMap& arguments, QWidget* parent) const
{
    if (const auto found = m_parts.constFind(name); found != m_parts.cend())
        return (*found)(arguments, parent);
    // The placeholder shows only the name; the arguments are dropped.
    return new PlaceholderPart(name, parent);
}

std::unique_ptr<ScreenRegistry> makeAppScreenRegistry(ProviderContainer& container)
{
    auto registry = std::make_unique<ScreenRegistry>();
    // Registered first, so modules that add to this registry later can replace these entries.
    registerMainNav(*registry, container);
    return registry;
}

}  // namespace brelvo
