/*
 * Shows the route table in a real view, so that tests can navigate and look at the resulting
 * pages. A test calls start() with overrides for the session, moves the router, lets settle() run
 * the pending events and then reads the top page. The helpers look through the menu host or dialog
 * around a screen, so most checks can compare a plain screen name.
 */
#pragma once

#include "core/session/current_session.h"
#include "base/di/provider_container.h"
#include "layout/menu_host.h"
#include "layout/menu_state.h"
#include "layout/page_stack.h"
#include "layout/placeholder_screen.h"
#include "layout/route_page.h"
#include "layout/router_view.h"
#include "layout/screen_registry.h"
#include "routing/app_route_table.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>

#include <gtest/gtest.h>

#include <memory>

namespace brelvo::test {

// A router over the whole route table without the redirect, shown by a view in a container
// whose session is a signed-in user at a till site.
class ShellFixture : public testing::Test {
protected:
    void start(std::vector<Override> overrides = {}, QString siteHome = QStringLiteral("home"))
    {
        overrides.push_back(siteHomeRouteProvider.overrideWithValue(siteHome));
        m_siteHome = siteHome;
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        view = std::make_unique<RouterView>(*container, registry);
        view->resize(1280, 720);
        view->show();
        // The empty redirect lets a test reach a location directly, whatever the session holds.
        router = std::make_unique<Router>(appRouteTable(), RedirectFunction{}, notFoundScreen);
        view->setRouter(router.get());
    }

    static std::vector<Override> signedInAtSite()
    {
        return {currentUserIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("u1"))),
                currentSiteIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("s1")))};
    }
    // Overrides the site id with an empty value instead of leaving it out, so the result does not
    // depend on the provider's own initial state.
    static std::vector<Override> withoutSite()
    {
        return {currentUserIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("u1"))),
                currentSiteIdProvider.overrideWithValue(std::optional<QString>())};
    }

    RoutePage* top() const { return view->topPage(); }
    // Gives null both without a page and when the content is of another type, so the result
    // doubles as a type check.
    template <typename W>
    W* topContent() const
    {
        return top() ? qobject_cast<W*>(top()->content()) : nullptr;
    }
    MenuHost* topMenu() const { return topContent<MenuHost>(); }
    // The screen of the top page, inside the menu shell or the dialog when it has one.
    QWidget* topScreen() const
    {
        if (MenuHost* host = topMenu())
            return host->child();
        // Relies on the screen being the first item of the dialog's layout. For "/selectStaff"
        // that item is the PinCodeDialog placeholder, not the QDialog around it.
        if (auto* dialog = topContent<QDialog>())
            return dialog->layout()->itemAt(0)->widget();
        return top() ? top()->content() : nullptr;
    }
    QString topScreenName() const
    {
        // Empty for anything that is not a placeholder, such as a screen registered by a test.
        auto* placeholder = qobject_cast<PlaceholderScreen*>(topScreen());
        return placeholder ? placeholder->screenName() : QString();
    }
    void settle()
    {
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
    }

    ScreenRegistry registry;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<RouterView> view;
    // Declared after the view and the container, so the router is destroyed first and the
    // container outlives the view built on it.
    std::unique_ptr<Router> router;
    QString m_siteHome;
};

}  // namespace brelvo::test
