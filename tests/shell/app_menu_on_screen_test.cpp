/*
 * Checks the real menu entries on screen: which rows the drawer shows, and where the router stands
 * after a click. showWithMenuOpen() starts the shell, registers the entries, goes to a page and
 * opens its menu with a mouse click; row() then finds an entry by object name. settle() runs after
 * a choice and before the result is read, so that pending work is done.
 */
#include "shell_fixture.h"

#include "common_widgets/pos_drawer.h"
#include "core/permissions/permission_providers.h"
#include "layout/app_menu_navigator.h"

#include <QAbstractButton>
#include <QTest>
#include <QToolButton>

namespace brelvo {
namespace {

// Refuses every approval without asking, so a test cannot hang on a PIN prompt.
struct NoPin : OverridePinPrompt {
    QCoro::Task<bool> requestApproval(Permissions, std::function<void(const StaffEntry&)>) override { co_return false; }
};

// The menu as the shell builds it: the registry's MainNav over the router that shows the page.
class AppMenuOnScreen : public test::ShellFixture {
protected:
    void showWithMenuOpen(const QString& location)
    {
        std::vector<Override> overrides = signedInAtSite();
        overrides.push_back(overridePinPromptProvider.overrideWithValue(std::make_shared<NoPin>()));
        start(std::move(overrides));
        registerMainNav(registry, *container);
        router->go(location);
        settle();
        auto* button = topScreen()->findChild<QToolButton*>("appBarMenu");
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        ASSERT_TRUE(topMenu()->isMenuOpen());
    }
    // Buttons that the drawer holds but does not show are passed over, so nullptr means no visible
    // row of that name, or no drawer.
    QAbstractButton* row(const QString& name)
    {
        settle();
        PosDrawer* drawer = topMenu() ? topMenu()->drawer() : nullptr;
        if (!drawer)
            return nullptr;
        for (QAbstractButton* button : drawer->findChildren<QAbstractButton*>(name)) {
            if (button->isVisibleTo(drawer))
                return button;
        }
        return nullptr;
    }
};

TEST_F(AppMenuOnScreen, OpeningTheMenuShowsTheEntriesAndChoosingOneGoesThere)
{
    showWithMenuOpen("/");
    ASSERT_NE(row("menu-sales-Sell"), nullptr);
    EXPECT_TRUE(row("menu-sales-Sell")->property("selected").toBool());
    ASSERT_NE(row("menu-sales-Customers"), nullptr);
    row("menu-sales-Customers")->click();
    settle();
    EXPECT_EQ(router->location(), "/customers");
    EXPECT_TRUE(container->read(homeMenuOpenProvider));
}

TEST_F(AppMenuOnScreen, AnEntryOfAnotherAreaLaysTheTillUnderItSoBackLeadsHome)
{
    showWithMenuOpen("/");
    // Opens the group first, since row() finds an entry only once it is visible.
    row("menu-group-inventory")->click();
    ASSERT_NE(row("menu-inventory-Stock"), nullptr);
    // The go replaces the page this menu is on before the push runs.
    row("menu-inventory-Stock")->click();
    settle();
    EXPECT_EQ(router->location(), "/inventory/stock");
    // Two pages: the home with the stock list on top, which is why one pop leads to the till.
    ASSERT_EQ(router->pages().size(), 2u);
    router->pop();
    settle();
    EXPECT_EQ(router->location(), "/");
}

TEST_F(AppMenuOnScreen, TheEntryOfThePageShowingOnlyClosesTheMenu)
{
    showWithMenuOpen("/customers");
    // The location alone would not betray a second copy of the page pushed on top, so the page
    // count is compared too.
    const std::size_t pages = router->pages().size();
    ASSERT_NE(row("menu-sales-Customers"), nullptr);
    row("menu-sales-Customers")->click();
    settle();
    EXPECT_FALSE(topMenu()->isMenuOpen());
    EXPECT_EQ(router->location(), "/customers");
    EXPECT_EQ(router->pages().size(), pages);
}

}  // namespace
}  // namespace brelvo
