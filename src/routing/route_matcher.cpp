/*
 * Flattens the route tree into name lookups once, then answers two opposite questions: which chain
 * of routes a location runs through, and which location a name stands for. Matching walks the tree
 * depth first and undoes what a failed branch recorded. Values are decoded on matching and encoded
 * on building, so the two directions agree.
 */
#include "routing/route_matcher.h"

#include <QUrl>

#include <stdexcept>

namespace brelvo {

namespace {

// Under the parent "/orders", ":id" becomes "/orders/:id" and "/login" stays "/login"; a parent of
// "/" adds no second slash.
QString joinPattern(const QString& parent, const QString& path)
{
    if (path.startsWith(u'/'))
        return path;
    if (parent.endsWith(u'/'))
        return parent + path;
    return parent + u'/' + path;
}

}  // namespace

RouteMatcher::RouteMatcher(std::vector<RouteDefinition> routes) : m_routes(std::move(routes))
{
    // Indexing waits until the tree is in m_routes, because the index and the match results keep
    // pointers into it. Changing those vectors later would leave the pointers dangling.
    index(m_routes, QStringLiteral("/"));
}

void RouteMatcher::index(const std::vector<RouteDefinition>& routes, const QString& parentPattern)
{
    for (const RouteDefinition& route : routes) {
        // A shell adds no path, so its children are joined to the pattern above it.
        const QString pattern = route.kind == RouteDefinition::Kind::shell
                                    ? parentPattern
                                    : joinPattern(parentPattern, route.path);
        if (!route.name.isEmpty()) {
            if (m_byName.contains(route.name))
                throw std::invalid_argument("two routes are named " + route.name.toStdString());
            m_byName.insert(route.name, &route);
            m_patterns.insert(route.name, pattern);
            m_names.push_back(route.name);
        }
        index(route.children, pattern);
    }
}

RouteMatchList RouteMatcher::match(const QString& location) const
{
    RouteMatchList result;
    result.location = RouteLocation::parse(location);
    // The raw segments rebuild matchedLocation as it was written; the decoded ones are compared
    // and become parameter values.
    const QStringList raw = result.location.path.split(u'/', Qt::SkipEmptyParts);
    QStringList decoded;
    for (const QString& segment : raw)
        decoded.push_back(QUrl::fromPercentEncoding(segment.toUtf8()));
    if (!matchRoutes(m_routes, raw, decoded, 0, result)) {
        result.matches.clear();
        result.pathParameters.clear();
    }
    return result;
}

// `consumed` counts the segments the ancestors used. For "/orders/7", a route "/orders" ends at 1;
// its child ":id" starts there, takes id = "7" and ends at 2, the whole path, so true travels up
// with both matches kept.
bool RouteMatcher::matchRoutes(const std::vector<RouteDefinition>& routes, const QStringList& raw,
                               const QStringList& decoded, qsizetype consumed, RouteMatchList& out) const
{
    for (const RouteDefinition& route : routes) {
        const std::size_t mark = out.matches.size();
        const PathParameters saved = out.pathParameters;
        if (route.kind == RouteDefinition::Kind::shell) {
            out.matches.push_back({&route, u'/' + raw.mid(0, consumed).join(u'/')});
            if (matchRoutes(route.children, raw, decoded, consumed, out))
                return true;
            out.matches.resize(mark);
            out.pathParameters = saved;
            continue;
        }
        const qsizetype start = route.path.startsWith(u'/') ? 0 : consumed;
        const QStringList pattern = route.path.split(u'/', Qt::SkipEmptyParts);
        if (start + pattern.size() > decoded.size())
            continue;
        bool fits = true;
        for (qsizetype i = 0; i < pattern.size() && fits; ++i) {
            const QString& part = pattern[i];
            if (part.startsWith(u':'))
                out.pathParameters.insert(part.mid(1), decoded[start + i]);
            else
                fits = part == decoded[start + i];
        }
        const qsizetype end = start + pattern.size();
        if (fits) {
            out.matches.push_back({&route, u'/' + raw.mid(0, end).join(u'/')});
            if (end == decoded.size() || matchRoutes(route.children, raw, decoded, end, out))
                return true;
        }
        // A parameter may have been stored before a later segment failed, so matches and
        // parameters both return to their state before this route.
        out.matches.resize(mark);
        out.pathParameters = saved;
    }
    return false;
}

// Parameters the pattern does not name are ignored. Encoding keeps a value in one segment: id
// "a/b" in "/orders/:id" gives "/orders/a%2Fb".
QString RouteMatcher::locationFor(const QString& name, const PathParameters& pathParameters,
                                  const QueryParameters& query) const
{
    if (!m_patterns.contains(name))
        throw std::invalid_argument("no route is named " + name.toStdString());
    QStringList parts;
    for (const QString& part : m_patterns.value(name).split(u'/', Qt::SkipEmptyParts)) {
        if (!part.startsWith(u':')) {
            parts.push_back(part);
            continue;
        }
        const QString key = part.mid(1);
        if (!pathParameters.contains(key))
            throw std::invalid_argument("route " + name.toStdString() + " needs the path parameter "
                                        + key.toStdString());
        parts.push_back(encodeLocationComponent(pathParameters.value(key)));
    }
    QString location = u'/' + parts.join(u'/');
    if (!query.isEmpty())
        location += u'?' + encodeQuery(query);
    return location;
}

}  // namespace brelvo
