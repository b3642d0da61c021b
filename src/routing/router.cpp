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

void Router::navigate(const QString& requested, std::any attached, Mode mode)
{
    QString location = RouteLocation::parse(requested).toString();
    std::vector<Page> built;
    for (int redirects = 0;; ++redirects) {
        const Redirect decision = m_redirect ? m_redirect(RouteLocation::parse(location)) : Redirect::stay();
        if (decision.kind == Redirect::Kind::hold) {
            m_held = Held{location, std::move(attached), mode};
            return;
        }
        const QString next = decision.kind == Redirect::Kind::go
                                 ? RouteLocation::parse(decision.location).toString()
                                 : location;
        if (next == location) {
            const RouteMatchList matches = m_matcher.match(location);
            if (matches.matched())
                built = buildPages(matches, attached);
            else
                built.push_back(notFoundPage(location));
            break;
        }
        if (redirects == redirectLimit) {
            built.push_back(notFoundPage(requested));
            break;
        }
        location = next;
    }
    m_held.reset();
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

void Router::pop()
{
    if (!canPop())
        return;
    Page& top = m_pages.back();
    if (top.isShell() && top.nested.size() > 1)
        top.nested.pop_back();
    else
        m_pages.pop_back();
    emit pagesChanged();
}

void Router::resumeHeld()
{
    if (!m_held)
        return;
    Held held = std::move(*m_held);
    m_held.reset();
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
