/*
 * Turns route names into help-site addresses and opens them, checking the text of the address and
 * what happens when the platform takes it, refuses it or fails. One table of route and path pairs
 * feeds two parameterised tests; plain tests cover names without a page and the group and search
 * addresses. The opening tests hand openHelpUrl a fake opener and a notice sink, run the coroutine
 * to its end with runTask, and then compare what those two wrote down.
 */
#include "layout/help_pages.h"

#include "routing/app_route.h"
#include "run_task.h"
#include "utils/url_opener.h"

#include <gtest/gtest.h>

#include <set>

namespace brelvo {
namespace {

// The path has no slash at either end; the address test adds the closing one. Two routes may share
// a path, as "home" and "sell" do.
struct HelpCase {
    const char* route;
    const char* path;
};

class HelpPage : public testing::TestWithParam<HelpCase> {};

TEST_P(HelpPage, IsTheBaseThePathAndASlash)
{
    // For "sell" the right side is the base, "sales/sell" and "/". The base brings its own closing
    // slash, so none goes in between. The left side is an optional, and an empty one equals no
    // string, so a route without a page fails here without being dereferenced.
    EXPECT_EQ(helpUrlFor(GetParam().route), helpSiteBaseUrl() + GetParam().path + "/");
}

// Every route name the help pages know is one the route table declares.
TEST_P(HelpPage, NamesARealRoute)
{
    std::set<QString> names;
// The route table applies this macro to its entries, turning them into insert calls, so the set
// follows the table and no second list of names has to be kept here.
#define BRELVO_COLLECT(name) names.insert(routeName(AppRoute::name));
    BRELVO_APP_ROUTES(BRELVO_COLLECT)
#undef BRELVO_COLLECT
    EXPECT_TRUE(names.contains(GetParam().route)) << GetParam().route;
}

// The lambda at the end names each run after its route. GoogleTest wants those names unique and
// made of letters, digits and underscores, so a route can stand in this list once.
INSTANTIATE_TEST_SUITE_P(
    EveryScreen, HelpPage,
    testing::Values(
        HelpCase{"home", "sales/sell"}, HelpCase{"sell", "sales/sell"}, HelpCase{"pay", "sales/sell/split-the-bill"},
        HelpCase{"carts", "sales/orders"}, HelpCase{"tableView", "sales/tables"},
        HelpCase{"payments", "sales/payments"}, HelpCase{"cashupNew", "sales/register"},
        HelpCase{"customers", "sales/customers"}, HelpCase{"vouchers", "sales/vouchers"},
        HelpCase{"laybys", "sales/laybys"}, HelpCase{"products", "sales/products"},
        HelpCase{"menuImport", "sales/products/menu-import"}, HelpCase{"productEdit", "sales/products"},
        HelpCase{"labels", "sales/products/labels"}, HelpCase{"online", "online"},
        HelpCase{"onlineCampaigns", "online/campaigns"}, HelpCase{"onlineStorefront", "online/storefront"},
        HelpCase{"storefrontOrder", "online/storefront/display-order"},
        HelpCase{"onlineOrdering", "online/ordering"}, HelpCase{"onlinePayments", "online/payments"},
        HelpCase{"onlineSetup", "online/setup"}, HelpCase{"reports", "sales/reports"},
        HelpCase{"accounting", "sales/bookkeeping"},
        HelpCase{"accountingSettings", "sales/bookkeeping/xero-setup"},
        HelpCase{"settingsSales", "sales/setup"}, HelpCase{"tables", "sales/setup/tables"},
        HelpCase{"registers", "sales/setup/registers"},
        HelpCase{"registersPrinters", "sales/setup/registers-printers"}, HelpCase{"foodSafety", "food-safety"},
        HelpCase{"foodSafetyForms", "food-safety/forms"}, HelpCase{"foodSafetyEntries", "food-safety/records"},
        HelpCase{"foodSafetyScheduling", "food-safety/schedules"},
        HelpCase{"foodSafetyQuickChecks", "food-safety/temperature"},
        HelpCase{"foodSafetyTempMonitor", "food-safety/temperature/sensors"},
        HelpCase{"foodSafetyReports", "food-safety/reports"}, HelpCase{"foodSafetySetup", "food-safety/setup"},
        HelpCase{"foodSafetyUnits", "food-safety/setup/units"}, HelpCase{"inventory", "inventory"},
        HelpCase{"inventoryStock", "inventory/stock"}, HelpCase{"inventoryReceive", "inventory/receive"},
        HelpCase{"inventorySuppliers", "inventory/suppliers"}, HelpCase{"inventorySupplier", "inventory/suppliers"},
        HelpCase{"foodSafetySuppliers", "food-safety/suppliers"},
        HelpCase{"foodSafetySupplier", "food-safety/suppliers"},
        HelpCase{"inventoryReceiveSession", "inventory/receive/delivery"},
        HelpCase{"inventoryIngredients", "inventory/stock/ingredients"},
        HelpCase{"inventoryCounts", "inventory/stocktake"}, HelpCase{"inventoryCount", "inventory/stocktake/count"},
        HelpCase{"inventoryMargins", "inventory/margins"}, HelpCase{"inventoryFreight", "inventory/margins/freight"},
        HelpCase{"inventoryExpiring", "inventory/expiring"}, HelpCase{"inventorySetup", "inventory/setup"},
        HelpCase{"inventoryLocations", "inventory/setup"}, HelpCase{"settingsUsers", "staff"},
        HelpCase{"roster", "staff/roster"}, HelpCase{"payroll", "staff/timesheets"},
        HelpCase{"notifications", "staff/audit-history"}, HelpCase{"account", "account"},
        HelpCase{"otherDevices", "account/other-devices"}, HelpCase{"settingsGeneral", "account/site-settings"},
        HelpCase{"advisor", "advisor"}),
    [](const testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.route); });

TEST(HelpAddresses, ScreensOutsideTheTableHaveNone)
{
    // The lookup is exact: "customer" does not fall back to "customers", and "Home" does not match
    // "home".
    EXPECT_EQ(helpUrlFor("customer"), std::nullopt);
    EXPECT_EQ(helpUrlFor(""), std::nullopt);
    EXPECT_EQ(helpUrlFor("Home"), std::nullopt);
}

TEST(HelpAddresses, BaseIsAnHttpsRootAndGroupsAndSearchesHangOffIt)
{
    const QString base = helpSiteBaseUrl();
    EXPECT_TRUE(base.startsWith("https://")) << base.toStdString();
    EXPECT_TRUE(base.endsWith("/")) << base.toStdString();
    // The base supplies the slash before the group and helpGroupUrl the one after it.
    EXPECT_EQ(helpGroupUrl("food-safety"), base + "food-safety/");
    EXPECT_EQ(helpSearchUrl("split bill"), base + "?q=split+bill");
    // A typed "+" or "&" must not read as a blank or a second parameter.
    EXPECT_EQ(helpSearchUrl("gst+tax & fees"), base + "?q=gst%2Btax+%26+fees");
    // The é is two bytes in UTF-8, C3 and A9, and each is percent-encoded by itself.
    EXPECT_EQ(helpSearchUrl("café"), base + "?q=caf%C3%A9");
}

// Takes the platform's place. It answers no unless told otherwise, so a test that sets nothing
// goes down the path where the link is copied.
class FakeOpener : public UrlOpener {
public:
    enum class Answer { yes, no, fails };
    Answer answer = Answer::no;
    QList<QUrl> asked;
    QStringList copied;

    QCoro::Task<bool> openExternal(QUrl address) override
    {
        // Noted before the answer is worked out, so an attempt that throws still counts as asked.
        asked << address;
        // The co_return below makes this a coroutine, so the exception is held in the task and
        // comes out where the task is awaited, not at the call.
        if (answer == Answer::fails)
            throw std::runtime_error("no handler for https");
        co_return answer == Answer::yes;
    }
    void copyToClipboard(const QString& text) override { copied << text; }
};

// Both lists grow together, so a text and its time share an index. The callback from sink() holds
// a pointer to this object, which therefore has to outlive the run it is passed to.
struct Notices {
    QStringList texts;
    QList<std::chrono::milliseconds> times;
    HelpNotice sink()
    {
        return [this](const QString& text, std::chrono::milliseconds shownFor) {
            texts << text;
            times << shownFor;
        };
    }
};

TEST(OpenHelpUrl, ABrowserThatTakesTheAddressIsAllThatHappens)
{
    FakeOpener opener;
    opener.answer = FakeOpener::Answer::yes;
    Notices notices;
    const QString address = *helpUrlFor("sell");
    test::runTask(openHelpUrl(address, opener, notices.sink()));
    // Exactly one request, in parsed form; a second attempt would make the lists differ.
    EXPECT_EQ(opener.asked, QList<QUrl>{QUrl(address)});
    EXPECT_TRUE(opener.copied.isEmpty());
    EXPECT_TRUE(notices.texts.isEmpty());
}

TEST(OpenHelpUrl, WithoutABrowserTheLinkIsCopiedAndSaidSoForFourSeconds)
{
    // A refusal and a thrown error must end alike. Were the error to leave openHelpUrl, runTask
    // would pass it on and the comparisons below would not be reached.
    for (const auto answer : {FakeOpener::Answer::no, FakeOpener::Answer::fails}) {
        FakeOpener opener;
        opener.answer = answer;
        Notices notices;
        const QString address = *helpUrlFor("roster");
        test::runTask(openHelpUrl(address, opener, notices.sink()));
        EXPECT_EQ(opener.copied, QStringList{address});
        EXPECT_EQ(notices.texts, QStringList{"No browser here. Link copied."});
        // One notice, with its time held in milliseconds: four seconds compares equal to 4000 ms.
        EXPECT_EQ(notices.times, QList<std::chrono::milliseconds>{std::chrono::seconds(4)});
    }
}

TEST(OpenHelpUrl, AnAddressThatDoesNotParseIsCopiedWithoutAskingThePlatform)
{
    FakeOpener opener;
    Notices notices;
    // The blank inside the host makes the QUrl invalid. The text is expected on the clipboard just
    // as it was passed in, not as QUrl would write it.
    test::runTask(openHelpUrl("http://exa mple.com/%zz", opener, notices.sink()));
    EXPECT_TRUE(opener.asked.isEmpty());
    EXPECT_EQ(opener.copied, QStringList{"http://exa mple.com/%zz"});
    EXPECT_EQ(notices.texts.size(), 1);
}

TEST(OpenHelpUrl, APageWithoutNoticesStillGetsTheLinkCopied)
{
    FakeOpener opener;
    // The notice argument is left to its default, so the copying must not depend on somebody being
    // there to show a message.
    test::runTask(openHelpUrl(*helpUrlFor("account"), opener));
    EXPECT_EQ(opener.copied, QStringList{*helpUrlFor("account")});
}

}  // namespace
}  // namespace brelvo
