/*
 * Builds the nodes of the route tree and decides which attached objects a node takes in.
 */
#include "routing/route_definition.h"

#include <algorithm>

namespace brelvo {

bool RouteDefinition::accepts(const std::any& object) const
{
    if (!object.has_value())
        return false;
    // The held type must equal a listed one exactly: an object of a derived class is refused where
    // only its base was listed with accepting().
    const std::type_index type(object.type());
    return std::find(attachedTypes.begin(), attachedTypes.end(), type) != attachedTypes.end();
}

RouteDefinition goRoute(QString path, QString name, PageKind page, ScreenBuilder screen,
                        std::vector<RouteDefinition> children)
{
    RouteDefinition route;
    route.path = std::move(path);
    route.name = std::move(name);
    route.page = page;
    route.screen = std::move(screen);
    route.children = std::move(children);
    return route;
}

RouteDefinition shellRoute(PageKind page, ScreenBuilder frame, std::vector<RouteDefinition> children)
{
    RouteDefinition route;
    route.kind = RouteDefinition::Kind::shell;
    route.page = page;
    route.screen = std::move(frame);
    route.children = std::move(children);
    return route;
}

ScreenBuilder showScreen(QString screen, QVariantMap arguments)
{
    // The builder owns its copies and ignores the state, so each opening of the route asks for the
    // same screen with the same arguments.
    return [screen = std::move(screen), arguments = std::move(arguments)](const RouteState&) {
        return ScreenRequest{screen, arguments};
    };
}

}  // namespace brelvo
