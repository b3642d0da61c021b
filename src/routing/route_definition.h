#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <any>
#include <functional>
#include <typeindex>
#include <vector>

namespace brelvo {

// How a route's page is carried.
enum class PageKind {
    menu,              // the screen inside the menu shell
    menuDialog,        // the same, on a full-screen dialog page
    plain,             // the screen alone on a standard page
    fullScreenDialog,  // a full-screen dialog page
    dialog,            // a dialog page over the stack
};

using PathParameters = QMap<QString, QString>;
using QueryParameters = QMap<QString, QString>;

// What a route hands its screen: where it was opened and with what.
struct RouteState {
    QString location;         // the location the page stands for, path and query
    QString matchedLocation;  // the part of the path this route matched, from the root
    QString name;             // the route's name; empty for a shell
    PathParameters pathParameters;
    QueryParameters queryParameters;
    std::any attached;  // set only when its type is one the route expects

    QString pathParameter(const QString& key) const { return pathParameters.value(key); }
    QString query(const QString& key) const { return queryParameters.value(key); }
    bool hasQuery(const QString& key) const { return queryParameters.contains(key); }
    template <typename T>
    const T* attachedAs() const { return std::any_cast<T>(&attached); }
};

// The screen a page shows, by name, with the arguments it takes. Screens register a builder for
// their name with the shell; a name nobody registered yet shows a placeholder naming it.
struct ScreenRequest {
    QString screen;
    QVariantMap arguments;
};

using ScreenBuilder = std::function<ScreenRequest(const RouteState&)>;

struct RouteDefinition {
    enum class Kind { route, shell };

    Kind kind = Kind::route;
    QString path;  // relative to the parent's location unless it begins with "/"; none for a shell
    QString name;
    PageKind page = PageKind::plain;
    ScreenBuilder screen;  // for a shell: the frame around its own stack
    std::vector<std::type_index> attachedTypes;
    std::vector<RouteDefinition> children;

    template <typename T>
    RouteDefinition& accepting()
    {
        attachedTypes.emplace_back(typeid(T));
        return *this;
    }
    bool accepts(const std::any& object) const;
};

RouteDefinition goRoute(QString path, QString name, PageKind page, ScreenBuilder screen,
                        std::vector<RouteDefinition> children = {});
RouteDefinition shellRoute(PageKind page, ScreenBuilder frame, std::vector<RouteDefinition> children);

// A builder showing one screen with fixed arguments.
ScreenBuilder showScreen(QString screen, QVariantMap arguments = {});

}  // namespace brelvo
