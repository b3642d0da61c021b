#pragma once

#include "routing/router.h"

#include <QPointer>
#include <QWidget>

namespace brelvo {

class PageStack;
class ProviderContainer;
class RoutePage;
class ScreenRegistry;

// Shows the router's stack of pages and answers the system's Back. Every screen reaches the
// router and the provider container through the view it lies in.
class RouterView : public QWidget {
    Q_OBJECT
public:
    RouterView(ProviderContainer& container, const ScreenRegistry& screens, QWidget* parent = nullptr);

    static RouterView* of(const QWidget* context);

    // A new router replaces the pages of the old one.
    void setRouter(Router* router);
    Router* router() const { return m_router; }
    ProviderContainer& container() const { return m_container; }
    const ScreenRegistry& screens() const { return m_screens; }

    RoutePage* topPage() const;
    // Back, as the system asks for it: the page's guard may keep the page.
    void back();
    // Back from one page, as its app bar asks for it.
    void backFrom(RoutePage* page);

signals:
    void pagesShown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void showPages();

    ProviderContainer& m_container;
    const ScreenRegistry& m_screens;
    QPointer<Router> m_router;
    QMetaObject::Connection m_connection;
    PageStack* m_stack;
};

// Area navigation from a screen: through the router of the view it lies in, with the site home
// read from the container; a plain go while no site home can be read.
void goInArea(const QWidget* context, const QString& name, const PathParameters& pathParameters = {},
              const QueryParameters& query = {});
// The same on a router the caller holds.
void goInArea(ProviderContainer& container, Router& router, const QString& name,
              const PathParameters& pathParameters = {}, const QueryParameters& query = {});

}  // namespace brelvo
