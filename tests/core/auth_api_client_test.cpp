/*
 * Checks the sign-in client in both directions: the exact text of each request, and what its
 * replies turn into. The parameterised suite runs one operation per case against its own fake
 * service and compares the recorded body. The Replies tests queue a reply first and then make the
 * call that receives it, so each reply must be queued just before its call. A reply ends in one of
 * three ways: a decoded value, a refusal returned as a result, or an exception. The last test
 * needs no service and takes AuthApiSession through its stored JSON text and back.
 */
#include "fake_sign_in_service.h"
#include "run_task.h"

#include "core/session/auth_api_client.h"
#include "core/build_stamp.h"
#include "utils/ordered_json.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;
using Behaviour = test::FakeSignInService::Behaviour;

namespace {

// Gives the client object as finished text, because the cases compare whole bodies and key order
// counts. Platform and version are literals, so every case that ends in a client object fails as
// soon as other values are sent.
QByteArray client()
{
    // The revision carries the build's time, so only it is read from the stamp.
    return "{\"platform\":\"linux\",\"appVersion\":\"1.5.0+91\",\"appRev\":\""
        + BuildStamp::appRevision().toUtf8() + "\"}";
}

// One row of the suite. The path serves twice, to queue the reply and to find the recorded call,
// so it must match what the operation really requests.
struct BodyCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores, as GoogleTest demands.
    const char* name;
    QString path;
    // Receives the client as an argument because the rows are built before the test body has
    // created a service or a client.
    std::function<QCoro::Task<void>(AuthApiClient&)> call;
    QByteArray body;
};

// Gives operations with different result types the one signature that BodyCase::call can hold. The
// result is awaited and discarded, while an exception still reaches the caller. Taking the task by
// value keeps it alive in this coroutine's frame until it has finished.
template <typename T>
QCoro::Task<void> dropped(QCoro::Task<T> task)
{
    co_await std::move(task);
}

class RequestBody : public ::testing::TestWithParam<BodyCase> {};

}  // namespace

// Each operation writes its keys in the documented order, leaving out what was not given.
TEST_P(RequestBody, IsWrittenKeyForKey)
{
    test::FakeSignInService fake;
    // One bare refusal serves every operation, whatever its success reply would look like: a
    // refusal comes back as a value, so nothing is thrown, and the request has been recorded by
    // then.
    fake.answerNext(GetParam().path, 200, R"({"ok":false})");
    AuthApiClient api(fake.baseAddress(), 5s);
    test::runTask(GetParam().call(api));
    const auto calls = fake.callsOf(GetParam().path);
    // Must stop the test here on failure, since the next lines index the first call.
    ASSERT_EQ(calls.size(), 1);
    // Compared as text and not as parsed JSON: QJsonObject keeps its keys sorted, so parsing both
    // sides would hide a wrong order.
    EXPECT_EQ(calls[0].body.toStdString(), GetParam().body.toStdString());
    EXPECT_EQ(calls[0].header("Content-Type"), "application/json");
}

// Operations with optional arguments appear once with and once without them, and an absent one
// must leave no key at all: refresh without a site goes from refreshToken straight to client, with
// no null or empty siteId. Two operations post to /auth/otp/verify, and only the sign-in one adds
// remembered and client.
INSTANTIATE_TEST_SUITE_P(
    Operations, RequestBody,
    ::testing::Values(
        BodyCase{"login", "/auth/login", [](AuthApiClient& a) { return dropped(a.login("sam@cafe.nz", "pw1", true)); },
                 R"({"identifier":"sam@cafe.nz","password":"pw1","remembered":true,"client":)" + client() + "}"},
        BodyCase{"refreshWithoutSite", "/auth/refresh", [](AuthApiClient& a) { return dropped(a.refresh("rt1")); },
                 R"({"refreshToken":"rt1","client":)" + client() + "}"},
        BodyCase{"refreshForSite", "/auth/refresh", [](AuthApiClient& a) { return dropped(a.refresh("rt1", "site-9")); },
                 R"({"refreshToken":"rt1","siteId":"site-9","client":)" + client() + "}"},
        BodyCase{"logout", "/auth/logout", [](AuthApiClient& a) { return dropped(a.logout("rt1")); },
                 R"({"refreshToken":"rt1"})"},
        BodyCase{"signupFull", "/auth/signup",
                 [](AuthApiClient& a) {
                     // With everything given, source is nested as an object, and remembered is
                     // written although it is false: false counts as a given value.
                     return dropped(a.signup("sam@cafe.nz", "123", "Harbour", QString("pw"), "Sam", "Carter",
                                             QJsonObject{{"utm", "flyer"}}, false));
                 },
                 R"({"identifier":"sam@cafe.nz","code":"123","siteName":"Harbour","password":"pw","firstName":"Sam","lastName":"Carter","source":{"utm":"flyer"},"remembered":false,"client":)"
                     + client() + "}"},
        BodyCase{"signupEmptyPasswordAndSource", "/auth/signup",
                 [](AuthApiClient& a) {
                     // The password is passed but is a null string, and the source is passed but
                     // has no keys. Both are treated as not given, so siteName is followed
                     // directly by firstName.
                     return dropped(a.signup("sam@cafe.nz", "123", "Harbour", QString(), "Sam", "Carter", QJsonObject{}, true));
                 },
                 R"({"identifier":"sam@cafe.nz","code":"123","siteName":"Harbour","firstName":"Sam","lastName":"Carter","remembered":true,"client":)"
                     + client() + "}"},
        BodyCase{"signinMethod", "/auth/signin-method", [](AuthApiClient& a) { return dropped(a.signinMethod("sam@cafe.nz")); },
                 R"({"identifier":"sam@cafe.nz"})"},
        BodyCase{"otpSend", "/auth/otp/send", [](AuthApiClient& a) { return dropped(a.otpSend("sam@cafe.nz", "reset")); },
                 R"({"identifier":"sam@cafe.nz","purpose":"reset"})"},
        BodyCase{"otpVerify", "/auth/otp/verify",
                 [](AuthApiClient& a) { return dropped(a.otpVerify("sam@cafe.nz", "verify", "42")); },
                 R"({"identifier":"sam@cafe.nz","purpose":"verify","code":"42"})"},
        BodyCase{"verifySigninCode", "/auth/otp/verify",
                 [](AuthApiClient& a) { return dropped(a.verifySigninCode("sam@cafe.nz", "42", true)); },
                 R"({"identifier":"sam@cafe.nz","purpose":"signin","code":"42","remembered":true,"client":)" + client() + "}"},
        BodyCase{"changePassword", "/auth/password",
                 [](AuthApiClient& a) { return dropped(a.changePassword("rt1", QString("old"), "new")); },
                 R"({"refreshToken":"rt1","currentPassword":"old","newPassword":"new"})"},
        BodyCase{"changePasswordWithoutCurrent", "/auth/password",
                 [](AuthApiClient& a) { return dropped(a.changePassword("rt1", std::nullopt, "new")); },
                 R"({"refreshToken":"rt1","newPassword":"new"})"},
        BodyCase{"resetPassword", "/auth/password",
                 [](AuthApiClient& a) { return dropped(a.resetPassword("sam@cafe.nz", "42", "new")); },
                 R"({"identifier":"sam@cafe.nz","code":"42","newPassword":"new"})"},
        BodyCase{"adminSetPassword", "/auth/admin/password",
                 [](AuthApiClient& a) { return dropped(a.adminSetPassword("rt1", "user-2", "new")); },
                 R"({"refreshToken":"rt1","userId":"user-2","newPassword":"new"})"},
        BodyCase{"identity", "/auth/identity", [](AuthApiClient& a) { return dropped(a.identity("rt1", "+6421000")); },
                 R"({"refreshToken":"rt1","action":"set","identifier":"+6421000"})"},
        BodyCase{"signInWithLink", "/auth/link", [](AuthApiClient& a) { return dropped(a.signInWithLink("tok")); },
                 R"({"token":"tok","client":)" + client() + "}"},
        BodyCase{"slug", "/auth/slug", [](AuthApiClient& a) { return dropped(a.slug("rt1", "claim", "site-1", "harbour")); },
                 R"({"refreshToken":"rt1","action":"claim","siteId":"site-1","slug":"harbour"})"},
        BodyCase{"paymentConfigGet", "/auth/payment-config",
                 [](AuthApiClient& a) {
                     // The three arguments left empty are the account, the type and the config.
                     // The account sits between site and register, so its absence must close the
                     // gap and put registerId right after siteId.
                     return dropped(a.paymentConfig("rt1", "get", "site-1", std::nullopt, "reg-1", std::nullopt, std::nullopt));
                 },
                 R"({"refreshToken":"rt1","action":"get","siteId":"site-1","registerId":"reg-1"})"},
        BodyCase{"paymentConfigSet", "/auth/payment-config",
                 [](AuthApiClient& a) {
                     // The full form: accountId returns to its place between siteId and
                     // registerId, and the config is nested as an object.
                     return dropped(a.paymentConfig("rt1", "set", "site-1", QString("acc-1"), "reg-1", QString("windcave"),
                                                    QJsonObject{{"station", "S1"}}));
                 },
                 R"({"refreshToken":"rt1","action":"set","siteId":"site-1","accountId":"acc-1","registerId":"reg-1","apiType":"windcave","config":{"station":"S1"}})"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// A login reply with only the token, session and credentials. Tests add further keys to a parsed
// copy, so what they check comes from those keys. The two expiry dates differ, which makes a
// mix-up of session and credential expiry visible.
const char* kLogin = R"({"ok":true,"refreshToken":"rt2","session":{"sessionId":"s1","expiresAt":"2026-04-01T00:00:00.000Z"},
  "credentials":{"accessKeyId":"AK","secretAccessKey":"SK","sessionToken":"ST","expiresAt":"2026-03-02T10:00:00.000Z"}})";

class Replies : public ::testing::Test {
protected:
    // Must stay declared before the client, whose initialiser asks it for its address; members are
    // initialised in order of declaration.
    test::FakeSignInService fake;
    AuthApiClient api{fake.baseAddress(), 5s};

    void next(const QString& path, int status, const QByteArray& body) { fake.answerNext(path, status, body); }
};

}  // namespace

// A 401 together with the code SESSION_INVALID gives the session-invalid result. Either one alone
// is an ordinary refusal, as the 401 with NOPE and the 200 with SESSION_INVALID show. Otherwise
// the ok field decides, so a 500 with ok true still succeeds.
TEST_F(Replies, StatusMattersOnlyForSessionInvalid)
{
    next("/auth/logout", 401, R"({"ok":false,"code":"SESSION_INVALID"})");
    const auto invalid = test::runTask(api.logout("rt"));
    ASSERT_TRUE(invalid.isSessionInvalid());
    // A reason that was not sent stays absent and does not turn into an empty string.
    EXPECT_FALSE(invalid.sessionInvalid().reason.has_value());

    next("/auth/logout", 401, R"({"ok":false,"code":"SESSION_INVALID","reason":"revoked"})");
    EXPECT_EQ(test::runTask(api.logout("rt")).sessionInvalid().reason, QString("revoked"));

    next("/auth/logout", 401, R"({"ok":false,"code":"NOPE","message":"No"})");
    const auto refused = test::runTask(api.logout("rt"));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.failure().code, "NOPE");
    EXPECT_EQ(refused.failure().message, "No");

    next("/auth/logout", 200, R"({"ok":false,"code":"SESSION_INVALID"})");   // not 401: a plain refusal
    EXPECT_TRUE(test::runTask(api.logout("rt")).isFailure());

    next("/auth/logout", 500, R"({"ok":true})");
    EXPECT_TRUE(test::runTask(api.logout("rt")).isOk());

    // Only a JSON true counts as ok; the string "true" is a refusal. With code and message missing
    // too, the stand-by texts UNKNOWN and Request failed fill in.
    next("/auth/logout", 400, R"({"ok":"true"})");
    const auto bare = test::runTask(api.logout("rt"));
    ASSERT_TRUE(bare.isFailure());
    EXPECT_EQ(bare.failure().code, "UNKNOWN");
    EXPECT_EQ(bare.failure().message, "Request failed");
}

// Separates a service that says no from a reply that cannot be understood. All four replies end in
// the same exception type, whatever their status, so a caller can catch it in one place.
TEST_F(Replies, UnreadableRepliesAreThrownNotRefusals)
{
    next("/auth/logout", 502, "<html><body>Bad gateway</body></html>");
    EXPECT_THROW(test::runTask(api.logout("rt")), AuthApiFormatException);
    // Valid JSON with status 200, yet still rejected, because the top level has to be an object.
    next("/auth/logout", 200, "[1,2]");
    EXPECT_THROW(test::runTask(api.logout("rt")), AuthApiFormatException);
    // A code of the wrong type is not treated like a missing one: without a code the refusal reads
    // UNKNOWN, with the number 7 the reply is thrown out.
    next("/auth/logout", 200, R"({"ok":false,"code":7})");
    EXPECT_THROW(test::runTask(api.logout("rt")), AuthApiFormatException);
    // A login reply whose session has no expiry is a parser error.
    next("/auth/login", 200, R"({"ok":true,"refreshToken":"r","session":{"sessionId":"s"},"credentials":{}})");
    EXPECT_THROW(test::runTask(api.login("a", "b", false)), AuthApiFormatException);
}

TEST_F(Replies, TransportFailuresAndTheDeadlineAreThrown)
{
    fake.setBehaviour(Behaviour::TimeOut);
    // Has its own short deadline, so the test waits 200 ms and not the five seconds of the
    // fixture's client.
    AuthApiClient impatient(fake.baseAddress(), 200ms);
    EXPECT_THROW(test::runTask(impatient.logout("rt")), TimeoutException);

    // Relies on nothing listening on port 1 of this machine. The connection fails well before the
    // five seconds are up, so the error is one of transport and not a timeout.
    AuthApiClient nowhere(QStringLiteral("http://127.0.0.1:1/"), 5s);
    EXPECT_THROW(test::runTask(nowhere.logout("rt")), HttpTransportException);
}

TEST_F(Replies, LoginTypeRepliesDecode)
{
    next("/auth/login", 200, kLogin);
    const auto plain = test::runTask(api.login("a", "b", false));
    ASSERT_TRUE(plain.isOk());
    // Keys the reply lacks do not make it fail: admin reads as false, and user and site scope stay
    // empty.
    EXPECT_FALSE(plain.value().admin);
    EXPECT_FALSE(plain.value().user.has_value());
    EXPECT_FALSE(plain.value().session.remembered);
    EXPECT_EQ(plain.value().session.credentials.expiresAt, QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
    EXPECT_FALSE(plain.value().session.credentials.scopedToSiteId.has_value());

    QJsonObject withMore = QJsonDocument::fromJson(kLogin).object();
    withMore["admin"] = true;
    withMore["user"] = QJsonObject{{"id", "u1"}};
    withMore["settings"] = QJsonObject{{"dataTable", "t"}};
    next("/auth/refresh", 200, QJsonDocument(withMore).toJson());
    const auto operatorLogin = test::runTask(api.refresh("rt"));
    ASSERT_TRUE(operatorLogin.isOk());
    EXPECT_TRUE(operatorLogin.value().admin);
    // The flag must arrive in two places, the login result and the session inside it, since the
    // session is what gets written to the store.
    EXPECT_TRUE(operatorLogin.value().session.admin);
    EXPECT_EQ(operatorLogin.value().user->value("id"), "u1");
    EXPECT_EQ(operatorLogin.value().session.settings->value("dataTable"), "t");

    // "exists" false wins over a session in the same reply.
    QJsonObject notExists = QJsonDocument::fromJson(kLogin).object();
    notExists["exists"] = false;
    next("/auth/otp/verify", 200, QJsonDocument(notExists).toJson());
    const auto code = test::runTask(api.verifySigninCode("a", "1", false));
    EXPECT_FALSE(code.value().exists);
    EXPECT_FALSE(code.value().login.has_value());

    next("/auth/link", 200, kLogin);
    // The reply holds nothing for the second half of the pair, and that is no error. QString
    // treats null and empty as equal, so either passes.
    EXPECT_EQ(test::runTask(api.signInWithLink("t")).value().second, QString());

    QJsonObject signup = QJsonDocument::fromJson(kLogin).object();
    // The sign-up reply is a login reply with two ids beside the session, at the top level.
    signup["accountId"] = "acc";
    signup["siteId"] = "site";
    next("/auth/signup", 200, QJsonDocument(signup).toJson());
    const auto created = test::runTask(api.signup("a", "1", "s", std::nullopt, "f", "l", std::nullopt, true));
    EXPECT_EQ(created.value().accountId, "acc");
    EXPECT_EQ(created.value().siteId, "site");
}

TEST_F(Replies, SmallRepliesDecode)
{
    // The word otp and a missing method both lead to code, so a reply that names no method still
    // gives the user a way in.
    for (const auto& [reply, expected] : std::vector<std::pair<QByteArray, SigninMethod>>{
             {R"({"ok":true,"method":"password"})", SigninMethod::password},
             {R"({"ok":true,"method":"none"})", SigninMethod::none},
             {R"({"ok":true,"method":"otp"})", SigninMethod::code},
             {R"({"ok":true})", SigninMethod::code}}) {
        next("/auth/signin-method", 200, reply);
        EXPECT_EQ(test::runTask(api.signinMethod("a")).value(), expected) << reply.constData();
    }
    next("/auth/identity", 200, R"({"ok":true})");
    EXPECT_FALSE(test::runTask(api.identity("rt", "x")).value().refreshRequired);
    next("/auth/payment-config", 200, R"({"ok":true,"apiType":"windcave","config":{"a":1},"saved":true})");
    const auto config = test::runTask(api.paymentConfig("rt", "get", "s", std::nullopt, "r", std::nullopt, std::nullopt));
    EXPECT_EQ(config.value().apiType, QString("windcave"));
    EXPECT_EQ(config.value().config->value("a"), 1);
    // Here saved is a string where the reply above had a boolean, and the whole reply is rejected
    // instead of the value being read as true or false.
    next("/auth/payment-config", 200, R"({"ok":true,"saved":"yes"})");
    EXPECT_THROW(test::runTask(api.paymentConfig("rt", "set", "s", std::nullopt, "r", std::nullopt, std::nullopt)),
                 AuthApiFormatException);
}

TEST(AuthApiSession, StoredFormReadsBackEqualWithAdminLastAndOlderFormsStillLoad)
{
    AuthApiSession session;
    session.refreshToken = "rt";
    session.sessionId = "s1";
    session.sessionExpiresAt = QDateTime(QDate(2026, 4, 1), QTime(0, 0), Qt::UTC);
    session.remembered = true;
    // The 250 ms are there to prove that fractions of a second survive: the text must end in
    // 10:00:00.250Z, while the full-second session expiry is written with .000Z.
    session.credentials = {"AK", "SK", "ST", QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0, 250), Qt::UTC), std::nullopt};
    const QByteArray text = session.toJson();
    // Absent values are not all written alike: user and settings are left out, while
    // scopedToSiteId stays as an explicit null.
    EXPECT_EQ(text.toStdString(),
              R"({"refreshToken":"rt","sessionId":"s1","sessionExpiresAt":"2026-04-01T00:00:00.000Z","remembered":true,)"
              R"("credentials":{"accessKeyId":"AK","secretAccessKey":"SK","sessionToken":"ST","expiresAt":"2026-03-02T10:00:00.250Z","scopedToSiteId":null},"admin":false})");
    EXPECT_EQ(AuthApiSession::fromJson(QJsonDocument::fromJson(text).object()), session);

    session.user = QJsonObject{{"id", "u1"}};
    session.settings = QJsonObject{{"dataTable", "t"}};
    session.credentials.scopedToSiteId = "site-1";
    session.admin = true;
    const QByteArray full = session.toJson();
    // With the optional parts present, settings moves in before admin, which keeps its place at
    // the end.
    EXPECT_TRUE(full.endsWith(R"("settings":{"dataTable":"t"},"admin":true})"));
    EXPECT_EQ(AuthApiSession::fromJson(QJsonDocument::fromJson(full).object()), session);

    // Imitates a stored text without the flag. It must load, with admin read as false, or a device
    // holding such a text would lose its session.
    QJsonObject older = QJsonDocument::fromJson(full).object();
    older.remove("admin");
    EXPECT_FALSE(AuthApiSession::fromJson(older).admin);
    // Unlike admin, remembered has no default: a text without it is refused.
    older.remove("remembered");
    EXPECT_THROW(AuthApiSession::fromJson(older), AuthApiFormatException);
}
