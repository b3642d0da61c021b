/*
 * Drives the payments page as a user would, by clicking its widgets, and compares what it shows
 * with what lands in the site and payment settings items. The fixture builds the page inside a
 * plain window over a provider container, with the repository pointed at the fake pay service and
 * the URL opener replaced. Tests seed the table first and then open the page; a later write to the
 * table reaches the page only after its provider is invalidated. Much of the work runs on after a
 * click returns, so the tests poll for a result before they check it or click again.
 */
#include "barcode_reader.h"
#include "online_shop.h"
#include "pay_api_fake.h"
#include "run_task.h"
#include "screen_check.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/qr_on_white.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/online/data/pay_config_providers.h"
#include "features/online/data/pay_config_repository.h"
#include "features/online/ui/online_payments_screen.h"
#include "utils/url_opener.h"
#include "utils/url_opener_provider.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// A platform with no browser: every open is refused, copies are kept.
class NoBrowser : public UrlOpener {
public:
    QCoro::Task<bool> openExternal(QUrl address) override
    {
        // The address is kept although the open fails, so a test can compare it with the code
        // shown in its place.
        opened.append(address);
        co_return false;
    }
    void copyToClipboard(const QString& text) override { copied.append(text); }

    QList<QUrl> opened;
    QStringList copied;
};

// The payments page of "Harbour Cafe": its payment settings on DynamoDB Local beside the site,
// the pay service's fake for disconnects, and a device that cannot open a browser.
class PaymentsScreenTest : public testing::Test, public test::OnlineShop {
protected:
    // The base is built before this class's members, so the overrides only note where those are:
    // the repository is made later, when it is first asked for, and reads the settings through
    // `this`. The browser is a member and not a heap object, hence the shared pointer whose
    // deleter does nothing.
    PaymentsScreenTest()
        : test::OnlineShop({payConfigRepositoryProvider.overrideWith([this](Ref& ref) {
                                return std::make_unique<PayConfigRepository>(
                                    ref.watch(dynamoServiceProvider), [this] { return settings; }, session.clock);
                            }),
                            urlOpenerProvider.overrideWithValue(std::shared_ptr<UrlOpener>(&browser, [](UrlOpener*) {}))})
    {
        window.resize(1280, 900);
    }
    // The order matters. The page refers to the container and goes first; left to its parent
    // window it would outlive it. The container is then dropped while the settings and the browser
    // its overrides point to still exist, since members are destroyed only after this body.
    ~PaymentsScreenTest() override
    {
        delete screen;
        container.reset();
    }

    // Replaces the page shown before, so a reference from an earlier call is dead afterwards.
    // Returns once the site is loaded and the connection part has left its loading state.
    OnlinePaymentsScreen& open()
    {
        delete screen;
        screen = new OnlinePaymentsScreen(*container, {}, &window);
        window.show();
        // No layout manages the page, so it takes the window's size by hand. A resize of the
        // window therefore has to come before open().
        screen->resize(window.size());
        // A child added to a window that is already visible stays hidden until it is shown itself.
        screen->show();
        EXPECT_TRUE(test::waitUntil([&] {
            return container->read(currentSiteProvider).hasValue() && screen->connectionState() != "loading";
        }));
        return *screen;
    }
    void seedPayConfig(const QJsonObject& plain)
    {
        // The item is replaced whole, and the keys are set last so that the argument can't
        // redirect it to another site.
        QJsonObject item = plain;
        item.insert("pk", "SITE#s1");
        item.insert("sk", "PAYCFG");
        test::dynamoCall("PutItem", {{"TableName", dataTable.name()}, {"Item", jsonToDdb(item)}});
    }
    QJsonObject storedPayConfig() const
    {
        const std::optional<QJsonObject> item = dataTable.item("SITE#s1", "PAYCFG");
        return item ? ddbToJson(*item) : QJsonObject();
    }
    // Gives the text of the visible message, or an empty string when there is none or it is
    // hidden. The tone is written only if a bar exists, so callers set a starting value first.
    QString snack(SnackBar::Tone* tone = nullptr) const
    {
        auto* bar = window.findChild<SnackBar*>();
        if (bar && tone)
            *tone = bar->tone();
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    // Waits until neither a save nor a connection attempt is running. It is needed after a click;
    // an action run through runTask has already ended when that returns.
    bool settled()
    {
        return test::waitUntil([&] { return !screen->isSaving() && !screen->isConnecting(); });
    }
    // The site taking orders, connected to a live account, and the settings `more` adds.
    void seedConnectedShop(QList<SiteFeature> features, QJsonObject more = {})
    {
        seedSite(features);
        // Account, status and description overwrite whatever the caller passed; only the mode can
        // be chosen, with "live" as the default.
        more.insert("acct", "acct_1");
        more.insert("status", "active");
        if (!more.contains("mode"))
            more.insert("mode", "live");
        more.insert("descr", "Harbour Cafe Ltd");
        seedPayConfig(more);
    }

    // The fake must stand ahead of the settings, whose initializer asks it for its address.
    test::FakePayApi payApi{dataTable, session.clock};
    PaySettings settings{payApi.baseUrl().toString(), "ca_test123"};
    NoBrowser browser;
    QWidget window;
    OnlinePaymentsScreen* screen = nullptr;
};

TEST_F(PaymentsScreenTest, TheRulesAreLiveOnlyWithPaymentsOnAConnectionAndCheckout)
{
    struct Case {
        const char* name;
        QList<SiteFeature> features;
        bool connected;
        bool switchEnabled;
        bool rulesLive;
        QString subtitle;
    };
    // The main switch needs a connection and onlineCheckout, and the rules need onlinePayments on
    // top. The second row shows that order: it has an account and onlinePayments, yet without
    // checkout even the switch is disabled.
    const Case cases[] = {
        {"not connected", {SiteFeature::onlineCheckout}, false, false, false, "Connect a Stripe account first."},
        {"closed for orders",
         {SiteFeature::onlinePayments},
         true,
         false,
         false,
         "Nothing to pay for while you are closed for orders. Your setting is kept for when you reopen."},
        {"payments off", {SiteFeature::onlineCheckout}, true, true, false, "Customers can choose to pay by card at checkout."},
        {"all on",
         {SiteFeature::onlineCheckout, SiteFeature::onlinePayments},
         true,
         true,
         true,
         "Customers can choose to pay by card at checkout."},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows share one table, so the account of an earlier row has to go first. Deleting an
        // item that does not exist is no error in DynamoDB.
        test::dynamoCall("DeleteItem",
                         {{"TableName", dataTable.name()}, {"Key", jsonToDdb({{"pk", "SITE#s1"}, {"sk", "PAYCFG"}})}});
        if (row.connected)
            seedConnectedShop(row.features, {{"feeOn", true}, {"feePct", 2.5}, {"prepayFor", QJsonArray{"pickup"}}});
        else
            seedSite(row.features);
        // The container lives through all rows and keeps what it has loaded, so without these two
        // calls a row could be checked against the values of the one before.
        container->invalidate(currentSiteProvider);
        container->invalidate(sitePayConfigProvider("s1"));
        OnlinePaymentsScreen& shown = open();
        ASSERT_TRUE(test::waitUntil([&] { return shown.paymentsSubtitle()->text() == row.subtitle; }));
        EXPECT_EQ(shown.appBar()->title(), "Payments");
        EXPECT_EQ(shown.connectionState(), "card");
        EXPECT_EQ(shown.connectionTitle()->text(),
                  row.connected ? QString("Connected to Harbour Cafe Ltd") : QString("No Stripe account connected"));
        EXPECT_EQ(shown.paymentsSwitch()->isEnabled(), row.switchEnabled);
        for (QWidget* rule : std::initializer_list<QWidget*>{shown.feeSwitch(), shown.prepayBox("pickup"),
                                                             shown.prepayBox("delivery"), shown.tableChoice(TablePay::either)})
            EXPECT_EQ(rule->isEnabled(), row.rulesLive) << rule->objectName().toStdString();
        // The stored values show whether or not they apply now.
        EXPECT_EQ(shown.prepayBox("pickup")->isChecked(), row.connected);
        // The stored prepay list holds only "pickup" or nothing, and with "dineIn" in neither list
        // the table choice is "either".
        EXPECT_TRUE(shown.tableChoice(TablePay::either)->isChecked());
        // The example applies the stored fee: 2.5% of $20 is $0.50, which makes $20.50.
        EXPECT_EQ(shown.feeSubtitle()->text(), row.rulesLive ? QString("A $20 order pays $20.50.")
                                                             : QString("Nothing is charged while card payments are off."));
    }
}

TEST_F(PaymentsScreenTest, TheMainSwitchTheFeeAndThePrepayRulesAreStored)
{
    seedConnectedShop({SiteFeature::onlineCheckout},
                      {{"feeOn", true}, {"feePct", 3}, {"prepayFor", QJsonArray{"dineIn"}}});
    OnlinePaymentsScreen& shown = open();
    // The field shows a whole number with one decimal.
    EXPECT_EQ(shown.feeField()->text(), "3.0");
    shown.paymentsSwitch()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Online payments turned on"; }));
    ASSERT_TRUE(settled());
    // This switch is stored as a feature of the site, not in the payment settings item.
    EXPECT_TRUE(storedSite()->enabledFeatures.contains(SiteFeature::onlinePayments));
    // The shop was seeded without onlinePayments, so the fee switch comes alive only when the page
    // has taken in the new site.
    ASSERT_TRUE(test::waitUntil([&] { return shown.feeSwitch()->isEnabled(); }));

    // A typo is refused and nothing changes; a number is stored and said with two decimals.
    shown.feeField()->setText("abc");
    // The action takes the percentage from the field. Running it to its end here means the message
    // and the stored value can be checked without polling.
    test::runTask(shown.setCardFee(true));
    SnackBar::Tone tone = SnackBar::Tone::plain;
    EXPECT_EQ(snack(&tone), "The fee should be a percentage, like 2.5.");
    EXPECT_EQ(tone, SnackBar::Tone::danger);
    EXPECT_EQ(storedPayConfig().value("feePct").toDouble(), 3);
    EXPECT_EQ(shown.feeField()->text(), "abc");   // kept for the user to mend
    shown.feeField()->setText("2.5");
    test::runTask(shown.setCardFee(true));
    EXPECT_EQ(snack(), "Card payment fee set to 2.50%");
    EXPECT_EQ(storedPayConfig().value("feePct").toDouble(), 2.5);
    ASSERT_TRUE(test::waitUntil([&] { return shown.feeSubtitle()->text() == "A $20 order pays $20.50."; }));

    // Beyond the limit the repository's own sentence is shown and the fee stays as it was.
    shown.feeField()->setText("7");
    // The page can parse 7, so this refusal comes from the range check, whose upper limit is 5.
    test::runTask(shown.setCardFee(true));
    EXPECT_FALSE(snack().isEmpty());
    EXPECT_EQ(storedPayConfig().value("feePct").toDouble(), 2.5);

    // The table section's "dineIn" stays with a delivery ticked after it.
    shown.prepayBox("delivery")->click();
    // The message lists the kinds in the order they were added, "dineIn" before "delivery", while
    // the repository stores them in its own fixed order, as checked next.
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Payment up front required for: dineIn, delivery"; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(storedPayConfig().value("prepayFor").toArray(), (QJsonArray{"delivery", "dineIn"}));
    ASSERT_TRUE(test::waitUntil([&] { return shown.prepayBox("delivery")->isChecked(); }));

    EXPECT_TRUE(shown.tableChoice(TablePay::whenOrdering)->isChecked());
    // The choice moves "dineIn" from one list to the other: prepayFor goes from delivery and
    // dineIn to delivery alone, and counterOnlyFor becomes dineIn.
    shown.tableChoice(TablePay::counter)->click();
    ASSERT_TRUE(test::waitUntil([&] { return storedPayConfig().value("counterOnlyFor").toArray() == QJsonArray{"dineIn"}; }));
    EXPECT_EQ(storedPayConfig().value("prepayFor").toArray(), QJsonArray{"delivery"});   // the table's own kind goes
    ASSERT_TRUE(settled());
    ASSERT_TRUE(test::waitUntil([&] { return shown.tableChoice(TablePay::counter)->isChecked(); }));
}

TEST_F(PaymentsScreenTest, ConnectingWithoutABrowserShowsTheCodeAndDisconnectingEndsPayments)
{
    seedSite({SiteFeature::onlineCheckout, SiteFeature::onlinePayments});
    OnlinePaymentsScreen& shown = open();
    EXPECT_EQ(shown.connectButton()->text(), "Connect Stripe");
    shown.connectButton()->click();
    StripeConnectDialog* dialog = nullptr;
    // The dialog opens some time after the click, so the search is repeated and its result is kept
    // by the assignment inside the condition.
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = window.findChild<StripeConnectDialog*>()) != nullptr; }));
    // Opening the browser was tried once, and its failure is what brings up the part of the dialog
    // checked next.
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_NE(dialog->findChild<QWidget*>("stripe-connect-no-browser"), nullptr);
    auto* qr = dialog->findChild<QrOnWhite*>();
    ASSERT_NE(qr, nullptr);
    // The code is decoded from the pixels the widget paints, so one that is cut off or too small
    // to scan fails here, as does one for another address.
    EXPECT_EQ(test::readBarcode(qr->grab().toImage(), test::Symbology::qrCode), browser.opened[0].toString());
    EXPECT_EQ(QUrlQuery(browser.opened[0]).queryItemValue("client_id"), "ca_test123");
    dialog->copyButton()->click();
    EXPECT_EQ(browser.copied, QStringList{browser.opened[0].toString()});
    dialog->reject();   // a tap outside does not close it
    EXPECT_TRUE(dialog->isVisible());
    dialog->approvedButton()->click();
    SnackBar::Tone tone = SnackBar::Tone::plain;
    // The call also writes the tone each time it polls, so the value checked next belongs to the
    // message that matched. No account is stored yet, hence a warning and not a success.
    ASSERT_TRUE(test::waitUntil([&] { return snack(&tone).startsWith("Not connected yet"); }));
    EXPECT_EQ(tone, SnackBar::Tone::warning);
    ASSERT_TRUE(settled());

    // The shop approved it meanwhile: the pay service stored the account.
    seedPayConfig({{"acct", "acct_1"}, {"status", "active"}, {"mode", "test"}});
    // Writing to the table tells the page nothing; the invalidated provider reads the item again.
    container->invalidate(sitePayConfigProvider("s1"));
    // The item was seeded without a description, so the title names no business, unlike "Connected
    // to Harbour Cafe Ltd" elsewhere.
    ASSERT_TRUE(test::waitUntil([&] { return shown.connectionTitle()->text() == "Stripe connected"; }));
    // Asks whether the badge is shown within the page, whatever the state of the window around it.
    EXPECT_TRUE(shown.testBadge()->isVisibleTo(&shown));
    shown.disconnectButton()->click();
    AlertDialog* ask = nullptr;
    // Visibility is checked as well, because findChild also returns dialogs that are hidden.
    ASSERT_TRUE(test::waitUntil([&] { return (ask = window.findChild<AlertDialog*>()) != nullptr && ask->isVisible(); }));
    ask->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Stripe disconnected"; }));
    ASSERT_TRUE(settled());
    // The fake removed this item, which it does only for a state that is valid by the session's
    // clock, the same one the repository was given.
    EXPECT_TRUE(storedPayConfig().isEmpty());
    // Disconnecting changes two items: the settings go, and the site loses its payments feature,
    // so no switch stays on without an account behind it.
    EXPECT_FALSE(storedSite()->enabledFeatures.contains(SiteFeature::onlinePayments));
    ASSERT_TRUE(test::waitUntil([&] { return shown.connectionTitle()->text() == "No Stripe account connected"; }));
}

TEST_F(PaymentsScreenTest, ScreenshotsInPaperAndDuskWideAndNarrow)
{
    // The mode given here is kept, so the pictures show a test connection.
    seedConnectedShop({SiteFeature::onlineCheckout, SiteFeature::onlinePayments},
                      {{"feeOn", true}, {"feePct", 2.5}, {"prepayFor", QJsonArray{"delivery"}}, {"mode", "test"}});
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        // The theme is installed before the page is built, and both widths of a preset share it.
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::paintCanvas(window, PosTokensContext::of(&window).canvas);
            // This comes before open(), which copies the window's size to the new page.
            window.resize(width, 900);
            OnlinePaymentsScreen& shown = open();
            // An enabled fee switch means that site and settings have both arrived, so the picture
            // is not taken of a half-loaded page.
            ASSERT_TRUE(test::waitUntil([&] { return shown.feeSwitch()->isEnabled(); }));
            EXPECT_EQ(shown.appBar()->title(), "Payments");
            EXPECT_EQ(shown.connectionTitle()->text(), "Connected to Harbour Cafe Ltd");
            EXPECT_EQ(shown.feeSubtitle()->text(), "A $20 order pays $20.50.");
            // Preset and width make up the name, as in "online_payments_dusk_480", so the four
            // pictures do not overwrite each other.
            test::expectScreenshot(window, QStringLiteral("online_payments_%1_%2").arg(preset).arg(width));
        }
    }
}

}  // namespace
}  // namespace brelvo
