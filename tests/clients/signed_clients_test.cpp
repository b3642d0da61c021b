/*
 * Drives the reporting client and the partner API client over real local connections to a fake
 * service that checks their signatures. Each table entry is a name and a function, which the one
 * parameterised test calls with a fresh fixture. SetUp signs in and points both addresses at the
 * relay; a case then scripts the fake's next answer, cuts the relay or signs in again, and
 * TearDown fails it if a signature was refused unexpectedly. Timeouts and retry waits run on the
 * session's clock, moved by hand, so a case must see the request or timer in place before it
 * advances the time.
 */
#include "fake_lambda_service.h"
#include "signed_in_session.h"
#include "tcp_relay.h"

#include "core/session/app_config.h"
#include "core/clients/dsql_http_client.h"
#include "core/clients/partner_api_client.h"

#include <functional>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// Declared early because ClientCase takes a SignedClients& while SignedClients derives from a
// template over ClientCase.
class SignedClients;

struct ClientCase {
    const char* name;
    std::function<void(SignedClients&)> run;
};

// The reporting service and the partner API behind one relay, so a test can take the network
// away; the session's credentials are the ones the fake checks signatures against.
class SignedClients : public ::testing::TestWithParam<ClientCase> {
public:
    void SetUp() override
    {
        // The path with two slashes is an address of its own; ABaseEndingInTwoSlashesKeepsOne
        // posts to it.
        for (const char* path : {"/query", "/api/stt", "/api//stt", "/verifone/pair"})
            fake.serve(QString::fromLatin1(path));
        signInWith({{"dsqlProxyUrl", base() + "/query"}, {"partnerApiUrl", base()}});
    }
    void TearDown() override
    {
        // Every case checks signing this way, whatever else it is about, unless it sets the flag.
        if (!expectBadSignatures) {
            EXPECT_TRUE(fake.signatureProblems().isEmpty()) << fake.signatureProblems().join('\n').toStdString();
        }
    }

    // The relay's address, not the fake's own: requests sent straight to the fake would not notice
    // relay.cut().
    QString base() const { return relay.urlFor(fake.baseUrl()).toString(); }

    // Starts from the full settings and lets extra replace single keys, so {"dsqlProxyUrl", ""}
    // empties just that address. With withSettings false the service has no settings to give and
    // extra has no effect. SetUp has already signed in once, so a case that calls this signs in a
    // second time.
    void signInWith(const QJsonObject& extra, bool withSettings = true)
    {
        QJsonObject settings = test::FakeSignInService::fullSettings();
        for (auto it = extra.begin(); it != extra.end(); ++it)
            settings.insert(it.key(), it.value());
        s.service.setSettings(withSettings ? std::optional(settings) : std::nullopt);
        s.signIn();
        // Comes after signIn, because the fake has to check against the credentials this session
        // signs with.
        fake.acceptCredentials(test::runTask(s.provider.retrieve()));
    }

    // Opens the client before handing it over, since a query on an unopened one throws
    // std::logic_error.
    DsqlHttpClient openDsql()
    {
        DsqlHttpClient client(s.provider, s.clock);
        client.open();
        return client;
    }
    QCoro::Task<DsqlResult> query(DsqlHttpClient& client)
    {
        return client.reportingQuery(sql, {QStringLiteral("site-1")});
    }
    // True once the clock's next timer is due in exactly this long. A retry timer is set only
    // after the failed connection has been reported, which takes real time; advancing the clock
    // earlier would leave the new timer still waiting its full length.
    bool waitForTimerIn(Clock::Duration due)
    {
        return test::waitUntil([&] { return s.clock.nextDueIn() == due; });
    }

    test::SignedInSession s;
    test::FakeLambdaService fake;
    // Declared after fake because its initialiser asks fake for the port.
    test::TcpRelay relay{QStringLiteral("127.0.0.1"), static_cast<quint16>(fake.baseUrl().port())};
    // Set by a case that has the fake check against other credentials on purpose.
    bool expectBadSignatures = false;
    // Carries a doubled quote, so any requoting on the way to the service would show in the body.
    const QString sql = QStringLiteral("SELECT site_id, sum(total) AS total FROM v_sale_item WHERE note = 'it''s' "
                                       "GROUP BY site_id");
};

// Runs the function and returns a copy of the E it throws, so a case can look at the details
// afterwards. An exception of another type passes through and fails the test by itself.
template <typename E>
E thrown(const std::function<void()>& run)
{
    try {
        run();
    } catch (const E& error) {
        return error;
    }
    ADD_FAILURE() << "nothing of the expected kind was thrown";
    // There is no E to return here, so the case has to end by throwing.
    throw std::runtime_error("expected an exception");
}

TEST_P(SignedClients, AgainstTheFakes)
{
    // An ASSERT that fails inside a case leaves only that function, which is enough because
    // nothing follows the call.
    GetParam().run(*this);
}

const ClientCase clientCases[] = {
    {"RowsComeBackAndTheSqlGoesUnchanged",
     [](SignedClients& c) {
         c.fake.setRows(QJsonArray{QJsonObject{{"site_id", "site-1"}, {"total", 12.5}}});
         DsqlHttpClient client = c.openDsql();
         const DsqlResult result = test::runTask(c.query(client));
         ASSERT_EQ(result.rows.size(), 1);
         EXPECT_EQ(result[0].value("total").toDouble(), 12.5);
         ASSERT_EQ(c.fake.requests().size(), 1);
         // Compares the whole body, which pins the order of the two keys as well as the SQL.
         EXPECT_EQ(c.fake.requests()[0].body,
                   "{\"sql\":\"SELECT site_id, sum(total) AS total FROM v_sale_item WHERE note = 'it''s' "
                   "GROUP BY site_id\",\"authorizedSites\":[\"site-1\"]}");
         EXPECT_EQ(c.fake.requests()[0].header("content-type"), "application/json");
     }},
    {"ColumnsKeepTheServicesOrder",
     [](SignedClients& c) {
         // Written as raw JSON because QJsonObject sorts its keys and would lose the order under
         // test. The first row gives total, site_id and a; the second has only a, which is already
         // there, so three columns remain.
         c.fake.answerNext(200, R"({"ok":true,"rows":[{"total":12.5,"site_id":"site-1","a":1},{"a":2}]})");
         DsqlHttpClient client = c.openDsql();
         EXPECT_EQ(test::runTask(c.query(client)).columns, (QStringList{"total", "site_id", "a"}));
     }},
    {"OkWithoutRowsIsAnEmptyResult",
     [](SignedClients& c) {
         c.fake.answerNext(200, R"({"ok":true})");
         DsqlHttpClient client = c.openDsql();
         EXPECT_TRUE(test::runTask(c.query(client)).isEmpty());
     }},
    {"OkFalseIsAQueryErrorWithCodeAndSql",
     [](SignedClients& c) {
         // The status is 200, so the ok field alone makes this an error.
         c.fake.answerNext(200, R"({"ok":false,"error":"syntax","code":"42601"})");
         DsqlHttpClient client = c.openDsql();
         const auto error = thrown<DsqlQueryException>([&] { test::runTask(c.query(client)); });
         EXPECT_EQ(error.message(), "Reporting query failed: syntax");
         EXPECT_EQ(error.code(), QString("42601"));
         EXPECT_EQ(error.sql(), c.sql);
         EXPECT_EQ(QString::fromUtf8(error.what()),
                   "DsqlQueryException: Reporting query failed: syntax (code: 42601)\n  SQL: " + c.sql);
     }},
    {"Html502KeepsTheStatusAndThePage",
     [](SignedClients& c) {
         // The body isn't JSON, so the status and the page's text stand in for the service's
         // message, and there is no code to report.
         c.fake.answerNext(502, "<html><body>Bad Gateway</body></html>", "text/html");
         DsqlHttpClient client = c.openDsql();
         const auto error = thrown<DsqlQueryException>([&] { test::runTask(c.query(client)); });
         EXPECT_EQ(error.message(), "Reporting query failed: 502 <html><body>Bad Gateway</body></html>");
         EXPECT_FALSE(error.code().has_value());
     }},
    {"TwoTransportFailuresWaitOneSecondThenRows",
     [](SignedClients& c) {
         c.fake.setRows(QJsonArray{QJsonObject{{"n", 1}}});
         DsqlHttpClient client = c.openDsql();
         // Cut before the query starts, so the first attempt already fails.
         c.relay.cut();
         const qint64 start = c.s.clock.nowMicros();
         auto task = c.query(client);
         // The first failure leads to a wait of 250 ms and the second to one of 750 ms, so the
         // third attempt starts 1,000 ms after the first.
         ASSERT_TRUE(c.waitForTimerIn(250ms));
         c.s.clock.advance(250ms);
         ASSERT_TRUE(c.waitForTimerIn(750ms));
         // Restored before the clock moves, because advancing by 750 ms sets off the last attempt.
         c.relay.restore();
         c.s.clock.advance(750ms);
         EXPECT_EQ(test::runTask(std::move(task)).rows.size(), 1);
         EXPECT_EQ(c.s.clock.nowMicros() - start, 1'000'000);
         // Two attempts ended at the cut relay, so the fake saw only the third.
         EXPECT_EQ(c.fake.requests().size(), 1);
     }},
    {"AThirdTransportFailureReachesTheCaller",
     [](SignedClients& c) {
         DsqlHttpClient client = c.openDsql();
         c.relay.cut();
         auto task = c.query(client);
         ASSERT_TRUE(c.waitForTimerIn(250ms));
         c.s.clock.advance(250ms);
         ASSERT_TRUE(c.waitForTimerIn(750ms));
         c.s.clock.advance(750ms);
         // The third failure is thrown with no further wait; another retry would leave this task
         // hanging on a clock that nobody advances.
         EXPECT_THROW(test::runTask(std::move(task)), HttpTransportException);
     }},
    {"AStallTimesOutAfter35SecondsWithoutRetry",
     [](SignedClients& c) {
         c.fake.stallNext();
         DsqlHttpClient client = c.openDsql();
         auto task = c.query(client);
         // The request has to be with the fake first, so that the timeout is running when the
         // clock moves.
         ASSERT_TRUE(test::waitUntil([&] { return c.fake.requests().size() == 1; }));
         EXPECT_EQ(c.s.clock.nextDueIn(), Clock::Duration(35s));
         // Stops 1 ms short, at 34.999 s, to show that the timer is still pending, then takes the
         // last step.
         c.s.clock.advance(35s - 1ms);
         EXPECT_EQ(c.s.clock.nextDueIn(), Clock::Duration(1ms));
         c.s.clock.advance(1ms);
         EXPECT_THROW(test::runTask(std::move(task)), TimeoutException);
         // No timer is left, so no retry is planned: a timeout is not repeated as a transport
         // failure is.
         EXPECT_FALSE(c.s.clock.nextDueIn().has_value());
         EXPECT_EQ(c.fake.requests().size(), 1);
     }},
    {"AnEmptyReportingAddressFailsBeforeAnyTraffic",
     [](SignedClients& c) {
         // The key is present but empty, which gives DsqlConfigException; when no settings have
         // arrived at all, the next case gets AppConfigMissingException.
         c.signInWith({{"dsqlProxyUrl", ""}});
         DsqlHttpClient client = c.openDsql();
         const auto error = thrown<DsqlConfigException>([&] { test::runTask(c.query(client)); });
         EXPECT_EQ(QString::fromUtf8(error.what()),
                   "DsqlConfigException: Reports are not set up on this stage: the sign-in service sent no reporting "
                   "address (the DsqlProxyUrl stack output).");
         EXPECT_TRUE(c.fake.requests().isEmpty());
     }},
    {"SettingsNotYetArrivedIsTheMissingSetting",
     [](SignedClients& c) {
         c.signInWith({}, false);
         DsqlHttpClient client = c.openDsql();
         const auto error = thrown<AppConfigMissingException>([&] { test::runTask(c.query(client)); });
         EXPECT_EQ(error.key(), "dsqlProxyUrl");
         EXPECT_TRUE(c.fake.requests().isEmpty());
         // The missing setting sends the provider for the session's settings; left running, that
         // renewal would outlive the sign-in client it waits on.
         EXPECT_TRUE(test::waitUntil([&] { return c.s.provider.lastRefreshTime().has_value(); }));
     }},
    {"AClosedClientRefusesToQuery",
     [](SignedClients& c) {
         // Built by hand rather than with openDsql, so that open() is never called.
         DsqlHttpClient client(c.s.provider, c.s.clock);
         EXPECT_THROW(test::runTask(c.query(client)), std::logic_error);
     }},
    {"AWrongSignatureIsRefusedByTheChecker",
     [](SignedClients& c) {
         AwsCredentials other = test::runTask(c.s.provider.retrieve());
         // Only the fake gets the altered secret. The client still signs with the session's own,
         // so the two signatures differ.
         other.secretAccessKey += "x";
         c.fake.acceptCredentials(other);
         // Set before the query, so TearDown knows about it even if a later ASSERT leaves the case
         // early.
         c.expectBadSignatures = true;
         DsqlHttpClient client = c.openDsql();
         EXPECT_THROW(test::runTask(c.query(client)), DsqlQueryException);
         ASSERT_EQ(c.fake.signatureProblems().size(), 1);
         EXPECT_TRUE(c.fake.signatureProblems()[0].startsWith("signature differs"));
     }},
    {"SttDropsOneTrailingSlashAndTheCallsQueryReplacesTheBases",
     [](SignedClients& c) {
         // The base ends in /api/?stage=old. Its slash is dropped before /stt is added, and the
         // call's query takes the place of stage=old, giving /api/stt?language=en-NZ.
         PartnerApiClient client(c.s.provider, [&c] { return c.base() + "/api/?stage=old"; }, c.s.clock);
         const HttpResponse answer = test::runTask(client.post("/stt", QByteArray("RIFF\x01\x02", 6), 20s,
                                                               "audio/wav", QUrlQuery{{"language", "en-NZ"}}));
         EXPECT_EQ(answer.status, 200);
         const auto calls = c.fake.requestsTo("/api/stt");
         ASSERT_EQ(calls.size(), 1);
         EXPECT_EQ(calls[0].query.toString(), "language=en-NZ");
         EXPECT_EQ(calls[0].header("content-type"), "audio/wav");
         EXPECT_EQ(calls[0].body, QByteArray("RIFF\x01\x02", 6));
     }},
    {"ABaseEndingInTwoSlashesKeepsOne",
     [](SignedClients& c) {
         // One slash is removed, not all: /api// becomes /api/, and adding /stt gives /api//stt.
         EXPECT_EQ(PartnerApiClient::address("https://p.example/api//", "/stt", std::nullopt).toString(),
                   "https://p.example/api//stt");
         // With no query passed, the base keeps its own x=1.
         EXPECT_EQ(PartnerApiClient::address("https://p.example/ai?x=1", "", std::nullopt).toString(),
                   "https://p.example/ai?x=1");
         PartnerApiClient client(c.s.provider, [&c] { return c.base() + "/api//"; }, c.s.clock);
         test::runTask(client.post("/stt", "audio", 20s, "audio/wav"));
         EXPECT_EQ(c.fake.requestsTo("/api//stt").size(), 1);
     }},
    {"TheSettingGivesThePartnerBaseAndA403IsAnAnswer",
     [](SignedClients& c) {
         c.fake.answerNext(403, R"({"error":"not paired"})");
         // The empty function means no override, so the address comes from the partnerApiUrl
         // setting.
         PartnerApiClient client(c.s.provider, {}, c.s.clock);
         const HttpResponse answer = test::runTask(client.post("/verifone/pair", R"({"code":"1234"})", 20s));
         // A refusal status is returned for the caller to read; the reporting client throws on its
         // 502.
         EXPECT_EQ(answer.status, 403);
         EXPECT_EQ(answer.body, R"({"error":"not paired"})");
     }},
    {"AnEmptyOverrideIsUnconfiguredBeforeAnyTraffic",
     [](SignedClients& c) {
         // An override that returns an empty address does not fall back to the setting, which
         // SetUp did fill in.
         PartnerApiClient client(c.s.provider, [] { return QString(); }, c.s.clock);
         try {
             test::runTask(client.post("", R"({"op":"usage","siteId":"site-1"})", 20s));
             ADD_FAILURE() << "an empty base address was used";
         } catch (const PartnerApiUnconfigured& error) {
             EXPECT_STREQ(error.what(), "the partner API is not set up on this stage");
         }
         EXPECT_TRUE(c.fake.requests().isEmpty());
     }},
    {"TheCallersDeadlineEndsAStalledPartnerCall",
     [](SignedClients& c) {
         c.fake.stallNext();
         PartnerApiClient client(c.s.provider, {}, c.s.clock);
         // The 20 s come from the caller, where the reporting query was held to 35 s without being
         // given a limit.
         auto task = client.post("/verifone/pair", "{}", 20s);
         ASSERT_TRUE(test::waitUntil([&] { return c.fake.requests().size() == 1; }));
         c.s.clock.advance(20s);
         EXPECT_THROW(test::runTask(std::move(task)), TimeoutException);
     }},
};

// The case's name becomes part of the test's name, so it must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SignedClients, ::testing::ValuesIn(clientCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brelvo
