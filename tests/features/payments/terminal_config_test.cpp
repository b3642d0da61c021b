/*
 * Covers how a register's terminal settings are converted, saved, read and read again. The first
 * tests need no service; the rest go through a container wired to a fake sign-in service and a
 * clock the test moves. A save makes the register's provider read afresh, and a failed read is
 * repeated when the device comes back online, after a minute, or on a refresh request.
 */
#include "run_task.h"
#include "signed_in_session.h"
#include "terminal_fixture.h"

#include "core/session/auth_providers.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/session/current_session.h"
#include "core/sync/refresh_requests.h"
#include "exceptions/session_exceptions.h"
#include "features/payments/model/payment_api_config.h"
#include "features/payments/services/register_payment_config.h"

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

using ConfigValue = std::optional<PaymentApiConfig>;

TEST(PaymentApiConfigFrom, ReadsThePairedAndTheFlexibleForms)
{
    // Takes the two parts as the service gives them, each of which may be absent.
    const auto from = [](std::optional<QString> apiType, std::optional<QJsonObject> config) {
        return paymentApiConfigFrom(PaymentConfigResult{std::move(apiType), std::move(config)});
    };
    // A pairing code without a name takes the apiType as name; with neither there is none.
    EXPECT_EQ(from("verifone", QJsonObject{{"pairingCode", "SN1"}}),
              PaymentApiConfig::paired(QStringLiteral("verifone"), QStringLiteral("SN1")));
    EXPECT_EQ(from(std::nullopt, QJsonObject{{"pairingCode", "SN1"}}), std::nullopt);
    // Without a pairing code the JSON is kept whole, so keys such as the scenario survive.
    EXPECT_EQ(from("virtual-terminal", QJsonObject{{"scenario", "declined"}}),
              PaymentApiConfig::flexible(QStringLiteral("virtual-terminal"), QJsonObject{{"scenario", "declined"}}));
    EXPECT_EQ(from("", QJsonObject{}), std::nullopt);  // a disconnected register
    EXPECT_EQ(from("windcave", std::nullopt), std::nullopt);

    const PaymentApiConfig smartpay =
        *from("smartpay", QJsonObject{{"name", "smartpay"}, {"connectionId", "r1"}, {"merchantName", "Harbour Cafe"}});
    // The way back writes the same three keys and leaves out what was not given, instead of
    // writing nulls.
    EXPECT_EQ(paymentApiConfigTo(smartpay),
              (QJsonObject{{"name", "smartpay"}, {"connectionId", "r1"}, {"merchantName", "Harbour Cafe"}}));
    // provider() is in lower case however the name was saved, so it can be compared directly.
    EXPECT_EQ(PaymentApiConfig::flexible(QStringLiteral("Virtual-Terminal"), {}).provider(), "virtual-terminal");
}

TEST(PaymentApiConfigFrom, TheTextFormNeverShowsTheHitKey)
{
    const auto config = PaymentApiConfig::flexible(QStringLiteral("windcave"), QJsonObject{{"hitUserId", "harbour"},
                                                                                           {"hitKey", "k3y&<secret"},
                                                                                           {"stationId", "77"}});
    EXPECT_TRUE(config.toString().startsWith("PaymentApiConfig.flexible("));
    // Looks for the first three characters of the key, so a shortened key in the text would fail
    // too. The user id may show, which keeps the text useful in a log.
    EXPECT_FALSE(config.toString().contains("k3y"));
    EXPECT_TRUE(config.toString().contains("harbour"));
}

// apiType decides as soon as it is present, even empty. Falling through to the name would make a
// disconnected register look like a verifone one.
TEST(StoredPaymentApiMarker, AnEmptyApiTypeCountsAsAValue)
{
    StoredPaymentApi marker{{{"apiType", ""}, {"name", "verifone"}}};
    EXPECT_TRUE(marker.providerName().isEmpty());
    EXPECT_EQ((StoredPaymentApi{{{"name", "verifone"}}}.providerName()), "verifone");
}

// A signed-in device on site s1, against the fake sign-in service.
class RegisterPaymentConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session must exist before anything is read, or the reads fail with "Not signed in".
        session.signIn();
        // The container works on the fixture's own clock, client and credentials, so moving
        // session.clock also moves the wait before a repeated read.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWithValue(test::borrowed<Clock>(&session.clock)),
            authApiClientProvider.overrideWithValue(test::borrowed(&session.api)),
            awsCredentialProviderProvider.overrideWithValue(test::borrowed(&session.provider)),
        });
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    }

    // The member's settled state; the listener keeps it watched as a screen would.
    const AsyncValue<ConfigValue>& settled(const QString& registerId)
    {
        const auto& member = registerPaymentConfigProvider(registerId);
        // The subscription is kept until the fixture goes. Calling this again for the same
        // register after a save waits for the new read.
        kept.push_back(container->listen(member, [](const auto&) {}));
        test::waitUntil([&] { return !container->read(member).isLoading(); });
        return container->read(member);
    }

    // Runs to completion, and an exception from the save reaches the test, which the signed-out
    // case relies on.
    void save(const QString& apiType, const QJsonObject& config, const QString& registerId)
    {
        test::runTask(saveRegisterPaymentConfig(*container, apiType, config, registerId));
    }

    // Destroyed in reverse: the subscriptions first, then the container, and the session whose
    // parts the container borrows last.
    test::SignedInSession session;
    std::unique_ptr<ProviderContainer> container;
    std::vector<ProviderSubscription> kept;
};

TEST_F(RegisterPaymentConfigTest, SavedConfigurationsReadBackInTheirForms)
{
    // The clean form expected back; the values saved below carry a space, a tab and a newline
    // around them.
    const QJsonObject windcave{{"hitUserId", "harbour"}, {"hitKey", "secret-key"}, {"stationId", "4021"}};
    // Blanks copied along with a value are not saved.
    save("windcave", QJsonObject{{"hitUserId", " harbour"}, {"hitKey", "secret-key \t"}, {"stationId", "\n4021 "}}, "r1");
    EXPECT_EQ(settled("r1").value(), PaymentApiConfig::flexible(QStringLiteral("windcave"), windcave));

    // Goes in through paymentApiConfigTo and must come back equal, so the two conversions are
    // checked against each other.
    save("verifone",
         paymentApiConfigTo(PaymentApiConfig::paired("verifone", "SN-88", "r2", std::nullopt, "Harbour Cafe")), "r2");
    EXPECT_EQ(settled("r2").value(), PaymentApiConfig::paired("verifone", "SN-88", "r2", std::nullopt, "Harbour Cafe"));

    // A save invalidates the member: disconnecting reads back as no terminal.
    save("", {}, "r1");
    EXPECT_EQ(settled("r1").value(), std::nullopt);
    // A register the service does not know has none, without an error.
    EXPECT_EQ(settled("r9").value(), std::nullopt);
}

TEST_F(RegisterPaymentConfigTest, AnInvalidSessionIsForgottenAndAnnouncedSoTheAppSignsOut)
{
    // The behaviour is set for this one path, so signing in is not affected.
    session.service.setBehaviour(test::FakeSignInService::Behaviour::SessionInvalid, "/auth/payment-config");
    session.service.setInvalidReason(QStringLiteral("revoked"));
    std::vector<std::optional<QString>> announced;
    // Connected before the read, because the signal is sent while the read fails.
    QObject::connect(&session.provider, &AwsCredentialProvider::onSessionInvalid, &session.provider,
                     [&](const std::optional<QString>& reason) { announced.push_back(reason); });
    const auto& value = settled("r1");
    ASSERT_TRUE(value.hasError());
    EXPECT_THROW(std::rethrow_exception(value.error()), SessionInvalidException);
    // The session is dropped as well as reported. The list compared next also shows that there was
    // one announcement, with the service's reason.
    EXPECT_FALSE(session.provider.session().has_value());
    EXPECT_EQ(announced, std::vector<std::optional<QString>>{QStringLiteral("revoked")});
    // Signed out now: a save says so.
    EXPECT_THROW(save("windcave", {}, "r1"), PaymentConfigException);
}

TEST_F(RegisterPaymentConfigTest, AFailedReadIsReadAgainWhenTheDeviceIsBackOnline)
{
    // Saved while the service still answers, so the read after the outage has something to find.
    save("virtual-terminal", QJsonObject{{"scenario", "declined"}}, "r1");
    session.service.setRefusal("CONFIG_DOWN", "Terminal settings are unavailable");
    session.service.setBehaviour(test::FakeSignInService::Behaviour::Refuse, "/auth/payment-config");
    const auto& member = registerPaymentConfigProvider("r1");
    ASSERT_TRUE(settled("r1").hasError());
    try {
        std::rethrow_exception(container->read(member).error());
    } catch (const PaymentConfigException& e) {
        // The service's own sentence reaches the user, not a general one.
        EXPECT_EQ(e.userMessage(), "Terminal settings are unavailable");
    }

    session.service.setBehaviour(test::FakeSignInService::Behaviour::Answer, "/auth/payment-config");
    auto& connectivity = container->read(connectivityServiceProvider.notifier());
    // The failure comes first because the repeat hangs on going from offline to online. The clock
    // stands still, so the one-minute wait cannot be what causes the read.
    connectivity.reportFailure();
    connectivity.reportSuccess();  // back online: read at once, long before the minute
    ASSERT_TRUE(test::waitUntil([&] { return container->read(member).hasValue(); }));
    EXPECT_EQ(container->read(member).value()->provider(), "virtual-terminal");
}

TEST_F(RegisterPaymentConfigTest, AFailedReadIsReadAgainAfterAMinuteOrOnARefreshRequest)
{
    session.service.setBehaviour(test::FakeSignInService::Behaviour::Refuse, "/auth/payment-config");
    const auto& member = registerPaymentConfigProvider("r1");
    ASSERT_TRUE(settled("r1").hasError());
    // The starting count, taken once the failed read has settled, so later calls can be told from
    // it.
    const int calls = session.service.callsTo("/auth/payment-config");
    session.clock.advance(59s);
    // The condition is never true, so this simply waits 100 ms of real time, giving a call made
    // too early the chance to show up.
    test::waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(session.service.callsTo("/auth/payment-config"), calls);
    // 59 + 1 = 60 seconds: the repeat is due exactly at the minute.
    session.clock.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return session.service.callsTo("/auth/payment-config") == calls + 1; }));
    // Waits for the second failure to arrive, so the refresh request below meets a finished read
    // and not one under way.
    ASSERT_TRUE(test::waitUntil([&] { return container->read(member).hasError(); }));

    // The clock is not moved here, so the second extra call can only come from the request.
    container->read(refreshRequestProvider.notifier()).bump();
    ASSERT_TRUE(test::waitUntil([&] { return session.service.callsTo("/auth/payment-config") == calls + 2; }));
    EXPECT_TRUE(settled("r1").hasError());   // its answer has come, before the service goes
}

TEST_F(RegisterPaymentConfigTest, WithoutASessionTheReadFailsNotSignedIn)
{
    // Clearing the session differs from having it revoked: the read ends in a
    // PaymentConfigException, not a SessionInvalidException.
    test::runTask(session.provider.clear());
    const auto& value = settled("r1");
    // Has to stop the test here, since rethrowing an empty exception pointer is undefined.
    ASSERT_TRUE(value.hasError());
    try {
        std::rethrow_exception(value.error());
    } catch (const PaymentConfigException& e) {
        EXPECT_EQ(e.userMessage(), "Not signed in");
    }
}

}  // namespace
