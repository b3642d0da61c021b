#include "shell_fixture.h"

#include "common_widgets/pos_drawer.h"
#include "layout/app_menu_button.h"

#include <QTest>
#include <QToolButton>

namespace brelvo {
namespace {

struct LeadingCase {
    const char* label;
    bool siteChosen;
    QStringList locations;   // gone to, then pushed
    QStringList buttons;
    int width;
};

void PrintTo(const LeadingCase& c, std::ostream* out)
{
    *out << c.label;
}

class Leading : public test::ShellFixture, public testing::WithParamInterface<LeadingCase> {};

QStringList buttonsOf(const QWidget* leading)
{
    QStringList names;
    if (!leading)
        return names;
    for (const QToolButton* button : leading->findChildren<QToolButton*>())
        names << button->objectName();
    return names;
}

TEST_P(Leading, ShowsBackOrCloseBesideTheMenuButtonAtTheirWidths)
{
    const LeadingCase& c = GetParam();
    start(c.siteChosen ? signedInAtSite() : withoutSite());
    router->go(c.locations.front());
    for (qsizetype i = 1; i < c.locations.size(); ++i)
        router->push(c.locations[i]);
    settle();
    QWidget* screen = topScreen();
    ASSERT_NE(screen, nullptr);
    const QWidget* leading = screen->findChild<AppMenuButton*>();
    EXPECT_EQ(buttonsOf(leading), c.buttons);
    EXPECT_EQ(AppMenuButton::leadingWidthFor(screen), c.width);
    if (leading) {
        EXPECT_EQ(leading->width(), c.width);
    }
}

INSTANTIATE_TEST_SUITE_P(AppMenuButton, Leading, testing::Values(
    LeadingCase{"the till", true, {"/"}, {"appBarMenu"}, 56},
    LeadingCase{"the customer list pushed over the till", true, {"/", "/customers"}, {"appBarBack", "appBarMenu"}, 104},
    LeadingCase{"a customer above the list", true, {"/customers/customers/c1"}, {"appBarBack"}, 56},
    LeadingCase{"my account", true, {"/account"}, {"appBarClose", "appBarMenu"}, 104},
    LeadingCase{"no site chosen", false, {"/"}, {}, 56}));

TEST_F(Leading, NoSiteMeansNoDrawerAndNoMenu)
{
    start(withoutSite());
    router->go("/");
    settle();
    EXPECT_EQ(topMenu()->drawer(), nullptr);
    EXPECT_FALSE(topMenu()->scope()->openMenu());
}

class MenuHostTest : public test::ShellFixture {
protected:
    QToolButton* menuButton() const { return topScreen()->findChild<QToolButton*>("appBarMenu"); }
    void openMenu()
    {
        QToolButton* button = menuButton();
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // What the menu does when a page other than the home is chosen from it.
    void chooseFromMenu(const QString& location)
    {
        container->read(homeMenuOpenProvider.notifier()).set(location != "/");
        router->push(location);
        settle();
    }
};

TEST_F(MenuHostTest, TheMenuButtonOpensTheMenuAndBackClosesItFirst)
{
    start(signedInAtSite());
    router->go("/");
    router->push("/customers");
    settle();
    openMenu();
    ASSERT_TRUE(topMenu()->isMenuOpen());
    EXPECT_TRUE(topMenu()->drawer()->isVisible());
    QTest::keyClick(view.get(), Qt::Key_Back);
    settle();
    EXPECT_FALSE(topMenu()->isMenuOpen());
    EXPECT_EQ(router->location(), "/customers");
    QTest::keyClick(view.get(), Qt::Key_Back);
    settle();
    EXPECT_EQ(router->location(), "/");
}

TEST_F(MenuHostTest, TheHomeMenuReopensAfterBackFromAPageChosenFromIt)
{
    start(signedInAtSite());
    router->go("/");
    settle();
    openMenu();
    EXPECT_TRUE(container->read(homeMenuOpenProvider));
    chooseFromMenu("/inventory/stock");
    EXPECT_EQ(topScreenName(), "StockListScreen");
    EXPECT_FALSE(topMenu()->isMenuOpen());
    view->back();
    settle();
    EXPECT_EQ(router->location(), "/");
    EXPECT_TRUE(topMenu()->isMenuOpen());
    // A navigation that lands on the home page itself ("Pay account", a layby's "Continue") shows
    // the till ready to sell, its menu closed; Back later shows it closed too.
    router->go("/");
    settle();
    EXPECT_FALSE(topMenu()->isMenuOpen());
    EXPECT_FALSE(topMenu()->drawer()->isVisible()) << "no scrim to take the first tap meant for the till";
    EXPECT_FALSE(container->read(homeMenuOpenProvider));
    // Laid beneath the page the menu chose, a fresh home page keeps its menu open for Back.
    container->read(homeMenuOpenProvider.notifier()).set(true);
    router->go("/customers");
    settle();
    view->resize(1000, 700);  // the window changes while the till lies hidden beneath
    settle();
    view->back();
    settle();
    EXPECT_EQ(router->location(), "/");
    EXPECT_TRUE(topMenu()->isMenuOpen());
    // The drawer follows the page it covers, not the size it was opened at: no patch of it sits
    // by the menu button, no scrim outside the page.
    EXPECT_EQ(topMenu()->drawer()->geometry(), topMenu()->rect());
}

TEST_F(MenuHostTest, EscapeClosesTheMenuAndTheDrawerFitsAPageLaidOutAfterItOpened)
{
    start(signedInAtSite());
    router->go("/");
    settle();
    openMenu();
    ASSERT_TRUE(topMenu()->isMenuOpen());
    EXPECT_EQ(topMenu()->drawer()->geometry(), topMenu()->rect());
    QTest::keyClick(view.get(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(topMenu()->isMenuOpen());
    EXPECT_EQ(router->location(), "/");  // Escape closed the menu, it did not leave the till
}

TEST_F(MenuHostTest, ChoosingTheHomeClosesTheHomeMenuAfterTheFrame)
{
    start(signedInAtSite());
    router->go("/");
    settle();
    openMenu();
    MenuHost* home = topMenu();
    container->read(homeMenuOpenProvider.notifier()).set(false);
    EXPECT_TRUE(home->isMenuOpen());   // still drawn for the frame of the choice
    settle();
    EXPECT_FALSE(home->isMenuOpen());
}

TEST_F(MenuHostTest, APageOtherThanTheHomeIgnoresTheHomeMenuState)
{
    start(signedInAtSite());
    router->go("/customers");
    settle();
    container->read(homeMenuOpenProvider.notifier()).set(true);
    settle();
    EXPECT_FALSE(topMenu()->isMenuOpen());
    openMenu();
    EXPECT_TRUE(topMenu()->isMenuOpen());
    EXPECT_TRUE(container->read(homeMenuOpenProvider));   // untouched by this page's drawer
    QTest::mouseClick(topMenu()->drawer(), Qt::LeftButton, {}, QPoint(1200, 300));   // the scrim
    settle();
    EXPECT_FALSE(topMenu()->isMenuOpen());
    EXPECT_TRUE(container->read(homeMenuOpenProvider));
}

TEST_F(MenuHostTest, TheFoodSafetyHomeIsTheHomeOfAFoodSafetySite)
{
    start(signedInAtSite(), "foodSafety");
    router->go("/food-safety");
    settle();
    EXPECT_TRUE(topMenu()->isHome());
    router->go("/sell");
    settle();
    EXPECT_FALSE(topMenu()->isHome());
}

}  // namespace
}  // namespace brelvo
