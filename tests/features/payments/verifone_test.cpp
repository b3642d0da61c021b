/*
 * Runs VerifoneService against a fake terminal cloud and a fake partner API on a fake clock. A
 * payment goes to the cloud and its reports are drained into a log, whose states, texts, reference
 * and kept JSON are compared. Checks and self tests go to the partner API instead, so those tests
 * sign in first. Answers are queued on a fake before the call that uses them up. How one HTTP
 * answer becomes one report is covered by a table and by direct calls to handlePayResponse.
 */
#include "fake_card_clouds.h"
#include "fake_lambda_service.h"
#include "signed_in_session.h"
#include "terminal_fixture.h"

#include "core/session/auth_providers.h"
#include "features/payments/services/verifone_service.h"

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// A till whose payments go to the Verifone fake.
class VerifoneTest : public ::testing::Test {
protected:
    void SetUp() override { open({}); }

    // The container is opened before the driver is made, since the driver is built on it. A
    // subclass with overrides of its own calls this from its SetUp instead of the base SetUp, so
    // the container is opened once.
    void open(std::vector<Override> more)
    {
        // Of the three addresses only the Verifone one leads to a fake; the others are fillers on
        // the local machine.
        more.push_back(test::terminalAddresses(QStringLiteral("https://127.0.0.1:9/hit"), cloud.baseAddress()));
        terminal.open(std::move(more));
        driver = std::make_unique<VerifoneService>(*terminal.container,
                                                   PaymentApiConfig::paired("verifone", "SN-88", "r1",
                                                                            QStringLiteral("M1"), "Harbour Cafe"));
    }

    // Pays and drains the reports to the end, so last() is the final outcome. If the stream does
    // not end within settle's steps, the expectation fails but the log is still returned, perhaps
    // unfinished.
    std::shared_ptr<test::ReportLog> paid(double amount, std::optional<double> cash = std::nullopt)
    {
        auto log = test::consume(driver->pay(amount, cash));
        EXPECT_TRUE(test::settle(terminal.clock, log));
        return log;
    }
    PaymentApiResult checked(const QString& reference) { return test::settledTask(terminal.clock, driver->check(reference)); }

    // The order matters: terminal is built on session's clock, and driver, declared last, is
    // destroyed before the container it was built on.
    test::SignedInSession session;
    test::FakeVerifone cloud;
    test::TerminalContainer terminal{&session.clock};
    std::unique_ptr<VerifoneService> driver;
};

// Signed in, with status checks going to the partner API fake, which checks every signature
// with botocore.
class VerifonePartnerTest : public VerifoneTest {
protected:
    // The steps build on one another: the settings name the fake's address before signing in, the
    // credentials that the session then yields are given to the fake, and the container opens last
    // with the session's credential provider in place.
    void SetUp() override
    {
        lambda.serve(QStringLiteral("/verifone/txnstatus"));
        lambda.serve(QStringLiteral("/verifone/checkpair"));
        QJsonObject settings = test::FakeSignInService::fullSettings();
        settings.insert(QStringLiteral("partnerApiUrl"), lambda.baseUrl().toString());
        session.service.setSettings(settings);
        session.signIn();
        lambda.acceptCredentials(test::runTask(session.provider.retrieve()));
        open({awsCredentialProviderProvider.overrideWithValue(test::borrowed(&session.provider))});
    }
    // Signature problems gather while a test runs and are reported here, so a badly signed request
    // fails its test even when the answer was as expected.
    void TearDown() override
    {
        EXPECT_TRUE(lambda.signatureProblems().isEmpty()) << lambda.signatureProblems().join('\n').toStdString();
    }

    test::FakeLambdaService lambda;
};

TEST_F(VerifoneTest, APurchaseIsOneRequestAnsweredWhenTheTerminalIsDone)
{
    cloud.answerNext(200, {{"result", "SUCCESS"},
                           {"final_message", "APPROVED"},
                           {"surcharge_amount", "1.50"},
                           {"receipt", "VERIFONE RECEIPT"}});
    // A cash-out of 0.0 goes out as null, not 0, and 25.00 is written as 25 in the body below.
    const auto log = paid(25.00, 0.0);
    ASSERT_EQ(log->states(), (std::vector<QString>{"PROCESSING", "SUCCESS"}));
    // The driver makes the reference itself, so it is read from the first report and then expected
    // in both the request and the final report.
    const QString reference = *log->reports.front().pendingTxnId;
    EXPECT_EQ(test::reportJson(log->reports.front()).value("txn_type"), "PURCHASE");
    const auto requests = cloud.requestsTo("/api/v2/purchase/brelvo");
    ASSERT_EQ(requests.size(), 1);
    // Compared as bytes, so the order of the fields and the explicit nulls count too.
    EXPECT_EQ(requests.front().body, QStringLiteral(R"({"reference_id":"%1","merchant_id":"M1","register_id":"r1",)"
                                                    R"("total_amount":25,"cash_amount":null,"mm_account_index":null,)"
                                                    R"("pos_prints_receipt":true})")
                                         .arg(reference)
                                         .toUtf8());
    EXPECT_EQ(requests.front().header("Content-Type"), "application/json");
    const PaymentApiResult& success = log->last();
    EXPECT_EQ(success.message, "APPROVED");
    EXPECT_EQ(success.surchargeAmount, 1.5);
    EXPECT_EQ(success.pendingTxnId, reference);
    EXPECT_TRUE(success.apiResponseJson->startsWith(R"({"src":"verifone",)"));
    EXPECT_EQ(test::reportJson(success).value("receipt"), "VERIFONE RECEIPT");
}

// One HTTP answer and the final report it must give. `keepsJson` says whether that report carries
// any JSON for a later check.
struct VerifoneAnswer {
    const char* name;
    int status;
    QByteArray body;
    const char* result;
    const char* message;
    bool keepsJson;
};

class VerifoneAnswers : public VerifoneTest, public ::testing::WithParamInterface<VerifoneAnswer> {};

TEST_P(VerifoneAnswers, MapToTheirReports)
{
    const VerifoneAnswer& c = GetParam();
    // Sent raw, so a row can hold a body that is not JSON.
    cloud.answerNextRaw(c.status, c.body);
    const auto log = paid(10.00);
    // The first report is the driver's own PROCESSING, the second the mapped answer. An answer of
    // PENDING ends the stream as well, so in the first row both reports are PROCESSING.
    ASSERT_EQ(log->reports.size(), 2u);
    EXPECT_EQ(log->last().result, c.result);
    EXPECT_EQ(log->last().message, c.message);
    EXPECT_EQ(log->last().apiResponseJson.has_value(), c.keepsJson);
}

// A PENDING answer is judged by its text: "SYSTEM ERROR" gives PROCESSING without JSON, while
// "Insert card" stays PENDING and keeps it. The names become part of the test names, so they must
// be unique and hold just letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, VerifoneAnswers,
    ::testing::Values(
        VerifoneAnswer{"systemErrorIsStillRunning", 200, R"({"result":"PENDING","final_message":"SYSTEM ERROR"})",
                       "PROCESSING", "Still processing...", false},
        VerifoneAnswer{"pending", 200, R"({"result":"PENDING","final_message":"Insert card"})", "PENDING",
                       "Insert card", true},
        // No outcome in the answer: undecided, with the answer kept.
        VerifoneAnswer{"unknown", 200, R"({"result":"UNKNOWN","final_message":"?"})", "UNKNOWN",
                       "No result found, check on terminal", true},
        VerifoneAnswer{"noConnection", 200, R"({"result":"NOCONNECTION"})", "NOCONNECTION",
                       "No terminal response.\nIs terminal offline?", false},
        VerifoneAnswer{"declined", 200, R"({"result":"DECLINED","final_message":"DECLINED"})", "DECLINED", "DECLINED",
                       true},
        VerifoneAnswer{"serverError", 500, R"({"final_message":"Cloud down"})", "ERROR", "Cloud down", false},
        VerifoneAnswer{"garbage", 200, "<html>Bad Gateway</html>", "ERROR", "Failed to parse response", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VerifoneTest, UnknownIsUndecidedAndANotFoundPaymentHasNoReference)
{
    cloud.answerNext(200, {{"result", "UNKNOWN"}});
    EXPECT_TRUE(paid(10.00)->last().isUnknown());
    // A 404 to a payment leaves nothing to ask about later, so the report drops the reference; a
    // check's NOTFOUND keeps it.
    cloud.answerNextRaw(404, "{}");
    const auto notFound = paid(10.00);
    EXPECT_EQ(notFound->last().result, "NOTFOUND");
    EXPECT_FALSE(notFound->last().pendingTxnId);
    // Refused for its amount, with no answer queued on the fake.
    EXPECT_EQ(paid(0)->last().result, "INVALID");
}

TEST(VerifoneFinalAnswer, WithoutAReferenceSettlesTheStoredOne)
{
    const PaymentApiResult settled = VerifoneService::handlePayResponse(
        200, R"({"result":"SUCCESS","final_message":"APPROVED"})", QStringLiteral("ref-stored"));
    EXPECT_TRUE(settled.isSuccess());
    EXPECT_EQ(settled.pendingTxnId, "ref-stored");
    EXPECT_EQ(VerifoneService::handlePayResponse(200, R"({"result":"SUCCESS","reference_id":"ref-own"})",
                                                 QStringLiteral("ref-stored"))
                  .pendingTxnId,
              "ref-own");
}

TEST_F(VerifoneTest, ARequestUnansweredFor40SecondsTimesOut)
{
    cloud.stayNextSilent();
    const qint64 start = terminal.clock.nowMicros();
    const auto log = paid(18.40);
    EXPECT_EQ(log->states(), (std::vector<QString>{"PROCESSING", "TIMEOUT"}));
    EXPECT_EQ(log->last().message, "Timed out. Check for pending payment");
    EXPECT_EQ(log->last().pendingTxnId, log->reports.front().pendingTxnId);
    // The clock jumps straight to the due timer, so the elapsed time is exact: 40 s is 40,000,000
    // microseconds.
    EXPECT_EQ(terminal.clock.nowMicros() - start, 40'000'000);
}

TEST_F(VerifonePartnerTest, ACheckAsksThePartnerApiWithASignedRequest)
{
    lambda.answerNext(200, R"({"result":"SUCCESS","reference_id":"ref-7","final_message":"APPROVED"})");
    // A check takes a payment's JSON or, as further down, a bare reference. Here "reference_id" is
    // read from the JSON and sent on as "referenceId".
    const PaymentApiResult result = checked(R"({"src":"verifone","reference_id":"ref-7"})");
    EXPECT_EQ(result.result, "SUCCESS");
    EXPECT_EQ(result.pendingTxnId, "ref-7");
    const auto asked = lambda.requestsTo("/verifone/txnstatus");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front().body, R"({"referenceId":"ref-7"})");

    lambda.answerNext(404, "{}");
    const PaymentApiResult missing = checked("ref-8");
    EXPECT_EQ(missing.result, "NOTFOUND");
    EXPECT_EQ(missing.pendingTxnId, "ref-8");  // a check's answer carries the reference asked about
}

TEST_F(VerifonePartnerTest, ASelfTestAsksWhetherThisRegisterIsPaired)
{
    lambda.answerNext(200, R"({"register_id":"r1"})");
    // The answer's register is compared with the configured "r1": "r1" passes and "r2" does not,
    // though both answers have status 200.
    const TerminalSelfTest paired = test::runTask(driver->selfTest());
    EXPECT_TRUE(paired.ok);
    EXPECT_EQ(paired.message, "Verifone says this terminal is paired with this register.");
    lambda.answerNext(200, R"({"register_id":"r2"})");
    EXPECT_FALSE(test::runTask(driver->selfTest()).ok);
    EXPECT_EQ(lambda.requestsTo("/verifone/checkpair").front().body, R"({"connectionId":"r1"})");
}

}  // namespace
