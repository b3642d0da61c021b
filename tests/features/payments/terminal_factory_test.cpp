/*
 * Checks how a terminal driver is chosen and what is told about a terminal. The first test covers
 * names, receipts and error sentences. The others sign in a device on a site with five registers,
 * save settings through the fake service, and let the status, the printer setup and the
 * pending-payment check read them back. Session, container and fake Windcave run on one clock, so
 * timeouts pass without real waiting.
 */
#include "fake_windcave.h"
#include "signed_in_session.h"
#include "terminal_fixture.h"

#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "features/payments/services/payment_api_factory.h"
#include "features/payments/services/register_payment_config.h"
#include "features/payments/services/windcave_service.h"
#include "features/payments/payments_module.h"
#include "features/print/services/setup/setup_status_terminals.h"

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

TEST(PaymentApiFactoryNames, ProvidersReceiptsAndSentences)
{
    test::TerminalContainer terminal;
    terminal.open();
    PaymentApiFactory factory(*terminal.container);
    try {
        factory.createByApiData(std::nullopt);
        // Reached only if the call above did not throw.
        ADD_FAILURE() << "no driver for a payment without data";
    } catch (const PaymentTerminalException& e) {
        EXPECT_EQ(e.userMessage(), "Invalid payment type: \"null\"");
    }
    // An unknown name throws, but no configuration at all gives a null driver: a register without
    // a terminal is an ordinary state that callers have to check for.
    EXPECT_THROW(factory.createByName("square"), PaymentTerminalException);
    EXPECT_EQ(factory.create(std::nullopt), nullptr);
    EXPECT_EQ(factory.createByName("SmartPay")->apiName(), "smartpay");
    // For a payment already made, the src in its JSON picks the driver, not the register.
    EXPECT_EQ(factory.createByApiData(R"({"src":"virtual-terminal"})")->apiName(), "virtual-terminal");
    EXPECT_TRUE(isPracticeTerminal(PaymentApiConfig::flexible(QStringLiteral("VIRTUAL-TERMINAL"), {})));
    EXPECT_FALSE(isPracticeTerminal(std::nullopt));

    // Where the receipt sits depends on src: at the top for verifone and windcave, under data for
    // smartpay. The practice terminal and a payment without data give an empty text.
    EXPECT_EQ(PaymentApiFactory::pullReceipt(R"({"src":"virtual-terminal","result":"SUCCESS"})"), "");
    EXPECT_EQ(PaymentApiFactory::pullReceipt(std::nullopt), "");
    EXPECT_EQ(PaymentApiFactory::pullReceipt(R"({"src":"verifone","receipt":"V"})"), "V");
    EXPECT_EQ(PaymentApiFactory::pullReceipt(R"({"src":"smartpay","data":{"Receipt":"S"}})"), "S");
    EXPECT_EQ(PaymentApiFactory::pullReceipt(R"({"src":"windcave","Receipt":"W","ReceiptWidth":44})"), "\n  W\n");

    // Case does not matter for the known names, and an unknown one comes back in lower case
    // instead of failing.
    for (const auto& [name, shown] :
         {std::pair{"windcave", "Windcave"}, std::pair{"SMARTPAY", "Smartpay"}, std::pair{"verifone", "Verifone"},
          std::pair{"virtual-terminal", "Practice terminal"}, std::pair{"Tyro", "tyro"}})
        EXPECT_EQ(terminalProviderName(name), shown);

    // The sentence is picked by a fragment of the technical text, such as "not found", "Timeout"
    // or "401". Text that matches nothing is shown as it is.
    EXPECT_TRUE(terminalErrorText("Windcave: not found").startsWith("Terminal connection not found."));
    EXPECT_TRUE(terminalErrorText("Error").startsWith("Unable to connect to the terminal. Please check that:\n"));
    EXPECT_EQ(terminalErrorText("TimeoutException after 15000 ms"),
              "Connection timed out. The terminal may be offline or unreachable on the network.");
    EXPECT_TRUE(terminalErrorText("HTTP 401").startsWith("Authentication failed."));
    EXPECT_TRUE(terminalErrorText("Connection refused").startsWith("Network error."));
    EXPECT_EQ(terminalErrorText("Something else"), "Something else");
    // The exception's own "x" must not reach the user, who gets a sentence saying that the device
    // tries again.
    EXPECT_EQ(terminalSettingsErrorText(std::make_exception_ptr(std::runtime_error("x"))),
              "This device could not reach Brelvo to read this terminal's settings. It tries again by itself.");
}

// The registers differ in their marker: none on r2, a name instead of an apiType on r3. A marker
// says which terminal a register has; its settings must be saved separately. Tests pick registers
// by position, so r1, r4 and r5 have to stay at 0, 3 and 4.
Site harbourCafe()
{
    Site site;
    site.id = QStringLiteral("s1");
    site.accountId = QStringLiteral("a1");
    site.registers = {Register{.id = "r1", .name = "Front", .paymentApi = StoredPaymentApi{{{"apiType", "windcave"}}}},
                      Register{.id = "r2", .name = "Back"},
                      Register{.id = "r3", .name = "Bar", .paymentApi = StoredPaymentApi{{{"name", "verifone"}}}},
                      Register{.id = "r4",
                               .name = "Patio",
                               .paymentApi = StoredPaymentApi{{{"apiType", "virtual-terminal"}}}},
                      Register{.id = "r5", .name = "Window", .paymentApi = StoredPaymentApi{{{"apiType", "windcave"}}}}};
    return site;
}

// A signed-in device on Harbour Cafe whose Windcave register talks to the fake.
class TerminalStatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session.signIn();
        std::vector<Override> overrides{test::terminalAddresses(windcave.baseAddress()),
                                        authApiClientProvider.overrideWithValue(test::borrowed(&session.api)),
                                        awsCredentialProviderProvider.overrideWithValue(test::borrowed(&session.provider)),
                                        currentSiteProvider.overrideWithValue(std::optional<Site>(harbourCafe()))};
        // Must come before open, which takes the list over. The printer setup gets its answers
        // about terminals through these overrides.
        paymentsModule.addOverrides(overrides);
        terminal.open(std::move(overrides));
        terminal.container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    }

    TerminalStatusReport status(const QString& registerId)
    {
        const auto& member = terminalStatusProvider(registerId);
        kept.push_back(terminal.container->listen(member, [](const auto&) {}));
        // Settling moves the test clock, so a self-test that waits for its timeout finishes here.
        EXPECT_TRUE(test::settle(terminal.clock, [&] { return !terminal.container->read(member).isLoading(); }));
        return terminal.container->read(member).value();
    }

    // The printer setup's reads, once settled.
    template <typename Family>
    void settledFor(const Family& family, const QString& registerId)
    {
        // Takes the family as an argument, so keys and checks settle the same way. The functions
        // ending in Now give what the container holds at that moment, so this has to run before
        // them.
        const auto& member = family(registerId);
        kept.push_back(terminal.container->listen(member, [](const auto&) {}));
        EXPECT_TRUE(test::settle(terminal.clock, [&] { return !terminal.container->read(member).isLoading(); }));
    }
    std::optional<QString> terminalKey(const QString& registerId)
    {
        settledFor(terminalKeyProvider, registerId);
        return terminalKeyNow(*terminal.container, registerId);
    }
    std::optional<TerminalCheckResult> terminalCheck(const QString& registerId)
    {
        settledFor(terminalCheckProvider, registerId);
        return terminalCheckNow(*terminal.container, registerId);
    }

    // The same user, key and station the fake is built with, so its requests are accepted. The
    // ampersand in the key is there to test escaping.
    void saveWindcave()
    {
        test::runTask(
            saveRegisterPaymentConfig(*terminal.container, "windcave",
                                      {{"hitUserId", "front-till"}, {"hitKey", "S3cret&Key"}, {"stationId", "4021"}},
                                      "r1"));
    }

    // Comes first because the container and the fake Windcave are both built on its clock.
    test::SignedInSession session;
    test::TerminalContainer terminal{&session.clock};
    test::FakeWindcave windcave{session.clock, "front-till", "S3cret&Key", "4021"};
    std::vector<ProviderSubscription> kept;
};

TEST_F(TerminalStatusTest, StatusesFollowTheMarkerTheSettingsAndTheSelfTest)
{
    // r2 has no marker and r9 is not on the site; neither is an error.
    EXPECT_EQ(status("r2"), (TerminalStatusReport{std::nullopt, TerminalStatus::notSetUp}));
    EXPECT_EQ(status("r9"), (TerminalStatusReport{std::nullopt, TerminalStatus::notSetUp}));

    // The scenario is about payments: a practice terminal set to decline is still online.
    test::runTask(saveRegisterPaymentConfig(*terminal.container, "virtual-terminal", {{"scenario", "declined"}}, "r4"));
    EXPECT_EQ(status("r4"), (TerminalStatusReport{std::nullopt, TerminalStatus::online}));

    // A Windcave self-test that is never answered times out after 15 s.
    saveWindcave();
    windcave.playStatus({test::FakeWindcave::Play::Silent});
    const qint64 start = session.clock.nowMicros();
    EXPECT_EQ(status("r1"),
              (TerminalStatusReport{"Connection timed out. The terminal may be offline or unreachable on the network.",
                                    TerminalStatus::offline}));
    // 15 s in microseconds. The exact match is possible because this clock moves only when the
    // test moves it.
    EXPECT_EQ(session.clock.nowMicros() - start, 15'000'000);
}

// What the printer setup shows of the terminals comes through the payments module: two registers
// on one Windcave station share it, any other terminal shares nothing.
TEST_F(TerminalStatusTest, TheSetupSeesEachTerminalAndTheRegistersOnOneWindcaveStation)
{
    saveWindcave();
    // Another user and key but the same station. The terminal's key is made from the station
    // alone, so r1 and r5 both give "windcave:4021".
    test::runTask(saveRegisterPaymentConfig(*terminal.container, "windcave",
                                            {{"hitUserId", "window-till"}, {"hitKey", "k"}, {"stationId", "4021"}}, "r5"));
    test::runTask(saveRegisterPaymentConfig(*terminal.container, "virtual-terminal", {{"scenario", "declined"}}, "r4"));
    EXPECT_EQ(terminalKey("r1"), "windcave:4021");
    EXPECT_EQ(terminalKey("r5"), "windcave:4021");
    // No key for r2 and r9, which have no terminal, r3, whose settings were not saved, or r4,
    // which is a practice terminal.
    for (const QString& other : {"r2", "r3", "r4", "r9"})
        EXPECT_EQ(terminalKey(other), std::nullopt) << other.toStdString();
    const QList<Register> registers = harbourCafe().registers;
    // Relies on the keys settled above. A register is left out of its own list: Front gets Window,
    // and Window gets Front.
    EXPECT_EQ(sharingTerminalNow(*terminal.container, registers[0], registers), QStringList{"Window"});
    EXPECT_EQ(sharingTerminalNow(*terminal.container, registers[4], registers), QStringList{"Front"});
    // Several registers have no key, and they must not count as sharing a terminal because of
    // that.
    EXPECT_TRUE(sharingTerminalNow(*terminal.container, registers[3], registers).isEmpty());

    EXPECT_EQ(terminalCheck("r4"), (TerminalCheckResult{TerminalAnswer::online, std::nullopt}));
    EXPECT_EQ(terminalCheck("r2"), (TerminalCheckResult{TerminalAnswer::notSetUp, std::nullopt}));
    // Can use the present answer directly, since the check of r4 above has settled.
    EXPECT_EQ(terminalStatus(terminalCheckNow(*terminal.container, "r4")), (SetupStatus{StatusTone::pass, "On"}));
}

TEST_F(TerminalStatusTest, SettingsThatCannotBeReadLeaveTheTerminalUnavailable)
{
    // r3 has a marker, so a terminal is expected there. Failing to read its settings is therefore
    // "unavailable", which is neither "not set up" nor "offline".
    test::runTask(session.provider.clear());
    EXPECT_EQ(status("r3"),
              (TerminalStatusReport{"Its settings could not be read. Not signed in.", TerminalStatus::unavailable}));
}

TEST_F(TerminalStatusTest, APendingWindcavePaymentIsCheckedWithItsRegistersCredentials)
{
    saveWindcave();
    windcave.playStatus({test::FakeWindcave::Play::Approve});
    // The stored JSON has the reference and the station but no user or key, so the credentials
    // must come from the settings of r1.
    CartPayment pending{.registerId = QStringLiteral("r1"),
                        .apiData =
                            QStringLiteral(R"({"src":"windcave","transactionId":"ref-pending-1","stationId":"4021"})")};
    PaymentApiFactory& factory = terminal.container->read(paymentApiFactoryProvider);

    // Runs the check to its end before returning, so a driver created inside the calling
    // expression lives long enough.
    auto check = [&](PaymentApi& api) { return test::settledTask(terminal.clock, api.check(*pending.apiData)); };
    // Built from the stored JSON alone, the driver has no credentials and never settles.
    EXPECT_EQ(check(*factory.createByApiData(pending.apiData)).message, "Authentication error - Check HIT credentials");

    // Reads the settings of the payment's register, hence a task. The pointer is checked before
    // use because a factory result can be null.
    std::unique_ptr<PaymentApi> api = test::runTask(factory.createForPending(pending));
    ASSERT_TRUE(api);
    const PaymentApiResult checked = check(*api);
    EXPECT_EQ(checked.result, "SUCCESS");
    EXPECT_EQ(checked.pendingTxnId, "ref-pending-1");
    // The ampersand must arrive escaped, or the request would not be valid XML.
    EXPECT_TRUE(windcave.received().back().body.contains(R"(user="front-till" key="S3cret&amp;Key")"));

    // A payment made by another provider than the register's present one uses its own data.
    CartPayment other = pending;
    // r1 is still set up for Windcave, yet the src of the payment wins: credentials for one
    // provider are no use for another's payment.
    other.apiData = QStringLiteral(R"({"src":"virtual-terminal","transactionId":"v1"})");
    EXPECT_EQ(test::runTask(factory.createForPending(other))->apiName(), "virtual-terminal");
}

}  // namespace
