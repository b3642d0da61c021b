#include "routing/router.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <memory>

namespace brelvo {
namespace {

struct Ticket {
    int number = 0;
};

// A small tree with the shapes the application needs: nesting, siblings that share a beginning,
// a literal before a parameter, a shell with its own stack, a route expecting one type.
std::vector<RouteDefinition> testTable()
{
    using enum PageKind;
    return {
        goRoute("/", "home", menu, showScreen("Till"),
                {
                    goRoute("cart", "cart", menu, showScreen("Carts")),
                    goRoute("cart/new", "newCart", plain, showScreen("NewCart")),
                    goRoute("list", "list", menu, showScreen("List"),
                            {
                                goRoute("items/add", "itemAdd", plain, showScreen("ItemAdd")),
                                goRoute("items/:id", "item", plain, showScreen("Item"),
                                        {goRoute("edit", "itemEdit", plain, showScreen("ItemEdit"))}),
                            }),
                    goRoute("labels", "labels", plain,
                            [](const RouteState& state) {
                                const Ticket* ticket = state.attachedAs<Ticket>();
                                return ScreenRequest{"Labels", {{"ticket", ticket ? ticket->number : 0}}};
                            })
                        .accepting<Ticket>(),
                    shellRoute(fullScreenDialog, showScreen("Frame"),
                               {goRoute("a", "a", fullScreenDialog, showScreen("A")),
                                goRoute("b", "b", fullScreenDialog, showScreen("B"))}),
                }),
        goRoute("/sell", "sell", menu, showScreen("Till")),
    };
}

QStringList names(const std::vector<Page>& pages)
{
    QStringList result;
    for (const Page& page : pages) {
        result.push_back(page.isShell() ? "[" + names(page.nested).join(",") + "]"
                                        : page.route ? page.state.name : QStringLiteral("404"));
    }
    return result;
}

Router plainRouter(RedirectFunction redirect = {})
{
    return Router(testTable(), std::move(redirect), [](const RouteState&) { return ScreenRequest{"NotFound", {}}; });
}

TEST(Router, GoStacksEachRouteOnTheWayAndPopGoesBackUpTheTree)
{
    Router router = plainRouter();
    EXPECT_EQ(names(router.pages()), QStringList({"home"}));

    router.go("/list/items/x%2Fy/edit?tab=2");
    EXPECT_EQ(names(router.pages()), QStringList({"home", "list", "item", "itemEdit"}));
    const Page* top = router.topPage();
    EXPECT_EQ(top->state.pathParameter("id"), "x/y");
    EXPECT_EQ(top->state.query("tab"), "2");
    EXPECT_EQ(top->screen.screen, "ItemEdit");
    EXPECT_EQ(router.location(), "/list/items/x%2Fy/edit?tab=2");

    router.pop();
    EXPECT_EQ(router.location(), "/list/items/x%2Fy");
    router.pop();
    router.pop();
    EXPECT_EQ(router.location(), "/");
    EXPECT_FALSE(router.canPop());
    router.pop();
    EXPECT_EQ(names(router.pages()), QStringList({"home"}));
}

TEST(Router, SiblingsAreTriedInTableOrderAndGiveWayWhenTheirChildrenDoNotMatch)
{
    Router router = plainRouter();
    router.go("/cart/new");  // "cart" matches the beginning but has no child for "new"
    EXPECT_EQ(names(router.pages()), QStringList({"home", "newCart"}));
    router.go("/list/items/add");  // the literal comes before the parameter
    EXPECT_EQ(names(router.pages()), QStringList({"home", "list", "itemAdd"}));
    router.go("/sell/");  // the root has no child "sell": the next top-level route takes it
    EXPECT_EQ(names(router.pages()), QStringList({"sell"}));
    router.go("/nowhere");
    EXPECT_EQ(names(router.pages()), QStringList({"404"}));
    EXPECT_EQ(router.topPage()->screen.screen, "NotFound");
}

TEST(Router, PushAddsOnePageAndJoinsTheStackOfAShellAlreadyOnTop)
{
    Router router = plainRouter();
    router.go("/cart");
    router.push("/list/items/7");
    EXPECT_EQ(names(router.pages()), QStringList({"home", "cart", "item"}));

    router.go("/a");
    EXPECT_EQ(names(router.pages()), QStringList({"home", "[a]"}));
    router.push("/b");
    EXPECT_EQ(names(router.pages()), QStringList({"home", "[a,b]"}));
    router.pop();
    EXPECT_EQ(router.location(), "/a");

    router.go("/cart");
    router.pushNamed("b");
    EXPECT_EQ(names(router.pages()), QStringList({"home", "cart", "[b]"}));
}

TEST(Router, AnAttachedObjectOfAnotherTypeIsIgnored)
{
    Router router = plainRouter();
    router.go("/labels", Ticket{42});
    EXPECT_EQ(router.topPage()->screen.arguments.value("ticket").toInt(), 42);
    router.go("/labels", QString("not a ticket"));
    EXPECT_EQ(router.topPage()->screen.arguments.value("ticket").toInt(), 0);
    EXPECT_FALSE(router.topPage()->state.attached.has_value());
}

TEST(Router, NamedLocationsEncodeParametersAndRefuseWhatTheyCannotBuild)
{
    Router router = plainRouter();
    EXPECT_EQ(router.matcher().locationFor("itemEdit", {{"id", "a b/c"}}, {{"q", "x&y"}}),
              "/list/items/a%20b%2Fc/edit?q=x%26y");
    router.goNamed("item", {{"id", "a b/c"}});
    EXPECT_EQ(router.topPage()->state.pathParameter("id"), "a b/c");
    EXPECT_THROW(router.goNamed("item"), std::invalid_argument);
    EXPECT_THROW(router.goNamed("missing"), std::invalid_argument);
    EXPECT_THROW(Router(std::vector{goRoute("/x", "same", PageKind::plain, {}), goRoute("/y", "same", PageKind::plain, {})},
                        {}, {}),
                 std::invalid_argument);
}

TEST(Router, RedirectChainsEndAtTheLimitOnTheNotFoundPage)
{
    int calls = 0;
    Router router = plainRouter([&calls](const RouteLocation& location) {
        ++calls;
        if (location.path == "/cart")
            return Redirect::to("/list");
        if (location.path.startsWith("/loop"))
            return Redirect::to("/loop" + QString::number(calls));
        return Redirect::stay();
    });
    router.go("/cart");
    EXPECT_EQ(names(router.pages()), QStringList({"home", "list"}));

    router.go("/loop");
    EXPECT_EQ(names(router.pages()), QStringList({"404"}));
}

TEST(Router, AHeldLocationKeepsThePageShownUntilItIsAskedForAgain)
{
    bool holding = true;
    Router router = plainRouter([&holding](const RouteLocation& location) {
        if (location.path == "/list" && holding)
            return Redirect::hold();
        return Redirect::stay();
    });
    int changes = 0;
    QObject::connect(&router, &Router::pagesChanged, [&changes] { ++changes; });
    router.go("/cart");
    router.go("/list");
    EXPECT_EQ(router.location(), "/cart");
    EXPECT_EQ(router.heldLocation(), "/list");

    holding = false;
    router.resumeHeld();
    EXPECT_EQ(router.location(), "/list");
    EXPECT_FALSE(router.heldLocation());
    EXPECT_EQ(changes, 2);

    holding = true;
    router.go("/list");
    router.go("/sell");  // a later navigation replaces what was held
    EXPECT_FALSE(router.heldLocation());
}

// How a page pushed for a result leaves the stack decides what the push hands back.
TEST(Router, APushForAResultCompletesWithTheValueItsPageClosedWithAndNoneOtherwise)
{
    struct Case {
        const char* name;
        std::function<void(std::unique_ptr<Router>&)> leave;
        std::optional<QVariant> expected;
        QString after = QStringLiteral("/list");
    };
    const std::vector<Case> cases = {
        {"closed with a value", [](auto& router) { router->popWith(QStringLiteral("entry-7")); }, QVariant("entry-7")},
        {"Back", [](auto& router) { router->pop(); }, std::nullopt},
        {"a go elsewhere", [](auto& router) { router->go("/sell"); }, std::nullopt, "/sell"},
        {"the router made anew", [](auto& router) { router.reset(); }, std::nullopt},
        {"a page pushed above closes with a value",
         [](auto& router) {
             router->push("/cart");
             router->popWith(QStringLiteral("not mine"));
             router->pop();
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto router = std::make_unique<Router>(testTable(), RedirectFunction{},
                                               [](const RouteState&) { return ScreenRequest{"NotFound", {}}; });
        router->go("/list");
        QCoro::Task<std::optional<QVariant>> push = router->pushForResult("/list/items/x");
        EXPECT_EQ(router->location(), "/list/items/x");
        c.leave(router);
        EXPECT_EQ(test::runTask(std::move(push)), c.expected);
        if (router)
            EXPECT_EQ(router->location(), c.after);
    }
}

TEST(Router, APushForAResultThatShowsNoPageOfItsOwnCompletesWithNone)
{
    Router router = plainRouter([](const RouteLocation& location) {
        return location.path == "/list" ? Redirect::hold() : Redirect::stay();
    });
    EXPECT_EQ(test::runTask(router.pushForResult("/list")), std::nullopt);
    EXPECT_EQ(router.location(), "/");
}

}  // namespace
}  // namespace brelvo
