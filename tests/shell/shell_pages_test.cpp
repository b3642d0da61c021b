/*
 * Checks which pages the view builds for a location: their kind, screen, surrounding frame and
 * place in the stack. A table of locations covers the page kinds, and the single tests follow what
 * happens next, such as a dialog over a visible page, going back, a registered screen and an
 * unknown location. Each test navigates through the fixture's router and calls settle() before it
 * looks at widgets.
 */
#include "shell_fixture.h"

#include "common_widgets/empty_placeholder_widget.h"
#include "layout/not_found_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace brelvo {
namespace {

// One expected result: where the router goes and what must then be on top.
struct PageCase {
    const char* location;
    PageKind kind;
    const char* screen;
    const char* frame;   // the shell frame around the page, or ""
    int pages;           // pages of the outer stack
};

void PrintTo(const PageCase& c, std::ostream* out)
{
    *out << c.location;
}

class ShellPages : public test::ShellFixture, public testing::WithParamInterface<PageCase> {};

TEST_P(ShellPages, ShowEachRoutesPlaceholderInItsPageKind)
{
    start(signedInAtSite());
    const PageCase& c = GetParam();
    router->go(c.location);
    settle();
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->kind(), c.kind);
    EXPECT_EQ(topScreenName(), c.screen);
    // A menu host must be there for the two menu kinds and absent for the others, so both
    // directions are checked.
    EXPECT_EQ(topMenu() != nullptr, c.kind == PageKind::menu || c.kind == PageKind::menuDialog);
    EXPECT_TRUE(top()->isVisible());
    // This is the outer stack, which counts a frame as one page. For "/welcome" its last page is
    // the AuthShell frame, and the welcome page lies inside that frame.
    const QList<RoutePage*> pages = view->findChild<PageStack*>()->pages();
    EXPECT_EQ(pages.size(), c.pages);
    if (QString(c.frame).isEmpty())
        return;
    auto* frame = qobject_cast<PlaceholderFrame*>(pages.back()->content());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frameName(), c.frame);
    // The frame must really contain the page, not just stand in the stack next to it.
    EXPECT_TRUE(frame->isAncestorOf(top()));
}

// A nested location brings the pages above it along: "/customers/customers/c1" gives three, with
// the customer list second. "/admin/users" gives one, because its frame is the only outer page.
INSTANTIATE_TEST_SUITE_P(Shell, ShellPages, testing::Values(
    PageCase{"/", PageKind::menu, "PosScreen", "", 1},
    PageCase{"/customers/customers/c1", PageKind::plain, "CustomerDetailScreen", "", 3},
    PageCase{"/reports/summary", PageKind::plain, "SalesReportsScreen", "", 2},
    PageCase{"/account", PageKind::menuDialog, "MyAccountScreen", "", 2},
    PageCase{"/food-safety/forms", PageKind::menu, "FormsListScreen", "", 2},
    PageCase{"/welcome", PageKind::fullScreenDialog, "WelcomeScreen", "AuthShell", 2},
    PageCase{"/admin/users", PageKind::plain, "AdminUsersScreen", "AdminShell", 1},
    PageCase{"/selectStaff?from=%2F", PageKind::dialog, "PinCodeDialog", "", 2}));

TEST_F(ShellPages, ADialogPageShowsOverThePageBelow)
{
    start(signedInAtSite());
    router->go("/selectStaff?from=%2Fcart");
    settle();
    const QList<RoutePage*> pages = view->findChild<PageStack*>()->pages();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0]->isVisible());
    EXPECT_TRUE(pages[1]->isVisible());
    // Its dialog lies inside the window, and a tap beside its content leaves it open.
    auto* dialog = topContent<QDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "selectStaff");
    EXPECT_FALSE(dialog->isWindow());
    EXPECT_EQ(dialog->window(), view->window());
    EXPECT_EQ(topScreenName(), "PinCodeDialog");
    // The point (2, 2) is in the dialog's top left corner, away from the content in it.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    settle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(router->topPage()->state.name, "selectStaff");
    router->go("/customers/customers/c1");
    settle();
    const QList<RoutePage*> stacked = view->findChild<PageStack*>()->pages();
    // A plain page on top hides everything below it, whereas the dialog above left its lower page
    // visible.
    EXPECT_FALSE(stacked[0]->isVisible());
    EXPECT_FALSE(stacked[1]->isVisible());
    EXPECT_TRUE(stacked[2]->isVisible());
}

TEST_F(ShellPages, PagesBelowKeepTheirWidgetsAndBackShowsThemAgain)
{
    start(signedInAtSite());
    router->go("/customers/customers/c1");
    settle();
    // Index 1 is the customer list, between the first page and the detail page. The QPointer would
    // be null if the list were rebuilt on the way back.
    QPointer<RoutePage> list = view->findChild<PageStack*>()->pages()[1];
    QTest::keyClick(view.get(), Qt::Key_Back);
    settle();
    EXPECT_EQ(top(), list.data());
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(topScreenName(), "CustomersListScreen");
}

TEST_F(ShellPages, APageInsideAShellGoesBackWithinTheShellFirst)
{
    start(signedInAtSite());
    router->go("/welcome");
    // push() adds the page on top of the welcome page within the shell, which gives back() a step
    // to take before it would leave the shell.
    router->push("/signIn");
    settle();
    EXPECT_EQ(topScreenName(), "UsernamePasswordSignInScreen");
    view->back();
    settle();
    EXPECT_EQ(topScreenName(), "WelcomeScreen");
    EXPECT_EQ(router->location(), "/welcome");
}

TEST_F(ShellPages, ARegisteredScreenReplacesItsPlaceholder)
{
    // Registered before start(), so the screen is known when the view first builds pages. The
    // object name tells the real widget from a placeholder.
    registry.registerScreen("CustomersListScreen", [](const ScreenRequest&, const RouteState& state, QWidget* parent) {
        auto* label = new QLabel(state.name, parent);
        label->setObjectName("realCustomers");
        return label;
    });
    start(signedInAtSite());
    router->go("/customers");
    settle();
    ASSERT_NE(topScreen(), nullptr);
    EXPECT_EQ(topScreen()->objectName(), "realCustomers");
    // A registered screen still gets the menu host around it, just as its placeholder would.
    EXPECT_TRUE(topMenu()->isAncestorOf(topScreen()));
}

TEST_F(ShellPages, AnUnknownLocationShowsThePageNotFoundWhoseButtonGoesHome)
{
    start(signedInAtSite());
    router->go("/nowhere");
    settle();
    auto* notFound = qobject_cast<NotFoundScreen*>(top()->content());
    ASSERT_NE(notFound, nullptr);
    EXPECT_NE(notFound->findChild<QLabel*>(), nullptr);
    bool saysNotFound = false;
    // The message may be in any of the labels, so the results are gathered over all of them.
    for (const QLabel* label : notFound->findChildren<QLabel*>())
        saysNotFound |= label->text() == kNotFoundMessage;
    EXPECT_TRUE(saysNotFound);
    QTest::mouseClick(notFound->placeholder()->homeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(router->location(), "/");
    EXPECT_EQ(topScreenName(), "PosScreen");
}

}  // namespace
}  // namespace brelvo
