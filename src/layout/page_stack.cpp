/*
 * Turns the router's list of pages into widgets, one per page key, and keeps them matched as the
 * list changes. RouterView calls sync with the whole list; sync builds what is new, drops what is
 * gone, stores the order and lays the pages over each other. A shell's page holds a nested stack,
 * which goes through the same steps with the shell's own pages.
 */
#include "layout/page_stack.h"

#include "common_widgets/dialog_page.h"
#include "common_widgets/error_page.h"
#include "layout/menu_host.h"
#include "layout/route_page.h"
#include "layout/router_view.h"
#include "layout/screen_registry.h"

namespace brelvo {

PageStack::PageStack(RouterView* view, QWidget* parent) : QWidget(parent), m_view(view) {}

PageStack::Entry PageStack::build(const Page& page, bool goesBack)
{
    // The nested stack of a shell starts empty here; sync fills it right after the entry is
    // stored. Any other page gets its screen at once.
    Entry entry;
    auto* routePage = new RoutePage(page.key, page.kind, page.state.name, m_view, this);
    // Known before the screen is built, so its app bar already knows.
    routePage->setGoesBack(goesBack);
    entry.page = routePage;
    const ScreenRegistry& screens = m_view->screens();
    if (page.isShell()) {
        entry.nested = new PageStack(m_view, routePage);
        routePage->setContent(screens.buildFrame(page.screen, entry.nested, routePage));
        return entry;
    }
    // Copied, so that the builder below does not depend on `page`, which is only a reference into
    // the caller's list.
    const ScreenRequest request = page.screen;
    const RouteState state = page.state;
    auto buildScreen = [&screens, request, state](QWidget* parent) {
        return buildOrErrorPage([&] { return screens.buildScreen(request, state, parent); }, parent);
    };
    if (page.kind == PageKind::menu || page.kind == PageKind::menuDialog)
        routePage->setContent(new MenuHost(m_view->container(), screens, page.state.name, buildScreen, routePage));
    else if (page.kind == PageKind::dialog)
        routePage->setContent(
            DialogPage(page.state.name, [buildScreen] { return buildScreen(nullptr); }).createRoute(routePage));
    else
        routePage->setContent(buildScreen(routePage));
    return entry;
}

void PageStack::sync(const std::vector<Page>& pages, bool firstGoesBack)
{
    QList<QString> order;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Page& page = pages[i];
        // For example, with three pages and firstGoesBack false, the first gets false and the
        // other two true. A shell passes its own answer down to its first inner page.
        const bool goesBack = i > 0 || firstGoesBack;
        order.push_back(page.key);
        auto found = m_entries.find(page.key);
        if (found == m_entries.end())
            found = m_entries.insert(page.key, build(page, goesBack));
        // Repeated for a page that was kept, since its place in the list may have changed.
        found->page->setGoesBack(goesBack);
        if (found->nested)
            found->nested->sync(page.nested, goesBack);
    }
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (order.contains(it.key())) {
            ++it;
            continue;
        }
        // A page may be left from a click of its own; it goes once that event is over.
        if (it->page) {
            it->page->hide();
            it->page->deleteLater();
        }
        it = m_entries.erase(it);
    }
    // Stored before the layout, which looks up each key of m_order and uses its page without a
    // null check. Each key must therefore have an entry by now.
    m_order = order;
    layoutPages();
}

void PageStack::clear()
{
    sync({});
}

QList<RoutePage*> PageStack::pages() const
{
    QList<RoutePage*> shown;
    for (const QString& key : m_order)
        shown.push_back(m_entries.value(key).page);
    return shown;
}

RoutePage* PageStack::top() const
{
    if (m_order.isEmpty())
        return nullptr;
    const Entry entry = m_entries.value(m_order.back());
    // A shell whose own stack is empty answers with its own page.
    if (entry.nested) {
        if (RoutePage* inner = entry.nested->top())
            return inner;
    }
    return entry.page;
}

void PageStack::layoutPages()
{
    // The top page shows, and below a dialog page the page it stands over.
    qsizetype lowestShown = m_order.size() - 1;
    // With home, list and dialog the index goes from 2 to 1 and stops at list, so home is hidden
    // and the other two show. Dialogs on dialogs are all passed over. An empty stack starts at -1
    // and skips both loops.
    while (lowestShown > 0 && m_entries.value(m_order[lowestShown]).page->kind() == PageKind::dialog)
        --lowestShown;
    for (qsizetype i = 0; i < m_order.size(); ++i) {
        RoutePage* page = m_entries.value(m_order[i]).page;
        page->setGeometry(rect());
        page->setVisible(i >= lowestShown);
        // Raising from the bottom up leaves the last page in front, whatever order the widgets
        // were made in.
        page->raise();
    }
}

void PageStack::resizeEvent(QResizeEvent*)
{
    for (RoutePage* page : pages())
        page->setGeometry(rect());
}

}  // namespace brelvo
