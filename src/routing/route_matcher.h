#pragma once

#include "routing/route_definition.h"
#include "routing/route_location.h"

#include <QHash>
#include <QStringList>

#include <vector>

namespace brelvo {

struct RouteMatch {
    const RouteDefinition* route = nullptr;
    QString matchedLocation;
};

// The routes a location passes through, from the top of the tree to the route it names.
struct RouteMatchList {
    RouteLocation location;
    PathParameters pathParameters;
    std::vector<RouteMatch> matches;

    bool matched() const { return !matches.empty(); }
    const RouteDefinition* leaf() const { return matches.empty() ? nullptr : matches.back().route; }
};

// The route tree with its names. Siblings are tried in their order; a route that matches the
// beginning of a path but none of whose children match the rest gives way to the next sibling.
class RouteMatcher {
public:
    // Throws std::invalid_argument when two routes share a name.
    explicit RouteMatcher(std::vector<RouteDefinition> routes);
    RouteMatcher(const RouteMatcher&) = delete;
    RouteMatcher& operator=(const RouteMatcher&) = delete;
    RouteMatcher(RouteMatcher&&) = default;

    RouteMatchList match(const QString& location) const;

    // The location of a named route. Throws std::invalid_argument for an unknown name or a
    // missing path parameter.
    QString locationFor(const QString& name, const PathParameters& pathParameters = {},
                        const QueryParameters& query = {}) const;

    const RouteDefinition* routeNamed(const QString& name) const { return m_byName.value(name); }
    QString patternOf(const QString& name) const { return m_patterns.value(name); }
    const QStringList& routeNames() const { return m_names; }

private:
    void index(const std::vector<RouteDefinition>& routes, const QString& parentPattern);
    bool matchRoutes(const std::vector<RouteDefinition>& routes, const QStringList& raw,
                     const QStringList& decoded, qsizetype consumed, RouteMatchList& out) const;

    std::vector<RouteDefinition> m_routes;
    QHash<QString, const RouteDefinition*> m_byName;
    QHash<QString, QString> m_patterns;
    QStringList m_names;
};

}  // namespace brelvo
