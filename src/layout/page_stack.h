#pragma once

#include "routing/router.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace brelvo {

class RoutePage;
class RouterView;

// Shows one stack of the router's pages. A page's widget lives as long as the page stays in
// the stack, so it keeps its state under pages pushed over it; a shell's page holds a stack of
// its own.
class PageStack : public QWidget {
    Q_OBJECT
public:
    PageStack(RouterView* view, QWidget* parent);

    // `firstGoesBack`: the first page can go back too (it lies in a shell with pages below).
    void sync(const std::vector<Page>& pages, bool firstGoesBack = false);
    void clear();

    QList<RoutePage*> pages() const;   // bottom first
    RoutePage* top() const;            // the top page, inside a shell when the top is one

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    struct Entry {
        QPointer<RoutePage> page;
        PageStack* nested = nullptr;   // a shell's own stack
    };

    Entry build(const Page& page, bool goesBack);
    void layoutPages();

    RouterView* m_view;
    QList<QString> m_order;
    QHash<QString, Entry> m_entries;
};

}  // namespace brelvo
