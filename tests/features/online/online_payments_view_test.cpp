/*
 * Checks what the online payments settings show for each mix of site, account read and running
 * save, and how a failed save is reported. The view tests build a site and an account by hand and
 * pass them to one pure function, so no container or network is involved. The save test runs the
 * real save coroutine with a write that throws, and watches the busy flag, the redraws and the
 * message through callbacks.
 */
#include "features/online/services/online_payments_view.h"

#include "run_task.h"

#include "exceptions/app_exception.h"
#include "features/online/ui/setting_save.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace brelvo {
namespace {

// Everything but the features stays at its default, so two sites made here differ only in what
// they have switched on.
Site siteWith(QList<SiteFeature> features)
{
    Site site;
    site.enabledFeatures = std::move(features);
    return site;
}

PayConfig account(PayConnectionStatus status, PayMode mode = PayMode::live)
{
    return PayConfig{.acct = "acct_1", .mode = mode, .status = status, .descr = "Harbour Cafe"};
}

TEST(OnlinePaymentsView, EachReadAndSiteShowsItsConnectionAndWhatCanChange)
{
    using Read = AsyncValue<std::optional<PayConfig>>;
    const Site taking = siteWith({SiteFeature::onlineCheckout, SiteFeature::onlinePayments});
    const Site closed = siteWith({SiteFeature::onlinePayments});
    PayConfig withFee = account(PayConnectionStatus::active);
    withFee.feeOn = true;
    withFee.feePct = 2.5;
    withFee.prepayFor = {"delivery", "dineIn"};
    const std::exception_ptr offline = std::make_exception_ptr(std::runtime_error("offline"));
    // Each row is one full input to the view and what it must show. The text in front names the
    // row in a failure message, since the loop runs them all inside one test.
    const struct {
        const char* what;
        std::optional<Site> site;
        bool configured;
        Read read;
        bool saving;
        PaymentsConnectionBody body;
        QString title;    // the card's title
        QString connect;  // the connect button's words
        bool paymentsEnabled;
        bool settingsEnabled;
    } cases[] = {
        {"a build without payments", taking, false, Read::data(std::nullopt), false,
         PaymentsConnectionBody::unavailable, "No Stripe account connected", "Connect Stripe", false, false},
        {"a read that failed", taking, true, Read::error(offline), false, PaymentsConnectionBody::readError,
         "No Stripe account connected", "Connect Stripe", false, false},
        {"a failed read tried again", taking, true, Read::loadingAgain(Read::error(offline), {}), false,
         PaymentsConnectionBody::loading, "No Stripe account connected", "Connect Stripe", false, false},
        {"nothing read yet", taking, true, Read::loading(), false, PaymentsConnectionBody::loading,
         "No Stripe account connected", "Connect Stripe", false, false},
        {"no account", taking, true, Read::data(std::nullopt), false, PaymentsConnectionBody::card,
         "No Stripe account connected", "Connect Stripe", false, false},
        {"a revoked account", taking, true, Read::data(account(PayConnectionStatus::revoked)), false,
         PaymentsConnectionBody::card, "Stripe account disconnected", "Reconnect Stripe", false, false},
        {"connected and taking orders", taking, true, Read::data(withFee), false, PaymentsConnectionBody::card,
         "Connected to Harbour Cafe", "", true, true},
        {"connected, read again", taking, true, Read::loadingAgain(Read::data(withFee), {}), false,
         PaymentsConnectionBody::card, "Connected to Harbour Cafe", "", true, true},
        {"connected while a setting saves", taking, true, Read::data(withFee), true, PaymentsConnectionBody::card,
         "Connected to Harbour Cafe", "", true, false},
        {"connected, closed for orders", closed, true, Read::data(withFee), false, PaymentsConnectionBody::card,
         "Connected to Harbour Cafe", "", false, false},
        {"connected, no site read", std::nullopt, true, Read::data(withFee), false, PaymentsConnectionBody::card,
         "Connected to Harbour Cafe", "", false, false},
    };
    // The rows fix an order of precedence. A build without payments shows as unavailable whatever
    // was read. A retry after an error shows loading, while a retry over a known account keeps the
    // card, so a refresh does not blank a connected screen. The payments switch needs an active
    // account and a site open for orders; the settings below it also need that no save is running.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const OnlinePaymentsView view = OnlinePaymentsView::of(item.site, item.configured, item.read, item.saving);
        EXPECT_EQ(view.connection, item.body);
        EXPECT_EQ(view.cardTitle, item.title);
        EXPECT_EQ(view.connectText, item.connect);
        EXPECT_EQ(view.paymentsEnabled, item.paymentsEnabled);
        EXPECT_EQ(view.settingsEnabled, item.settingsEnabled);
    }
}

TEST(OnlinePaymentsView, TheSettingsKeepTheirChoiceAndSayWhetherTheyApply)
{
    const Site taking = siteWith({SiteFeature::onlineCheckout, SiteFeature::onlinePayments});
    // A test mode account with a choice in each setting, so the two views below can be compared on
    // the same stored values.
    PayConfig stored = account(PayConnectionStatus::active, PayMode::test);
    stored.feeOn = true;
    stored.feePct = 3;
    stored.prepayFor = {"pickup"};
    stored.counterOnlyFor = {"dineIn"};
    using Read = AsyncValue<std::optional<PayConfig>>;

    const OnlinePaymentsView live = OnlinePaymentsView::of(taking, true, Read::data(stored), false);
    EXPECT_TRUE(live.testOnly);
    EXPECT_EQ(live.feePct, "3.0");
    // 3% of $20 is $0.60, which is added to the order total.
    EXPECT_EQ(live.feeSubtitle, "A $20 order pays $20.60.");
    EXPECT_TRUE(live.prepayPickup);
    EXPECT_FALSE(live.prepayDelivery);
    // Comes from "dineIn" being listed under counterOnlyFor; pickup and delivery are read from
    // prepayFor instead.
    EXPECT_EQ(live.tablePay, TablePay::counter);
    EXPECT_EQ(live.tableText, "For orders from the QR code on a table.");

    // Card payments off: every choice is kept, and each line says it waits.
    const OnlinePaymentsView off =
        OnlinePaymentsView::of(siteWith({SiteFeature::onlineCheckout}), true, Read::data(stored), false);
    // Whether payments are on follows the site's onlinePayments feature. The switch itself stays
    // usable, because the account is active and the site still takes orders; otherwise payments
    // could not be turned back on here.
    EXPECT_FALSE(off.paymentsOn);
    EXPECT_TRUE(off.paymentsEnabled);
    EXPECT_EQ(off.feeSubtitle, "Nothing is charged while card payments are off.");
    EXPECT_TRUE(off.feeOn);
    EXPECT_TRUE(off.prepayPickup);
    EXPECT_EQ(off.tablePay, TablePay::counter);
    EXPECT_TRUE(off.prepayText.startsWith("Nothing is required up front"));
    EXPECT_TRUE(off.tableText.startsWith("Every table order is paid at the counter"));

    // The fee is still switched on but set to zero. The sentence then says nothing is added, and
    // the field is left empty instead of showing "0.0".
    stored.feePct = 0;
    EXPECT_EQ(OnlinePaymentsView::of(taking, true, Read::data(stored), false).feeSubtitle,
              "Customers pay the order total, with nothing added.");
    EXPECT_EQ(OnlinePaymentsView::of(taking, true, Read::data(stored), false).feePct, "");
}

TEST(SettingSave, AFailedWriteIsToldInItsScreensFormAndTheScreenIsFreedAgain)
{
    using Form = SettingFailure::Form;
    // The first two rows use the default form, in which the lead is followed by the error's text.
    // The third uses the staff sentence form, in which a refusal is told on its own and the lead
    // is dropped.
    const struct {
        const char* what;
        SettingFailure failed;
        std::exception_ptr failure;
        QString told;
    } cases[] = {
        {"a lead followed by the error's text",
         {"Error updating online payments: "},
         std::make_exception_ptr(std::runtime_error("ValidationException: Item too large")),
         "Error updating online payments: ValidationException: Item too large"},
        {"a lead followed by a refusal's own sentence",
         {"Could not save how tables pay: "},
         std::make_exception_ptr(AppException("Sign in again.")),
         "Could not save how tables pay: Sign in again."},
        {"a screen with no such lead tells a refusal alone",
         {"Could not save the card payment fee.", Form::staffSentence},
         std::make_exception_ptr(AppException("The fee must be between 0 and 10%.")),
         "The fee must be between 0 and 10%."},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        // Declared inside the loop so that each row starts with a free screen, no redraws and no
        // reports.
        bool busy = false;
        int drawn = 0;
        QList<std::pair<QString, bool>> reports;
        const SettingSaveLook look{busy, [&] { ++drawn; },
                                   [&](const QString& text, bool failed) {
                                       reports.append({text, failed});
                                   }};
        test::runTask(saveSetting(
            CancellationToken(), look,
            [failure = item.failure]() -> QCoro::Task<void> {
                // This line always throws, so the co_return after it is not reached. It has to
                // stay, because it is what makes the lambda a coroutine; the exception is then
                // carried by the task and comes out where the task is awaited.
                std::rethrow_exception(failure);
                co_return;
            },
            "Saved", item.failed));
        // Exactly one report, marked as failed. The success text "Saved" must not appear beside
        // it.
        EXPECT_EQ(reports, (QList<std::pair<QString, bool>>{{item.told, true}}));
        EXPECT_FALSE(busy);
        EXPECT_EQ(drawn, 2);  // busy, then free again
    }
}

}  // namespace
}  // namespace brelvo
