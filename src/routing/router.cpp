#include "routing/router.h"

namespace brelvo {

Router::Router(std::vector<RouteDefinition> routes, RedirectFunction redirect, ScreenBuilder notFound,
               QString initialLocation, QObject* parent)
    : QObject(parent), m_matcher(std::move(routes)), m_redirect(std::move(redirect)),
      m_notFound(std::move(notFound))
{
    navigate(initialLocation, {}, Mode::go);
}

void Router::go(const QString& location, std::any attached)
{
    navigate(location, std::move(attached), Mode::go);
}

void Router::goNamed(const QString& name, const PathParameters& pathParameters,
                     const QueryParameters& query, std::any attached)
{
    go(m_matcher.locationFor(name, pathParameters, query), std::move(attached));
}

void Router::push(const QString& location, std::any attached)
{
    navigate(location, std::move(attached), Mode::push);
}

void Router::pushNamed(const QString& name, const PathParameters& pathParameters,
                       const QueryParameters& query, std::any attached)
{
    push(m_matcher.locationFor(name, pathParameters, query), std::move(attached));
}

Router::Decision Router::decide(const QString& requested)
{
    QString location = RouteLocation::parse(requested).toString();
    for (int redirects = 0;; ++redirects) {
        const Redirect decision = m_redirect ? m_redirect(RouteLocation::parse(location)) : Redirect::stay();
        if (decision.kind == Redirect::Kind::hold)
            return {Decision::Kind::held, location};
        const QString next = decision.kind == Redirect::Kind::go
                                 ? RouteLocation::parse(decision.location).toString()
                                 : location;
        if (next == location)
            return {Decision::Kind::show, location};
        if (redirects == redirectLimit)
            return {Decision::Kind::lost, requested};
        location = next;
    }
}

std::vector<Page> Router::pagesFor(const Decision& decision, const std::any& attached)
{
    if (decision.kind == Decision::Kind::show) {
        const RouteMatchList matches = m_matcher.match(decision.location);
        if (matches.matched())
            return buildPages(matches, attached);
    }
    std::vector<Page> pages;
    pages.push_back(notFoundPage(decision.location));
    return pages;
}

void Router::navigate(const QString& requested, std::any attached, Mode mode)
{
    const Decision decision = decide(requested);
    if (decision.kind == Decision::Kind::held) {
        m_held = Held{decision.location, std::move(attached), mode};
        return;
    }
    m_held.reset();
    std::vector<Page> built = pagesFor(decision, attached);
    if (mode == Mode::go || m_pages.empty())
        m_pages = std::move(built);
    else
        pushPages(std::move(built));
    emit pagesChanged();
}

std::vector<Page> Router::buildPages(const RouteMatchList& list, const std::any& attached)
{
    std::vector<Page> pages;
    std::vector<Page>* target = &pages;
    for (std::size_t i = 0; i < list.matches.size(); ++i) {
        const RouteMatch& match = list.matches[i];
        const bool leaf = i + 1 == list.matches.size();
        Page page;
        page.key = QString::number(++m_nextKey);
        page.route = match.route;
        page.kind = match.route->page;
        page.state.location = leaf ? list.location.toString() : match.matchedLocation;
        page.state.matchedLocation = match.matchedLocation;
        page.state.name = match.route->name;
        page.state.pathParameters = list.pathParameters;
        page.state.queryParameters = list.location.query;
        if (match.route->accepts(attached))
            page.state.attached = attached;
        if (match.route->screen)
            page.screen = match.route->screen(page.state);
        target->push_back(std::move(page));
        if (match.route->kind == RouteDefinition::Kind::shell)
            target = &target->back().nested;
    }
    return pages;
}

Page Router::notFoundPage(const QString& location)
{
    Page page;
    page.key = QString::number(++m_nextKey);
    page.state.location = location;
    page.state.matchedLocation = RouteLocation::parse(location).path;
    page.state.queryParameters = RouteLocation::parse(location).query;
    if (m_notFound)
        page.screen = m_notFound(page.state);
    return page;
}

// A pushed location adds only its own page; inside a shell already on top it joins the shell's
// stack, otherwise it comes with a fresh frame of its shell.
void Router::pushPages(std::vector<Page> built)
{
    const Page* shell = nullptr;
    for (const Page& page : built) {
        if (page.isShell()) {
            shell = &page;
            break;
        }
    }
    Page leaf = built.back();
    while (!leaf.nested.empty()) {
        Page inner = std::move(leaf.nested.back());
        leaf = std::move(inner);
    }
    if (shell == nullptr) {
        m_pages.push_back(std::move(leaf));
        return;
    }
    Page& top = m_pages.back();
    if (top.isShell() && top.route == shell->route) {
        top.nested.push_back(std::move(leaf));
        return;
    }
    Page frame = *shell;
    frame.nested.clear();
    frame.nested.push_back(std::move(leaf));
    m_pages.push_back(std::move(frame));
}

bool Router::canPop() const
{
    if (m_pages.empty())
        return false;
    const Page& top = m_pages.back();
    return (top.isShell() && top.nested.size() > 1) || m_pages.size() > 1;
}

QString Router::locationBeneathTop() const
{
    const Page& top = m_pages.back();
    const Page* page = top.isShell() && top.nested.size() > 1 ? &top.nested[top.nested.size() - 2]
                                                               : &m_pages[m_pages.size() - 2];
    while (!page->nested.empty())
        page = &page->nested.back();
    return RouteLocation::parse(page->state.location).toString();
}

// The pages beneath were built for a state that may no longer hold (signed out, no staff member
// chosen), so Back asks the redirect like any other navigation.
void Router::pop()
{
    if (!canPop())
        return;
    const QString beneath = locationBeneathTop();
    const Decision decision = decide(beneath);
    if (decision.kind == Decision::Kind::held) {
        m_held = Held{decision.location, {}, Mode::pop};
        return;
    }
    m_held.reset();
    if (decision.kind == Decision::Kind::show && decision.location == beneath) {
        Page& top = m_pages.back();
        if (top.isShell() && top.nested.size() > 1)
            top.nested.pop_back();
        else
            m_pages.pop_back();
        emit pagesChanged();
        return;
    }
    // A gate that answers Back with the route already on top keeps its page as it is.
    if (decision.kind == Decision::Kind::show
        && RouteLocation::parse(decision.location).path == RouteLocation::parse(location()).path)
        return;
    m_pages = pagesFor(decision, {});
    emit pagesChanged();
}

void Router::resumeHeld()
{
    if (!m_held)
        return;
    Held held = std::move(*m_held);
    m_held.reset();
    if (held.mode == Mode::pop)
        pop();
    else
        navigate(held.location, std::move(held.attached), held.mode);
}

std::optional<QString> Router::heldLocation() const
{
    if (!m_held)
        return std::nullopt;
    return m_held->location;
}

const Page* Router::topPage() const
{
    if (m_pages.empty())
        return nullptr;
    const Page* page = &m_pages.back();
    while (!page->nested.empty())
        page = &page->nested.back();
    return page;
}

QString Router::location() const
{
    const Page* page = topPage();
    return page ? page->state.location : QString();
}

}  // namespace brelvo
