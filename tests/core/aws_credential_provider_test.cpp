/*
 * Exercises AwsCredentialProvider against a fake service and a clock that moves only when a test
 * advances it. The tests settle when retrieve() answers from memory, when it asks /auth/refresh,
 * and what becomes of the session if the service is down, declares it invalid or answers late. The
 * session in memory, its copy in the store and the session-invalid signal have to agree, so many
 * tests check more than one of them. Those about overlapping calls hold the refresh reply, act
 * while it is pending and then release it. The last test covers how the client and the provider
 * are bound in the container.
 */
#include "console_capture.h"
#include "signed_in_session.h"

#include "base/async/start_detached.h"
#include "core/session/auth_providers.h"
#include "base/di/provider_container.h"
#include "exceptions/provider_not_overridden_exception.h"
#include "exceptions/session_exceptions.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;
using Behaviour = test::FakeSignInService::Behaviour;

namespace {

class CredentialProvider : public ::testing::Test {
protected:
    test::SignedInSession s{300ms};
    // These two are shorthand for parts of s and must be declared after it.
    test::FakeSignInService& service = s.service;
    AwsCredentialProvider& provider = s.provider;

    // Counts every request since the test began, failed ones included, so the expected numbers add
    // up over a test.
    int refreshes() const { return service.callsTo("/auth/refresh"); }
    // Decodes the store's text into a session, so that it can be compared directly with
    // provider.session(). An empty store gives nullopt, which equals a provider that is signed
    // out.
    std::optional<AuthApiSession> stored() const
    {
        if (!s.storage.stored())
            return std::nullopt;
        return AuthApiSession::fromJson(QJsonDocument::fromJson(s.storage.stored()->toUtf8()).object());
    }
};

}  // namespace

TEST_F(CredentialProvider, CredentialsWithinTheMarginAreRenewedOnRetrieve)
{
    service.setCredentialLifetime(900s);   // exactly the margin: no headroom
    const AuthApiSession first = s.signIn();
    // The lifetime applies to credentials issued from here on, so the first ones keep their 900 s.
    // As the clock stands still, the renewed ones have 901 s left on the second retrieve, one more
    // than the margin.
    service.setCredentialLifetime(901s);
    const AwsCredentials renewed = test::runTask(provider.retrieve());
    EXPECT_EQ(refreshes(), 1);
    EXPECT_NE(renewed.accessKeyId, first.credentials.accessKeyId);
    EXPECT_EQ(stored(), provider.session());   // the renewal is what the store holds
    ASSERT_TRUE(provider.lastRefreshTime());

    test::runTask(provider.retrieve());   // 901 s left: answered from memory
    EXPECT_EQ(refreshes(), 1);
}

// On the test's clock the credentials last from 0 to 100 s. At 0 s a renewal is tried and fails,
// and the cached ones are served. At 10 s they are served without asking. At 10 + 91 = 101 s they
// have expired, the service is asked a second time, and the failure now reaches the caller.
TEST_F(CredentialProvider, AnUnreachableServiceServesTheCachedCredentialsUntilTheyExpire)
{
    service.setCredentialLifetime(100s);
    const AuthApiSession held = s.signIn();
    service.setBehaviour(Behaviour::TimeOut, "/auth/refresh");

    // 100 s is inside the renewal margin, so the service is asked first; its silence shows only in
    // the failure time checked below.
    EXPECT_EQ(test::runTask(provider.retrieve()).accessKeyId, held.credentials.accessKeyId);
    ASSERT_TRUE(provider.lastFailedRefreshTime());
    s.clock.advance(10s);
    test::runTask(provider.retrieve());   // within the pause: the service is not asked
    EXPECT_EQ(refreshes(), 1);

    s.clock.advance(91s);   // expired
    EXPECT_THROW(test::runTask(provider.retrieve()), SignInServiceUnreachableException);
    EXPECT_EQ(refreshes(), 2);
    EXPECT_TRUE(provider.session());   // still signed in: the device is offline, not signed out
}

// Ten retrievals and one forced refresh make the eleven completions awaited below, all served by a
// single request.
TEST_F(CredentialProvider, ConcurrentCallersShareOneRenewal)
{
    service.setCredentialLifetime(60s);
    s.signIn();
    service.setCredentialLifetime(3600s);
    // Keeps the first renewal open while the other callers arrive. If it could finish early, a
    // later caller would find fresh credentials and the test would prove nothing about sharing.
    service.holdReplies("/auth/refresh");

    int done = 0;
    std::vector<QString> keys;
    for (int i = 0; i < 10; ++i)
        startDetached([&]() -> QCoro::Task<void> {
            keys.push_back((co_await provider.retrieve()).accessKeyId);
            ++done;
        });
    startDetached([&]() -> QCoro::Task<void> {
        co_await provider.forceRefresh();   // joins the running one
        ++done;
    });
    // The reply can be released only once the request has reached the service.
    ASSERT_TRUE(test::waitUntil([&] { return service.heldReplies() == 1; }));
    service.releaseHeld();
    ASSERT_TRUE(test::waitUntil([&] { return done == 11; }));
    EXPECT_EQ(refreshes(), 1);
    // Putting the ten keys into a set leaves one element only if all callers received the same
    // credentials.
    EXPECT_EQ(std::set<QString>(keys.begin(), keys.end()).size(), 1u);
    EXPECT_EQ(keys.front(), provider.session()->credentials.accessKeyId);
}

TEST_F(CredentialProvider, SessionInvalidAdoptsADifferentStoredSession)
{
    service.setCredentialLifetime(60s);
    s.signIn();
    // Another copy of the app signed in meanwhile and wrote its session to the store.
    service.setCredentialLifetime(3600s);
    // Goes through the client and not the provider, which therefore still holds the first session
    // while the store gets the second. The 3600 s matter: the adopted credentials must be usable
    // as they are, because another refresh would again be answered with session invalid.
    const auto other = test::runTask(s.api.login(s.identifier, s.password, true)).value().session;
    test::runTask(s.storage.write(QString::fromUtf8(other.toJson())));
    service.setBehaviour(Behaviour::SessionInvalid, "/auth/refresh");
    int announced = 0;
    QObject::connect(&provider, &AwsCredentialProvider::onSessionInvalid, [&] { ++announced; });

    EXPECT_EQ(test::runTask(provider.retrieve()).accessKeyId, other.credentials.accessKeyId);
    EXPECT_EQ(provider.session(), other);
    // No signal, because the user is still signed in, only with another session.
    EXPECT_EQ(announced, 0);
}

TEST_F(CredentialProvider, SessionInvalidWithTheSameStoredSessionSignsOutOnce)
{
    service.setCredentialLifetime(60s);
    s.signIn();
    service.setBehaviour(Behaviour::SessionInvalid, "/auth/refresh");
    // Keeps one entry per signal, so its size shows how often the provider announced and its
    // content which reason it passed on.
    std::vector<std::optional<QString>> reasons;
    QObject::connect(&provider, &AwsCredentialProvider::onSessionInvalid,
                     [&](const std::optional<QString>& reason) { reasons.push_back(reason); });

    // The call that learns of the invalid session gets SessionInvalidException. Once memory and
    // store are cleared, a later call fails with InvalidCredentialsException, as for anyone not
    // signed in.
    EXPECT_THROW(test::runTask(provider.retrieve()), SessionInvalidException);
    EXPECT_FALSE(provider.session());
    EXPECT_FALSE(s.storage.stored());
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0], QString("revoked"));
    EXPECT_THROW(test::runTask(provider.retrieve()), InvalidCredentialsException);   // signed out

    test::runTask(provider.refreshIfStale());   // nothing held: nothing to do, no error
}

// A machine whose credential store cannot be reached: the session it cannot forget must not hide
// that the service declared it invalid, or the till would never go back to sign-in.
TEST_F(CredentialProvider, AnInvalidSessionIsAnnouncedWhenTheStoreCannotForgetIt)
{
    // Only remove() fails; the rest is inherited, so the session can still be seeded and written.
    class UnreachableStorage : public MemorySessionStorage {
    public:
        QCoro::Task<void> remove() override
        {
            throw CredentialStoreUnavailableException(QStringLiteral("the keyring is locked"));
            // Never reached, but it makes the function a coroutine. The exception is therefore
            // kept in the task and appears where that is awaited, not at the call itself.
            co_return;
        }
    } storage;
    AwsCredentialProvider held(s.api, storage, s.clock);
    service.setCredentialLifetime(60s);
    const auto login = test::runTask(s.api.login(s.identifier, s.password, true));
    ASSERT_TRUE(login.isOk());
    test::runTask(held.seed(login.value().session));
    service.setBehaviour(Behaviour::SessionInvalid, "/auth/refresh");
    int announced = 0;
    QObject::connect(&held, &AwsCredentialProvider::onSessionInvalid, [&] { ++announced; });

    // The caller must see the invalid session and not the keyring error that occurs while it is
    // being cleared.
    EXPECT_THROW(test::runTask(held.retrieve()), SessionInvalidException);
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(held.session());
}

// The first move to site-1 costs one refresh, which carries the site's id; repeating it costs
// none, because the credentials already have that scope.
TEST_F(CredentialProvider, RescopingAsksOnlyWhenTheSiteDiffers)
{
    s.signIn();
    test::runTask(provider.rescopeToSite("site-1"));
    ASSERT_EQ(refreshes(), 1);
    EXPECT_EQ(service.callsOf("/auth/refresh")[0].json().value("siteId"), "site-1");
    EXPECT_EQ(provider.session()->credentials.scopedToSiteId, QString("site-1"));

    test::runTask(provider.rescopeToSite("site-1"));
    EXPECT_EQ(refreshes(), 1);

    service.setBehaviour(Behaviour::SessionInvalid, "/auth/refresh");
    EXPECT_NO_THROW(test::runTask(provider.rescopeToSite("site-2")));   // swallowed; announced instead
    EXPECT_FALSE(provider.session());
}

TEST_F(CredentialProvider, RestoreDropsUnreadableTextAndAsksForMissingSettingsAtMostEvery15Seconds)
{
    // Valid JSON that lacks every field of a session. Restoring must not throw on it, and must
    // also remove it, or each start would meet it again.
    test::runTask(s.storage.write("{}"));
    test::runTask(provider.restore());
    EXPECT_FALSE(provider.session());
    EXPECT_FALSE(s.storage.stored());

    // The service leaves settings out of its replies, so they stay missing after each renewal and
    // there is always a reason to ask again. Only the 15-second limit holds the requests back.
    service.setSettings(std::nullopt);
    s.signIn();
    const auto saved = *s.storage.stored();
    AwsCredentialProvider restarted(s.api, s.storage, s.clock);
    test::runTask(restarted.restore());
    ASSERT_TRUE(restarted.session());
    // restore() does not wait for the renewal it starts, so the test has to wait for the request.
    ASSERT_TRUE(test::waitUntil([&] { return refreshes() == 1; }));
    // The request's arrival does not mean that the provider has handled the reply. The refresh
    // time shows that it has, and the steps below need a finished renewal.
    ASSERT_TRUE(test::waitUntil([&] { return restarted.lastRefreshTime().has_value(); }));
    restarted.fillMissingSettings();
    s.clock.advance(14s);
    restarted.fillMissingSettings();
    EXPECT_EQ(refreshes(), 1);
    // 14 + 1 = 15 s since the last request: the limit itself is already enough for a new one.
    s.clock.advance(1s);
    restarted.fillMissingSettings();
    EXPECT_TRUE(test::waitUntil([&] { return refreshes() == 2; }));
}

TEST_F(CredentialProvider, ExpiredCredentialErrorsAreRepeatedOnceAfterAForcedRenewal)
{
    s.signIn();
    int calls = 0;
    const int value = test::runTask(provider.callWithCredentialRetry([&]() -> QCoro::Task<int> {
        // Fails once with the expired-token text and then returns 7, so the result proves the
        // repeat and the counter proves there was just one.
        if (++calls == 1)
            throw std::runtime_error("ExpiredTokenException: The security token included in the request is expired");
        co_return 7;
    }));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(refreshes(), 1);

    calls = 0;
    // An error of another kind passes straight through. The refresh count stays at the 1 left over
    // from the first half.
    EXPECT_THROW(test::runTask(provider.callWithCredentialRetry([&]() -> QCoro::Task<void> {
                     ++calls;
                     throw std::runtime_error("AccessDeniedException: not allowed");
                     co_return;
                 })),
                 std::runtime_error);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(refreshes(), 1);
}

TEST_F(CredentialProvider, WithoutAProviderCloudClientsFailAndCallsRunOnce)
{
    EXPECT_THROW(test::runTask(awsClientCredentialsProvider(nullptr)), NoCredentialProviderError);
    int calls = 0;
    // The message is of the expired kind, but without a provider there is nothing to renew with,
    // so the error comes back after a single call.
    EXPECT_THROW(test::runTask(withAwsCredentialRetry(nullptr, [&]() -> QCoro::Task<void> {
                     ++calls;
                     throw std::runtime_error("ExpiredToken");
                     co_return;
                 })),
                 std::runtime_error);
    EXPECT_EQ(calls, 1);

    s.signIn();
    EXPECT_EQ(test::runTask(awsClientCredentialsProvider(&provider)).accessKeyId,
              provider.session()->credentials.accessKeyId);
}

// The renewal's reply arrives after the sign-out. It must bring the session back neither in memory
// nor in the store, and the waiting caller is told that it is signed out instead of receiving
// credentials.
TEST_F(CredentialProvider, SigningOutDuringARenewalLeavesNothingBehind)
{
    service.setCredentialLifetime(60s);
    const AuthApiSession held = s.signIn();
    service.holdReplies("/auth/refresh");
    // Stays empty until the detached call has ended, which is what the wait further down looks
    // for.
    std::optional<QString> outcome;
    startDetached([&]() -> QCoro::Task<void> {
        try {
            co_await provider.retrieve();
            outcome = "credentials";
        } catch (const InvalidCredentialsException&) {
            outcome = "signed out";
        }
    });
    ASSERT_TRUE(test::waitUntil([&] { return service.heldReplies() == 1; }));
    service.setBehaviour(Behaviour::TimeOut, "/auth/logout");   // the service never answers the sign-out
    test::runTask(provider.logout());
    EXPECT_FALSE(provider.session());
    service.releaseHeld();
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome, QString("signed out"));
    EXPECT_FALSE(provider.session());
    EXPECT_FALSE(s.storage.stored());
    // Waited for separately, since the provider's logout may return before the service has seen
    // the request.
    EXPECT_TRUE(test::waitUntil([&] { return service.callsTo("/auth/logout") == 1; }));
    // Compared with the copy taken at sign-in, because the provider no longer has a session to
    // ask.
    EXPECT_EQ(service.callsOf("/auth/logout")[0].json().value("refreshToken"), held.refreshToken);
}

TEST_F(CredentialProvider, ARenewalOfTheOldSessionDoesNotOverwriteASeededOne)
{
    service.setCredentialLifetime(60s);
    s.signIn();
    service.setCredentialLifetime(3600s);
    service.holdReplies("/auth/refresh");
    bool done = false;
    startDetached([&]() -> QCoro::Task<void> {
        co_await provider.refreshIfStale();
        done = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return service.heldReplies() == 1; }));
    // The hold covers only the refresh path, so this login is answered while the old session's
    // renewal is still pending.
    const auto next = test::runTask(s.api.login(s.identifier, s.password, false)).value().session;
    test::runTask(provider.seed(next));
    service.releaseHeld();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    // The late reply belongs to the session that was replaced, so it is discarded, in memory as
    // well as in the store.
    EXPECT_EQ(provider.session(), next);
    EXPECT_EQ(stored(), next);
}

// The flag is taken anew from each renewal, so operator rights are both gained and lost without
// signing in again, and the stored copy follows.
TEST_F(CredentialProvider, TheOperatorFlagFollowsEveryReply)
{
    s.signIn();
    EXPECT_FALSE(provider.session()->admin);
    service.setAdmin(s.identifier, true);
    test::runTask(provider.forceRefresh());
    EXPECT_TRUE(provider.session()->admin);
    EXPECT_TRUE(stored()->admin);
    service.setAdmin(s.identifier, false);
    test::runTask(provider.forceRefresh());
    EXPECT_FALSE(stored()->admin);
}

TEST_F(CredentialProvider, NoSecretReachesTheConsoleOrTheLog)
{
    // Starts before the sign-in, so output from the very first request is covered too.
    test::ConsoleCapture capture;
    service.setCredentialLifetime(60s);
    s.signIn();
    test::runTask(provider.retrieve());                    // a renewal
    service.setBehaviour(Behaviour::Garble, "/auth/refresh");
    // A failed forced refresh does not throw; it is printed and the cached credentials are kept.
    // That printed line is one of those searched for secrets.
    test::runTask(provider.forceRefresh());                 // a failed renewal, printed
    service.setBehaviour(Behaviour::TimeOut, "/auth/refresh");
    test::runTask(provider.forceRefresh());
    test::runTask(provider.logout());
    ASSERT_TRUE(test::waitUntil([&] { return service.callsTo("/auth/logout") == 1; }));
    const QString output = capture.stop();

    // These two lines show that the capture really saw the provider's output. With an empty
    // capture, the search for secrets would pass without meaning anything.
    EXPECT_TRUE(output.contains("AwsCredentialProvider: refreshed, credential expires")) << output.toStdString();
    EXPECT_TRUE(output.contains("AwsCredentialProvider: refresh failed, keeping the cached credential")) << output.toStdString();
    // Guards the loop in the same way: with no recorded secrets it would check nothing.
    ASSERT_GE(service.secrets().size(), 7);
    for (const QString& secret : service.secrets())
        EXPECT_FALSE(output.contains(secret)) << "printed a secret";
}

TEST(AuthProviders, MustBeBoundAtStartUpAndGiveTheBoundInstance)
{
    {
        ProviderContainer unbound;
        try {
            unbound.read(authApiClientProvider);
            // Reached only if the read gives something back instead of throwing.
            FAIL() << "read without an override";
        } catch (const ProviderNotOverriddenException& error) {
            EXPECT_EQ(error.userMessage(), QStringLiteral("AuthApiClient must be initialized in main"));
        }
        EXPECT_THROW(unbound.read(awsCredentialProviderProvider), ProviderNotOverriddenException);
    }
    // Declared before the container and so destroyed after it. The pointers handed over have a
    // deleter that does nothing, so they neither free these objects nor keep them alive.
    test::SignedInSession session;
    // Start-up owns both; the container only lends them out.
    const auto lent = [](auto* object) { return std::shared_ptr<std::remove_pointer_t<decltype(object)>>(object, [](auto*) {}); };
    ProviderContainer container{{authApiClientProvider.overrideWithValue(lent(&session.api)),
                                 awsCredentialProviderProvider.overrideWithValue(lent(&session.provider))}};
    // Compares addresses, because callers must get the very object that was bound and not an equal
    // one.
    EXPECT_EQ(&container.read(authApiClientProvider), &session.api);
    EXPECT_EQ(&container.read(awsCredentialProviderProvider), &session.provider);
}
