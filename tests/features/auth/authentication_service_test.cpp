/*
 * Drives the authentication service against a fake sign-in service and checks three things after
 * each operation: what was sent, what the credential provider holds, and what the container and
 * the device preferences hold. The fixture lends its own objects to a provider container, so tests
 * can inspect them directly while the service uses them. Holding a session and having a current
 * user id are separate states, and many checks turn on that difference. Failures are compared by
 * the sentence shown to the user. One test also writes a profile to a real table through a relay
 * that can be cut.
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "fake_sign_in_service.h"
#include "local_cloud.h"
#include "run_task.h"
#include "tcp_relay.h"

#include "core/session/auth_api_client.h"
#include "core/session/auth_providers.h"
#include "core/session/aws_credential_provider.h"
#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_staff_id.h"
#include "core/storage/device_preferences.h"
#include "core/session/secure_session_storage.h"
#include "core/session/session_persistence_service.h"
#include "exceptions/app_exception.h"
#include "exceptions/session_exceptions.h"
#include "features/auth/data/users_repository.h"
#include "features/auth/services/authentication_service.h"
#include "utils/debug_logger_service.h"
#include "utils/logging_providers.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace brelvo;

namespace {

// Wraps an object in a shared pointer whose deleter does nothing, so the container can share
// something the fixture owns. The object must outlive every copy of the pointer.
template <typename T>
std::shared_ptr<T> lentTo(T* object)
{
    return std::shared_ptr<T>(object, [](T*) {});
}

const QString kSam = QStringLiteral("sam@harbourcafe.nz");
const QString kPassword = QStringLiteral("Kereru-Flat-White-81");

// A login reply the service might send without its user.
QByteArray replyWithoutUser(const test::FakeClock& clock, QJsonObject extra = {})
{
    // Expiry times are counted from the fake clock, so the session lasts 30 days and the
    // credentials one hour in test time, whatever the real date is.
    const QDateTime now = clock.nowUtc();
    QJsonObject reply{{"ok", true},
                      {"session", QJsonObject{{"sessionId", "session-x"},
                                              {"expiresAt", now.addDays(30).toString(Qt::ISODateWithMs)},
                                              {"remembered", true}}},
                      {"refreshToken", "rt-without-user"},
                      {"credentials", QJsonObject{{"accessKeyId", "ASIAX"},
                                                  {"secretAccessKey", "secret-x"},
                                                  {"sessionToken", "st-x"},
                                                  {"expiresAt", now.addSecs(3600).toString(Qt::ISODateWithMs)}}}};
    // Extra fields go in last, so one with the same top-level key as a default replaces it.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        reply.insert(it.key(), it.value());
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// The service over the fake sign-in service, with the device's preferences and the session's
// holders as the application has them.
class Authentication : public testing::Test {
protected:
    // The order of these members matters. Each is built from ones declared above it, and
    // destruction runs in reverse, so the container goes before the objects it has only borrowed.
    test::FakeClock clock;
    test::FakeSignInService service{clock};
    QString samId = service.addUser(kSam, kPassword);
    AuthApiClient api{service.baseAddress(), std::chrono::seconds(5)};
    MemorySessionStorage storage;
    AwsCredentialProvider provider{api, storage, clock};
    QTemporaryDir folder;
    DevicePreferences preferences{folder.filePath(QStringLiteral("prefs.ini"))};
    DebugLoggerService logger{clock};
    SessionPersistenceService persistence{preferences, logger, clock};
    // Further overrides for a single test. They take effect only when open() runs again after they
    // are set.
    std::vector<Override> extra;
    std::unique_ptr<ProviderContainer> container;

    void SetUp() override { open(); }
    // Builds a fresh container over the same borrowed objects. SetUp calls it for each test, and a
    // test that fills extra calls it a second time; preferences and any held session live outside
    // the container and are not reset by it.
    void open()
    {
        // lentTo takes its type from its argument, so the cast on the clock is what makes it a
        // shared pointer to the Clock base and not to the fake.
        std::vector<Override> overrides{authApiClientProvider.overrideWithValue(lentTo(&api)),
                                        awsCredentialProviderProvider.overrideWithValue(lentTo(&provider)),
                                        devicePreferencesProvider.overrideWithValue(lentTo(&preferences)),
                                        sessionPersistenceServiceProvider.overrideWithValue(lentTo(&persistence)),
                                        debugLoggerProvider.overrideWithValue(lentTo(&logger)),
                                        clockProvider.overrideWithValue(lentTo(static_cast<Clock*>(&clock)))};
        overrides.insert(overrides.end(), extra.begin(), extra.end());
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // The result is dropped because the read is made for its effect, before a test does
        // anything with the container.
        container->read(sessionBookkeepingProvider);
    }
    AuthenticationService& auth() { return container->read(authenticationServiceProvider); }
    std::optional<QString> userId() { return container->read(currentUserIdProvider); }
    // Asks the credential provider, not the container: a session can be held while no user id is
    // current, and the other way round.
    bool seeded() const { return provider.session().has_value(); }
    void signInSam() { test::runTask(auth().signIn(kSam, kPassword, true)); }

    // The sentence an operation failed with, or "ok".
    template <typename Run>
    QString outcomeOf(Run run)
    {
        // Only an AppException becomes a sentence. Any other exception passes through and fails
        // the test, so an unexpected error cannot be mistaken for an expected outcome.
        try {
            test::runTask(run());
            return QStringLiteral("ok");
        } catch (const AppException& error) {
            return error.userMessage();
        }
    }
};

struct SignInCase {
    const char* label;
    // Prepares the fake's answer before the operation runs. A null function leaves the fake as it
    // is.
    std::function<void(test::FakeSignInService&, const test::FakeClock&)> arrange;
    QString password;
    QString outcome;
};

class PasswordSignIn : public Authentication, public testing::WithParamInterface<SignInCase> {};

TEST_P(PasswordSignIn, StartsTheSessionOrFailsWithTheSentenceAndTouchesNothing)
{
    const SignInCase& c = GetParam();
    if (c.arrange)
        c.arrange(service, clock);
    EXPECT_EQ(outcomeOf([&] { return auth().signIn(kSam, c.password, false); }), c.outcome);
    // The text "ok" doubles as the success flag, and every expectation below is derived from it.
    const bool signedIn = c.outcome == "ok";
    EXPECT_EQ(seeded(), signedIn);
    EXPECT_EQ(userId(), signedIn ? std::optional(samId) : std::nullopt);
    // Signing in without being remembered stores an explicit false, which differs from a failed
    // sign-in, where nothing is stored at all.
    EXPECT_EQ(preferences.getBool(SessionPersistenceService::rememberMeKey), signedIn ? std::optional(false) : std::nullopt);
    EXPECT_EQ(preferences.contains(SessionPersistenceService::lastBackgroundKey), signedIn);
    // Exactly one request is expected in the failing cases too, so a failed sign-in must not be
    // retried.
    EXPECT_EQ(service.callsTo("/auth/login"), 1);
}

// The last two rows tell apart two bad replies: an invalid session reads as wrong credentials,
// while a successful reply without a user asks the person to try again.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordSignIn,
    testing::Values(
        SignInCase{"Right", nullptr, kPassword, "ok"},
        SignInCase{"Refused", nullptr, "wrong", "Wrong e-mail or password"},
        SignInCase{"SessionInvalid",
                   [](test::FakeSignInService& fake, const test::FakeClock&) {
                       fake.setBehaviour(test::FakeSignInService::Behaviour::SessionInvalid, "/auth/login");
                   },
                   kPassword, "Invalid email or password"},
        SignInCase{"NoUser",
                   [](test::FakeSignInService& fake, const test::FakeClock& at) {
                       fake.answerNext("/auth/login", 200, replyWithoutUser(at));
                   },
                   kPassword, "Could not sign in, please try again"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Authentication, ACodeSignInSeedsTheSessionButLeavesStartingItToTheCaller)
{
    // A right code for an address without a user is not an error: the result is empty and no
    // session is held.
    EXPECT_FALSE(test::runTask(auth().checkSigninCode(service.otpCode(), "new@harbourcafe.nz", true)).has_value());
    EXPECT_FALSE(seeded());

    // A wrong code and an invalid session do throw, each with its own sentence, and neither may
    // leave a session behind.
    EXPECT_EQ(outcomeOf([&] { return auth().checkSigninCode("000000", kSam, true); }), "That code is not right");
    service.setBehaviour(test::FakeSignInService::Behaviour::SessionInvalid, "/auth/otp/verify");
    EXPECT_EQ(outcomeOf([&] { return auth().checkSigninCode(service.otpCode(), kSam, true); }),
              "Could not sign in, please try again");
    EXPECT_FALSE(seeded());

    service.setBehaviour(test::FakeSignInService::Behaviour::Answer, "/auth/otp/verify");
    const std::optional<CodeSignIn> result = test::runTask(auth().checkSigninCode(service.otpCode(), kSam, true));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->user.id, samId);
    EXPECT_FALSE(result->admin);
    EXPECT_TRUE(seeded());
    // The session is held but no user id is current yet, because the caller has to start the
    // session from the returned result.
    EXPECT_FALSE(userId().has_value());
    const QJsonObject sent = service.callsOf("/auth/otp/verify").last().json();
    EXPECT_EQ(sent.value("purpose"), "signin");
    EXPECT_TRUE(sent.contains("client"));
}

TEST_F(Authentication, ALinkSignsInUnrememberedAndSelectsTheLinkedSiteOnlyWhenItIsTheUsers)
{
    // An unknown link token gives false instead of an exception, and leaves both the session and
    // the user id unset.
    EXPECT_FALSE(test::runTask(auth().signInWithLink("no-such-token")));
    EXPECT_FALSE(seeded());
    EXPECT_FALSE(userId().has_value());

    // Sam does not have site-9, so the sign-in itself succeeds while no site is selected.
    EXPECT_TRUE(test::runTask(auth().signInWithLink(service.addLinkToken(kSam, "site-9"))));
    EXPECT_EQ(userId(), samId);
    EXPECT_FALSE(container->read(currentSiteIdProvider).has_value());
    EXPECT_EQ(preferences.getBool(SessionPersistenceService::rememberMeKey), false);

    // This second link is used while Sam is already signed in. It names a site of the user's, so
    // the site and its account are set together.
    EXPECT_TRUE(test::runTask(auth().signInWithLink(service.addLinkToken(kSam, "site-1"))));
    EXPECT_EQ(container->read(currentSiteIdProvider), "site-1");
    EXPECT_EQ(container->read(currentSiteAccountIdProvider), "account-1");
}

// One sign-up: storedSource is the raw text put in the preferences, sentSource the object expected
// in the request, and sourceLeft whether the stored text must still be there afterwards.
struct SignUpCase {
    const char* label;
    std::optional<QString> storedSource;
    std::optional<QString> password;
    std::function<void(test::FakeSignInService&, const test::FakeClock&)> arrange;
    QString outcome;
    std::optional<QJsonObject> sentSource;
    bool sourceLeft;
};

class SignUp : public Authentication, public testing::WithParamInterface<SignUpCase> {};

TEST_P(SignUp, SendsOnlyWhatIsGivenAndClearsTheSourceOnceTheServiceAccepted)
{
    const SignUpCase& c = GetParam();
    if (c.storedSource)
        preferences.setString(SignupSource::key, *c.storedSource);
    if (c.arrange)
        c.arrange(service, clock);
    // Filled from inside the coroutine below, so it stays empty when the sign-up throws.
    std::optional<BrokerSignupOutcome> created;
    // The lambda is itself a coroutine and uses its captures after suspending. That holds because
    // outcomeOf keeps its copy of the lambda until runTask has finished.
    EXPECT_EQ(outcomeOf([&]() -> QCoro::Task<void> {
                  created = co_await auth().createAccountViaBroker(service.otpCode(), "Tui", "tui@harbourcafe.nz", "Ngata",
                                                                   c.password, true, "Tui's Kitchen");
              }),
              c.outcome);
    ASSERT_EQ(service.callsTo("/auth/signup"), 1);
    const QJsonObject sent = service.callsOf("/auth/signup").first().json();
    // An empty password is treated like none: the field is left out of the request, not sent as an
    // empty text.
    EXPECT_EQ(sent.contains("password"), c.password && !c.password->isEmpty());
    // Both sides are optional, so a request with no source field at all is told apart from one
    // with an empty object.
    EXPECT_EQ(sent.contains("source") ? std::optional(sent.value("source").toObject()) : std::nullopt, c.sentSource);
    EXPECT_EQ(preferences.contains(SignupSource::key), c.sourceLeft);
    EXPECT_FALSE(userId().has_value());   // the caller starts the session
    if (c.outcome == "ok") {
        ASSERT_TRUE(created.has_value());
        EXPECT_FALSE(created->accountId.isEmpty());
        EXPECT_FALSE(created->siteId.isEmpty());
        EXPECT_EQ(created->user.email, "tui@harbourcafe.nz");
        EXPECT_TRUE(seeded());
    }
}

// In the first row the number under "visits" is dropped and only the two texts are sent. An empty
// object or an array sends no source, yet the stored text is still removed. A refusal keeps it for
// another attempt, whereas the reply without a user clears it although the call fails, since the
// service had accepted the sign-up by then.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignUp,
    testing::Values(
        SignUpCase{"TextsOfTheSource", R"({"utm":"flyer","visits":3,"ref":"market"})", QStringLiteral("Pohutukawa-22"),
                   nullptr, "ok", QJsonObject{{"utm", "flyer"}, {"ref", "market"}}, false},
        SignUpCase{"NoPasswordNoSource", std::nullopt, QString(), nullptr, "ok", std::nullopt, false},
        SignUpCase{"EmptySource", "{}", std::nullopt, nullptr, "ok", std::nullopt, false},
        SignUpCase{"NotAnObject", "[1,2]", std::nullopt, nullptr, "ok", std::nullopt, false},
        SignUpCase{"Refused", R"({"utm":"flyer"})", std::nullopt,
                   [](test::FakeSignInService& fake, const test::FakeClock&) {
                       fake.setBehaviour(test::FakeSignInService::Behaviour::Refuse, "/auth/signup");
                   },
                   "The service refused", QJsonObject{{"utm", "flyer"}}, true},
        SignUpCase{"SessionInvalid", std::nullopt, std::nullopt,
                   [](test::FakeSignInService& fake, const test::FakeClock&) {
                       fake.setBehaviour(test::FakeSignInService::Behaviour::SessionInvalid, "/auth/signup");
                   },
                   "Could not create the account, please try again", std::nullopt, false},
        SignUpCase{"NoUser", R"({"utm":"flyer"})", std::nullopt,
                   [](test::FakeSignInService& fake, const test::FakeClock& at) {
                       fake.answerNext("/auth/signup", 200,
                                       replyWithoutUser(at, {{"accountId", "account-9"}, {"siteId", "site-9"}}));
                   },
                   "Account created but the server returned no user", QJsonObject{{"utm", "flyer"}}, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Authentication, SignOutWithoutASessionSendsNothingAndClearsEverything)
{
    // Each key is given a value first, so its absence afterwards shows that signing out removed it
    // and not that it was never set.
    const QStringList keys{SessionPersistenceService::userIdKey,     SessionPersistenceService::isAdminKey,
                           SessionPersistenceService::siteIdKey,     SessionPersistenceService::accountIdKey,
                           SessionPersistenceService::registerIdKey, SessionPersistenceService::lastBackgroundKey};
    for (const QString& key : keys)
        preferences.setString(key, QStringLiteral("kept"));
    preferences.setString(QStringLiteral("current_site_doc_v1"), QStringLiteral("{}"));
    // The holders in the container are filled as well, because signing out has to empty these and
    // the stored keys alike.
    container->read(currentUserIdProvider.notifier()).set(samId);
    container->read(currentUserIsAdminProvider.notifier()).set(true);
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("st1"));

    test::runTask(auth().signOut());

    // With no session held there is nothing to revoke, so no request goes out, but the local
    // clean-up must still run in full.
    EXPECT_EQ(service.callsTo("/auth/logout"), 0);
    for (const QString& key : keys) {
        // The operator flag's last step writes its false back.
        if (key == SessionPersistenceService::isAdminKey)
            EXPECT_NE(preferences.getBool(key), std::optional(true));
        else
            EXPECT_FALSE(preferences.contains(key)) << key.toStdString();
    }
    EXPECT_FALSE(preferences.contains(QStringLiteral("current_site_doc_v1")));
    EXPECT_FALSE(container->read(currentStaffIdProvider).has_value());
    EXPECT_FALSE(userId().has_value());
    EXPECT_FALSE(container->read(currentUserIsAdminProvider));
}

TEST_F(Authentication, APasswordChangeNeedsTheSessionAndAnInvalidSessionClearsOnlyTheProvider)
{
    // Both operations must fail before anything is sent. Counts cannot be negative, so a sum of
    // zero means that neither path was called.
    EXPECT_EQ(outcomeOf([&] { return auth().changePassword("Totara-North-90"); }), "Not signed in");
    EXPECT_EQ(outcomeOf([&] { return auth().addEmail("sam@kitchen.nz"); }), "Not signed in");
    EXPECT_EQ(service.callsTo("/auth/password") + service.callsTo("/auth/identity"), 0);

    signInSam();
    // A wrong current password is refused by its own sentence and the session survives, since the
    // next change succeeds.
    EXPECT_EQ(outcomeOf([&] { return auth().changePassword("Totara-North-90", QStringLiteral("wrong")); }),
              "The current password is not right");
    EXPECT_EQ(outcomeOf([&] { return auth().changePassword("Totara-North-90", kPassword); }), "ok");
    // The current password is optional. When it is not given the field must be missing from the
    // request, and the check that follows proves the new password is in force.
    EXPECT_EQ(outcomeOf([&] { return auth().changePassword("Rimu-South-12"); }), "ok");
    EXPECT_FALSE(service.callsOf("/auth/password").last().json().contains("currentPassword"));
    EXPECT_TRUE(test::runTask(auth().verifyCredentials(kSam, "Rimu-South-12")));

    service.setBehaviour(test::FakeSignInService::Behaviour::SessionInvalid, "/auth/password");
    service.setInvalidReason(QStringLiteral("revoked elsewhere"));
    // Caught by its own type here, because outcomeOf would keep only the sentence and lose the
    // reason the service gave.
    try {
        test::runTask(auth().changePassword("Kauri-West-33"));
        FAIL() << "an invalid session was taken as a change";
    } catch (const SessionInvalidException& error) {
        EXPECT_EQ(error.reason(), "revoked elsewhere");
    }
    // The provider drops its session, but the current user id stays, so a caller that wants a full
    // sign-out must do it itself.
    EXPECT_FALSE(seeded());
    EXPECT_EQ(userId(), samId);   // no sign-out from here
}

TEST_F(Authentication, AnEmailChangeRefreshesTheSessionOnlyWhenTheServiceAsks)
{
    signInSam();
    // Later counts are compared with this starting value, so the test does not depend on how many
    // refreshes the sign-in made.
    const int renewals = service.callsTo("/auth/refresh");
    EXPECT_EQ(outcomeOf([&] { return auth().addEmail("sam@kitchen.nz"); }), "ok");
    EXPECT_EQ(service.callsOf("/auth/identity").last().json().value("action"), "set");
    EXPECT_EQ(service.callsTo("/auth/refresh"), renewals + 1);
    // The refresh is what brings the new address into the held session's user.
    EXPECT_EQ(provider.session()->user->value("email"), "sam@kitchen.nz");

    // A successful reply that says no refresh is required must leave the count where it was.
    service.answerNext("/auth/identity", 200, R"({"ok":true,"refreshRequired":false})");
    EXPECT_EQ(outcomeOf([&] { return auth().addEmail("sam@cafe.nz"); }), "ok");
    EXPECT_EQ(service.callsTo("/auth/refresh"), renewals + 1);

    service.setBehaviour(test::FakeSignInService::Behaviour::Refuse, "/auth/identity");
    EXPECT_EQ(outcomeOf([&] { return auth().addEmail("sam@else.nz"); }), "The service refused");
}

TEST_F(Authentication, CheckingCredentialsChangesNothing)
{
    signInSam();
    // A copy taken by value, so the comparison below would show a change made to the session in
    // place.
    const AuthApiSession held = *provider.session();
    EXPECT_TRUE(test::runTask(auth().verifyCredentials(kSam, kPassword)));
    EXPECT_FALSE(test::runTask(auth().verifyCredentials(kSam, "wrong")));
    EXPECT_EQ(*provider.session(), held);
    EXPECT_EQ(userId(), samId);
    EXPECT_FALSE(container->read(currentUserIsAdminProvider));
    // The check signs in with a session of its own and asks for it not to be remembered.
    EXPECT_EQ(service.callsOf("/auth/login").last().json().value("remembered"), false);
    // Only the check's own session is revoked, in the background.
    ASSERT_TRUE(test::waitUntil([&] { return service.callsOf("/auth/logout").size() == 1; }));
    // The revoked token must differ from the held one; otherwise checking a password would sign
    // the user out.
    EXPECT_NE(service.callsOf("/auth/logout").first().json().value("refreshToken").toString(), held.refreshToken);
}

TEST_F(Authentication, AProfileChangeIsWrittenThenTheSessionRefreshedAndAFailedWriteRefreshesNothing)
{
    test::TestTable table;
    // The repository's client reaches the table through this relay, so cutting it makes a write
    // fail without removing the table.
    test::TcpRelay wire{table.endpoint().host(), static_cast<quint16>(table.endpoint().port())};
    DecimalDocumentClient documents(test::localDynamoClient(wire.urlFor(table.endpoint())));
    const QString name = table.name();
    // The override has to be in place before open(), which builds the container, and the sign-in
    // comes after that so that it runs on the new container.
    extra = {usersRepositoryProvider.overrideWith(
        [&documents, name](Ref&) { return std::make_unique<UsersRepository>(documents, [name] { return name; }); })};
    open();
    signInSam();
    const int renewals = service.callsTo("/auth/refresh");
    // Starts from the user the session holds and changes one name, as an edit of an existing
    // profile would.
    AppUser sam = AppUser::fromAuthApiJson(*provider.session()->user);
    sam.firstName = QStringLiteral("Samuel");
    test::runTask(auth().updateProfile(sam));
    const QJsonObject item = test::dynamoCall(
        "GetItem", {{"TableName", name},
                    {"Key", QJsonObject{{"pk", QJsonObject{{"S", "USER#" + samId}}}, {"sk", QJsonObject{{"S", "USER#" + samId}}}}}});
    // DynamoDB wraps each value in an object named after its type, so the text sits under "S"
    // inside "fName".
    EXPECT_EQ(item.value("Item").toObject().value("fName").toObject().value("S"), "Samuel");
    EXPECT_EQ(service.callsTo("/auth/refresh"), renewals + 1);

    // With the connection gone the write throws, and the unchanged count shows that the refresh
    // comes only after a successful write.
    wire.cut();
    EXPECT_ANY_THROW(test::runTask(auth().updateProfile(sam)));
    EXPECT_EQ(service.callsTo("/auth/refresh"), renewals + 1);
}

TEST(SignupSourceRead, KeepsTheTextValuesAndTreatsAnythingElseAsAbsent)
{
    QTemporaryDir folder;
    DevicePreferences preferences{folder.filePath(QStringLiteral("prefs.ini"))};
    EXPECT_FALSE(SignupSource::read(preferences).has_value());
    // Text that cannot be parsed reads the same as no stored source, without an exception.
    preferences.setString(SignupSource::key, QStringLiteral("not json"));
    EXPECT_FALSE(SignupSource::read(preferences).has_value());
    // Only "utm" holds a text, so the number and the boolean are dropped and the rest is still
    // used.
    preferences.setString(SignupSource::key, QStringLiteral(R"({"utm":"flyer","n":1,"ok":true})"));
    EXPECT_EQ(SignupSource::read(preferences), (QJsonObject{{"utm", "flyer"}}));
    SignupSource::clear(preferences);
    EXPECT_FALSE(preferences.contains(SignupSource::key));
}

}  // namespace
