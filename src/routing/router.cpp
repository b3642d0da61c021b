/*
 * Turns navigation requests into a stack of pages, asking the redirect before the stack changes. A
 * request runs through decide, which follows redirects until a location settles, is held or is
 * given up as lost; pagesFor then builds pages, and go replaces the stack while push adds to it. A
 * held request leaves the stack alone until resumeHeld runs it again. Each change of m_pages ends
 * in changed(), which signals the view and answers pushes whose page has gone. Waiters are tied to
 * pages by key, and keys come from a counter that only rises.
 */
#include "routing/router.h"

#include "base/async/shared_result.h"

#include <QCoreApplication>

namespace brelvo {

namespace {

using ResultSlot = std::shared_ptr<SharedResult<std::optional<QVariant>>>;

// Resumed on the next turn, so a waiter that navigates again never re-enters the router's call.
void deliver(ResultSlot slot, std::optional<QVariant> value)
{
    auto finish = [slot = std::move(slot), value = std::move(value)] { slot->setValue(value); };
    // Without an application object there is no event loop to queue on, so the waiter resumes
    // inside this call.
    if (QCoreApplication::instance() == nullptr) {
        finish();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(finish), Qt::QueuedConnection);
}

bool pagesHold(const std::vector<Page>& pages, const QString& key)
{
    for (const Page& page : pages) {
        if (page.key == key || pagesHold(page.nested, key))
            return true;
    }
    return false;
}

}  // namespace

Router::Router(std::vector<RouteDefinition> routes, RedirectFunction redirect, ScreenBuilder notFound,
               QString initialLocation, QObject* parent)
    : QObject(parent), m_matcher(std::move(routes)), m_redirect(std::move(redirect)),
      m_notFound(std::move(notFound))
{
    // If the redirect holds this first navigation, the router has no pages until a later one
    // settles.
    navigate(initialLocation, {}, Mode::go);
}

Router::~Router()
{
    // With an application running, the answers are queued on it and not on the router, so they
    // still arrive once the router is destroyed.
    for (Waiter& waiter : m_waiters)
        deliver(std::move(waiter.result), std::nullopt);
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

// The task starts running at the call, and `location` is read only before the first wait.
// pushNamedForResult relies on this: it passes a temporary that is gone once it returns.
QCoro::Task<std::optional<QVariant>> Router::pushForResult(const QString& location, std::any attached)
{
    // The key is copied because navigate may replace the pages `before` points into. An equal key
    // afterwards means that no page was added.
    const Page* before = topPage();
    const QString beforeKey = before ? before->key : QString();
    auto slot = std::make_shared<SharedResult<std::optional<QVariant>>>();
    navigate(location, std::move(attached), Mode::push);
    const Page* top = topPage();
    if (top != nullptr && top->key != beforeKey)
        m_waiters.push_back({top->key, std::nullopt, slot});
    else
        deliver(slot, std::nullopt);  // held or refused: no page of its own to wait for
    // Only the slot is used after the wait: the router may be gone by then.
    co_return co_await *slot;
}

QCoro::Task<std::optional<QVariant>> Router::pushNamedForResult(const QString& name,
                                                                const PathParameters& pathParameters,
                                                                const QueryParameters& query, std::any attached)
{
    return pushForResult(m_matcher.locationFor(name, pathParameters, query), std::move(attached));
}

void Router::popWith(QVariant value)
{
    const Page* top = topPage();
    if (top == nullptr)
        return;
    const QString key = top->key;
    // The value is stored before the pop, since changed() sends it from within pop().
    for (Waiter& waiter : m_waiters) {
        if (waiter.key == key)
            waiter.value = value;
    }
    pop();
    // A Back the redirect refused outright leaves the page; a later Back then closes it with none.
    if (holdsKey(key) && !(m_held && m_held->mode == Mode::pop)) {
        // A held pop keeps its value, because resumeHeld pops again and the push is answered then.
        for (Waiter& waiter : m_waiters) {
            if (waiter.key == key)
                waiter.value.reset();
        }
    }
}

bool Router::holdsKey(const QString& key) const
{
    return pagesHold(m_pages, key);
}

// Tells the view, then answers every push whose page is no longer in the stack.
void Router::changed()
{
    emit pagesChanged();
    std::vector<Waiter> gone;
    for (auto it = m_waiters.begin(); it != m_waiters.end();) {
        if (holdsKey(it->key)) {
            ++it;
            continue;
        }
        // Collected first and answered after the loop: a waiter resumed at once could navigate and
        // alter m_waiters during the walk.
        gone.push_back(std::move(*it));
        it = m_waiters.erase(it);
    }
    for (Waiter& waiter : gone)
        deliver(std::move(waiter.result), std::move(waiter.value));
}

// Locations are compared after parse and toString, so a missing leading "/" or a fragment does not
// count as a redirect. A held result carries the location reached so far, a lost one the location
// first requested.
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
        // Exactly redirectLimit moves are followed: with a limit of 2, "/a" to "/b" to "/c" goes
        // through and a further move to "/d" is lost. This also ends a circle of redirects.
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
        // A newer held request replaces the older one, and a request that settles discards it.
        m_held = Held{decision.location, std::move(attached), mode};
        return;
    }
    m_held.reset();
    std::vector<Page> built = pagesFor(decision, attached);
    // With nothing to push onto, as after a held start, a push acts as a go and keeps the whole
    // chain of pages it built.
    if (mode == Mode::go || m_pages.empty())
        m_pages = std::move(built);
    else
        pushPages(std::move(built));
    changed();
}

std::vector<Page> Router::buildPages(const RouteMatchList& list, const std::any& attached)
{
    std::vector<Page> pages;
    // `target` is the list the next page joins. After a shell it moves into that shell's nested
    // list and does not come back, so the list holding the shell stops growing and the pointer
    // stays valid.
    std::vector<Page>* target = &pages;
    for (std::size_t i = 0; i < list.matches.size(); ++i) {
        const RouteMatch& match = list.matches[i];
        const bool leaf = i + 1 == list.matches.size();
        Page page;
        page.key = QString::number(++m_nextKey);
        page.route = match.route;
        page.kind = match.route->page;
        // Only the last page carries the query in its location: for "/orders/7?tab=x", a page
        // matched at "/orders" gets just "/orders", which is what Back later asks the redirect
        // about.
        page.state.location = leaf ? list.location.toString() : match.matchedLocation;
        page.state.matchedLocation = match.matchedLocation;
        page.state.name = match.route->name;
        page.state.pathParameters = list.pathParameters;
        page.state.queryParameters = list.location.query;
        // Any page on the chain may take the object, not just the last one.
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
        // Moved out in two steps, since assigning straight to `leaf` would overwrite the list that
        // owns the source.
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
    // The copied frame may hold pages between the shell and the leaf; they are dropped, so the new
    // frame starts with the pushed page alone.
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
    // A shell with a single nested page can only be popped whole, which needs another page beneath
    // it.
    return (top.isShell() && top.nested.size() > 1) || m_pages.size() > 1;
}

QString Router::locationBeneathTop() const
{
    // Requires canPop() to be true: with a single page, the index m_pages.size() - 2 would wrap
    // around.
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
        // The location serves heldLocation(); resumeHeld pops afresh and works out the page
        // beneath again.
        m_held = Held{decision.location, {}, Mode::pop};
        return;
    }
    m_held.reset();
    // Only an unchanged answer keeps the existing page beneath, with its key and state.
    if (decision.kind == Decision::Kind::show && decision.location == beneath) {
        Page& top = m_pages.back();
        if (top.isShell() && top.nested.size() > 1)
            top.nested.pop_back();
        else
            m_pages.pop_back();
        changed();
        return;
    }
    // A gate that answers Back with the route already on top keeps its page as it is.
    if (decision.kind == Decision::Kind::show
        && RouteLocation::parse(decision.location).path == RouteLocation::parse(location()).path)
        return;
    // Sent elsewhere or lost, Back replaces the whole stack as go does, so the older pages beneath
    // are dropped too.
    m_pages = pagesFor(decision, {});
    changed();
}

void Router::resumeHeld()
{
    if (!m_held)
        return;
    // Taken out before the call, because pop and navigate may hold a request again and write
    // m_held.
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
    // The result points into m_pages, so it must not be kept across a change of the stack.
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
