#pragma once

#include "routing/route_matcher.h"

#include <QObject>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brelvo {

template <typename T>
class SharedResult;

// What the redirect says of a location: show it, go elsewhere, or hold it. A held location
// leaves the stack as it is until resumeHeld() asks again.
struct Redirect {
    enum class Kind { stay, go, hold };
    Kind kind = Kind::stay;
    QString location;

    static Redirect stay() { return {}; }
    static Redirect to(QString location) { return {Kind::go, std::move(location)}; }
    static Redirect hold() { return {Kind::hold, {}}; }
};

using RedirectFunction = std::function<Redirect(const RouteLocation&)>;

// One page of the stack. A shell's page carries the shell's own stack.
struct Page {
    QString key;                              // unique in the stack, kept while the page stays
    const RouteDefinition* route = nullptr;   // none for the not-found page
    PageKind kind = PageKind::plain;
    RouteState state;
    ScreenRequest screen;
    std::vector<Page> nested;

    bool isShell() const { return route != nullptr && route->kind == RouteDefinition::Kind::shell; }
};

// The navigation state: a location in, a stack of pages out. Every go, push and pop passes
// through the redirect; a chain of more than five redirects shows the not-found page.
class Router : public QObject {
    Q_OBJECT
public:
    static constexpr int redirectLimit = 5;

    Router(std::vector<RouteDefinition> routes, RedirectFunction redirect, ScreenBuilder notFound,
           QString initialLocation = QStringLiteral("/"), QObject* parent = nullptr);
    ~Router() override;

    void go(const QString& location, std::any attached = {});
    void goNamed(const QString& name, const PathParameters& pathParameters = {},
                 const QueryParameters& query = {}, std::any attached = {});
    void push(const QString& location, std::any attached = {});
    void pushNamed(const QString& name, const PathParameters& pathParameters = {},
                   const QueryParameters& query = {}, std::any attached = {});
    // A push that waits until its page leaves the stack: the value the page closed with
    // (`popWith`), or none when it went another way (Back, a go, a router made anew). The answer
    // comes on the next turn of the event loop after the page went, never inside the router's call.
    QCoro::Task<std::optional<QVariant>> pushForResult(const QString& location, std::any attached = {});
    QCoro::Task<std::optional<QVariant>> pushNamedForResult(const QString& name,
                                                            const PathParameters& pathParameters = {},
                                                            const QueryParameters& query = {},
                                                            std::any attached = {});
    // Back, handing the value to the push that opened the page on top, if one waits for it.
    void popWith(QVariant value);
    bool canPop() const;
    // Back to the page beneath, if the redirect lets it be shown. Sent elsewhere, the stack becomes
    // that location's; sent to the route on top, the top page stays.
    void pop();

    // Runs the redirect again for a held location, if there is one.
    void resumeHeld();
    std::optional<QString> heldLocation() const;

    const std::vector<Page>& pages() const { return m_pages; }
    const Page* topPage() const;  // the page on top, inside a shell when the top is one
    QString location() const;
    const RouteMatcher& matcher() const { return m_matcher; }

signals:
    void pagesChanged();

private:
    enum class Mode { go, push, pop };
    struct Held {
        QString location;
        std::any attached;
        Mode mode;
    };
    // Where the redirect leads a location: shown there, held there, or lost in a chain too long.
    struct Waiter {
        QString key;
        std::optional<QVariant> value;
        std::shared_ptr<SharedResult<std::optional<QVariant>>> result;
    };
    struct Decision {
        enum class Kind { show, held, lost };
        Kind kind;
        QString location;
    };

    Decision decide(const QString& requested);
    std::vector<Page> pagesFor(const Decision& decision, const std::any& attached);
    void navigate(const QString& location, std::any attached, Mode mode);
    QString locationBeneathTop() const;
    std::vector<Page> buildPages(const RouteMatchList& matches, const std::any& attached);
    Page notFoundPage(const QString& location);
    void pushPages(std::vector<Page> built);
    void changed();
    bool holdsKey(const QString& key) const;

    RouteMatcher m_matcher;
    RedirectFunction m_redirect;
    ScreenBuilder m_notFound;
    std::vector<Page> m_pages;
    std::optional<Held> m_held;
    std::vector<Waiter> m_waiters;
    quint64 m_nextKey = 0;
};

}  // namespace brelvo
