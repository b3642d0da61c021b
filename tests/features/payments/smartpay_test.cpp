/*
 * Plays card payments through the Smartpay driver against a fake cloud. The driver posts a form to
 * start, then polls the address it was given until there is an outcome or it gives up, reporting
 * along the way. The tests compare the reports, the form and the number of polls. One rule runs
 * through them: unless the outcome is certain, the payment stays pending under the till's own
 * reference.
 */
#include "fake_card_clouds.h"
#include "terminal_fixture.h"

#include "features/payments/services/smartpay_service.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

using Status = test::FakeSmartpay;

class SmartpayTest : public ::testing::Test {
protected:
    SmartpayTest()
    {
        // Of the three addresses the last leads to the fake cloud, which is already built because
        // members come before the constructor body.
        terminal.open({test::terminalAddresses(QStringLiteral("https://127.0.0.1:9/hit"),
                                               QStringLiteral("https://127.0.0.1:9/api/v2"), cloud.baseAddress())});
        driver = std::make_unique<SmartpayService>(*terminal.container,
                                                   PaymentApiConfig::paired("smartpay", std::nullopt, "r1",
                                                                            std::nullopt, "Harbour Cafe"));
    }

    // Plays the stream to its end on the test clock. A stream that does not settle is noted as a
    // failure, but the log is still returned.
    std::shared_ptr<test::ReportLog> paid(double amount, std::optional<double> cash = std::nullopt)
    {
        auto log = test::consume(driver->pay(amount, cash));
        EXPECT_TRUE(test::settle(terminal.clock, log));
        return log;
    }
    // Reads the first start the cloud received, so a test must have sent one before asking.
    QUrlQuery sentForm() const { return QUrlQuery(QString::fromUtf8(cloud.transactions().front().body)); }

    // The driver is declared last and so destroyed first, before the cloud it talks to and the
    // container it was given.
    test::TerminalContainer terminal;
    test::FakeSmartpay cloud;
    std::unique_ptr<SmartpayService> driver;
};

TEST_F(SmartpayTest, ACashAdvanceIsSentInCentsAndPolledToItsOutcome)
{
    // The first poll gives PROCESSING and the second the outcome. "Completed" here and "COMPLETED"
    // in other tests are both understood, so case does not matter.
    cloud.playPolls({{200, Status::status("IN_PROGRESS", {{"Result", "PRESENT CARD"}})},
                     {200, Status::status("Completed", {{"TransactionResult", "OK-ACCEPTED"},
                                                        {"AmountSurcharge", "150"},
                                                        {"Receipt", "SMARTPAY RECEIPT"}})}});
    const auto log = paid(20.00, 20.00);
    EXPECT_EQ(log->states(), (std::vector<QString>{"CONNECTING", "SENT", "PROCESSING", "SUCCESS"}));
    // The till's own reference from the first report, before the start goes, to the last.
    ASSERT_TRUE(log->reports.front().pendingTxnId);
    EXPECT_TRUE(test::reportJson(log->reports.front()).contains("tillReference"));
    for (const PaymentApiResult& report : log->reports)
        EXPECT_EQ(report.pendingTxnId, log->reports.front().pendingTxnId);
    // The cloud's id travels in the JSON, while pendingTxnId keeps the till's reference
    // throughout.
    EXPECT_EQ(test::reportJson(log->reports[1]).value("transactionId").toString(), "sp-txn-1");
    EXPECT_EQ(log->reports[2].message, "PRESENT CARD");
    // The surcharge comes as whole cents, 150 / 100 = 1.5, and "OK-ACCEPTED" loses its "OK-" to
    // become the message.
    EXPECT_EQ(log->last().surchargeAmount, 1.5);
    EXPECT_EQ(log->last().message, "ACCEPTED");
    const QUrlQuery form = sentForm();
    // The whole amount is cash, 20.00 of 20.00, which makes it a cash advance; 5.10 out of 12.00
    // is sent as a purchase plus cash. Both amounts go as cents, 20.00 as 2000.
    EXPECT_EQ(form.queryItemValue("TransactionType"), "Card.CashAdvance");
    EXPECT_EQ(form.queryItemValue("AmountTotal"), "2000");
    EXPECT_EQ(form.queryItemValue("AmountCash"), "2000");
    EXPECT_EQ(form.queryItemValue("POSVendorName"), "Brelvo");
    EXPECT_EQ(form.queryItemValue("POSRegisterID"), "r1");
    EXPECT_EQ(cloud.transactions().front().header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(SmartpayService::pullReceipt(test::reportJson(log->last())), "SMARTPAY RECEIPT");
}

TEST_F(SmartpayTest, AmountsTheTerminalCannotTakeAreRefusedBeforeAnythingIsSent)
{
    // The cash is checked as well as the total: 5.05 is refused although 30.00 would pass, while
    // 5.10 is accepted in the next test.
    EXPECT_EQ(paid(30.00, 5.05)->last().message, "Invalid CASH amount: 5.05");
    EXPECT_EQ(paid(0)->last().message, "Invalid amount: 0");
    for (const auto& log : {paid(30.00, 5.05), paid(-1)}) {
        // A single report means the refusal comes in place of CONNECTING, not after it.
        ASSERT_EQ(log->reports.size(), 1u);
        EXPECT_EQ(log->last().result, "INVALID");
    }
    EXPECT_TRUE(cloud.transactions().isEmpty());
}

TEST_F(SmartpayTest, APlainHttpPollingAddressIsNeverFollowed)
{
    // Same host and port as the fake, so the scheme is the one thing wrong with the address. The
    // start has already gone by then, so the payment may exist, and ERROR must not be read as a
    // decline.
    cloud.setPollingAddress(QStringLiteral("http://127.0.0.1:%1/POS/poll/sp-txn-1").arg(cloud.baseUrl().port()));
    const auto log = paid(12.00, 5.10);
    EXPECT_EQ(log->states(), (std::vector<QString>{"CONNECTING", "SENT", "ERROR"}));
    EXPECT_TRUE(log->last().message.contains("not https"));
    EXPECT_TRUE(log->last().isUnknown());  // the payment stays pending
    EXPECT_EQ(log->last().pendingTxnId, log->reports.front().pendingTxnId);
    EXPECT_EQ(cloud.polls(), 0);
    EXPECT_EQ(sentForm().queryItemValue("TransactionType"), "Card.PurchasePlusCash");
    EXPECT_EQ(sentForm().queryItemValue("AmountCash"), "510");
}

TEST_F(SmartpayTest, AnHttpsPollingAddressOnAnotherHostIsFollowedAndLogged)
{
    cloud.setPollingAddress(QStringLiteral("https://localhost:%1/POS/poll/sp-txn-1").arg(cloud.baseUrl().port()));
    const auto log = paid(12.00);
    EXPECT_EQ(log->last().result, "SUCCESS");
    EXPECT_EQ(cloud.polls(), 1);
    EXPECT_FALSE(terminal.capturedLines().filter("POLLING ANOTHER HOST").isEmpty());
}

TEST_F(SmartpayTest, AStartWithoutAnAnswerNamingThePaymentKeepsItPendingUnderTheTillsReference)
{
    // Either way the cloud gives no id, so there is nothing to poll, yet the terminal may have
    // taken the payment.
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "never answered" : "no transactionId");
        if (silent)
            cloud.silenceStarts();
        else
            cloud.answerStartsWith({{"data", QJsonObject{}}});
        const auto log = paid(8.00);
        const PaymentApiResult& kept = log->last();
        EXPECT_EQ(kept.result, "UNKNOWN");
        EXPECT_TRUE(kept.isUnknown());
        ASSERT_TRUE(kept.pendingTxnId);
        EXPECT_FALSE(kept.pendingTxnId->isEmpty());
        ASSERT_TRUE(kept.apiResponseJson);   // what the panel writes the pending record from
        // The reference is in the JSON too, so a record written from it can still be matched to
        // this payment.
        EXPECT_EQ(test::reportJson(kept).value("tillReference").toString(), *kept.pendingTxnId);
        EXPECT_EQ(cloud.polls(), 0);
        // The second round gets a new driver, so it does not depend on the state the silent start
        // left behind.
        driver = std::make_unique<SmartpayService>(*terminal.container,
                                                   PaymentApiConfig::paired("smartpay", std::nullopt, "r1",
                                                                            std::nullopt, "Harbour Cafe"));
    }
}

TEST_F(SmartpayTest, TwentyPollsWithoutAnOutcomeEndUnknownAndALostPollToo)
{
    // The last entry repeats once the list runs out: one 429, then nineteen times IN_PROGRESS,
    // makes twenty polls. The reports are CONNECTING and SENT, nineteen for progress and the final
    // UNKNOWN, 22 in all.
    cloud.playPolls({{429, {}}, {200, Status::status("IN_PROGRESS", {})}});
    const auto log = paid(8.00);
    EXPECT_EQ(cloud.polls(), 20);
    EXPECT_EQ(log->reports.size(), 2u + 19u + 1u);  // the 429 reports nothing
    EXPECT_EQ(log->last().result, "UNKNOWN");
    EXPECT_EQ(log->last().message, "Delayed, status unknown");
}

TEST_F(SmartpayTest, ADeclineIsNoPayment)
{
    cloud.playPolls({{200, Status::status("COMPLETED", {{"Result", "FAILED"}, {"TransactionResult", "DECLINED"}})}});
    const auto declined = paid(8.00);
    EXPECT_EQ(declined->last().result, "FAILED");
    EXPECT_EQ(declined->last().message, "The payment failed");
    // The counterpart to the unsure endings: a decline is certain, so nothing has to stay pending.
    EXPECT_FALSE(declined->last().isUnknown());
}

// ERROR is not final by itself. Callers have to ask isUnknown, which is true here and false for
// FAILED.
TEST_F(SmartpayTest, AGarbledPollIsAnErrorThatKeepsThePaymentPending)
{
    cloud.playPolls({{-1, {}}});
    const auto log = paid(8.00);
    EXPECT_EQ(log->last().result, "ERROR");
    EXPECT_TRUE(log->last().isUnknown());
}

TEST_F(SmartpayTest, APollThatIsNeverAnsweredLosesTheConnection)
{
    cloud.playPolls({{0, {}}});
    const auto log = paid(8.00);
    EXPECT_EQ(log->last().result, "UNKNOWN");
    // Ends UNKNOWN like twenty polls without an outcome, but with its own message, so staff know
    // to look at the terminal.
    EXPECT_EQ(log->last().message, "Connection lost. Check the terminal for payment status.");
}

// The mapping is static and takes a status answer directly, so these cases need no cloud, clock or
// driver.
TEST(SmartpayStatus, CompletedAnswersMapToTheirOutcomes)
{
    const auto report = [](const QString& state, const QJsonObject& data) {
        return SmartpayService::statusReport(test::FakeSmartpay::status(state, data));
    };
    EXPECT_EQ(report("COMPLETED", {{"Result", "FAILED-INTERFACE"}}).message,
              "No terminal response.\nIs terminal offline?");
    EXPECT_EQ(report("COMPLETED", {{"Result", "FAILED"}}).message, "The payment failed");
    EXPECT_EQ(report("COMPLETED", {{"TransactionResult", "CANCELLED"}}).result, "CANCELLED");
    const PaymentApiResult other = report("COMPLETED", {{"TransactionResult", "OK-REVERSED"}});
    EXPECT_EQ(other.result, "OK-REVERSED");
    EXPECT_EQ(other.message, "REVERSED");
    // The "OK-" in front does not make it a success: delayed is unknown, and the JSON is kept for
    // a later check.
    const PaymentApiResult delayed = report("PENDING", {{"TransactionResult", "OK-DELAYED"}});
    EXPECT_EQ(delayed.result, "UNKNOWN");
    EXPECT_TRUE(delayed.apiResponseJson);
    // A surcharge with a decimal point is not in cents, so none is reported, rather than an amount
    // that could be a hundred times off.
    EXPECT_FALSE(
        report("COMPLETED", {{"TransactionResult", "OK-ACCEPTED"}, {"AmountSurcharge", "1.50"}}).surchargeAmount);
    EXPECT_EQ(report("IN_PROGRESS", {}).message, "Processing payment...");
    // No result is no decline: the payment's outcome is unknown and its record stays.
    for (const QJsonObject& data : {QJsonObject{}, QJsonObject{{"TransactionResult", ""}}}) {
        const PaymentApiResult unsure = report("COMPLETED", data);
        EXPECT_EQ(unsure.result, "UNKNOWN");
        EXPECT_TRUE(unsure.apiResponseJson);
    }
}

TEST_F(SmartpayTest, ACheckTakesAnAddressOrTheStoredJson)
{
    // Callers that catch the terminals' family catch an unreadable reference too.
    EXPECT_THROW(test::runTask(driver->check("not json at all")), PaymentTerminalException);
    // Readable JSON that names no payment is an ERROR result, whereas text that is not JSON
    // throws.
    EXPECT_EQ(test::runTask(driver->check("{}")).result, "ERROR");
    // Kept before the cloud named it: only the terminal can tell, and the record is the till's.
    const PaymentApiResult unnamed = test::runTask(driver->check(R"({"src":"smartpay","tillReference":"t1"})"));
    EXPECT_EQ(unnamed.result, "UNKNOWN");
    EXPECT_EQ(unnamed.pendingTxnId, "t1");
    EXPECT_EQ(cloud.polls(), 0);
    // Comes after the count of zero polls, since checking by address does poll. A 401 there means
    // the payment can no longer be looked up.
    cloud.playPolls({{401, {}}});
    const QString address = cloud.baseAddress() + "/poll/sp-txn-1";
    EXPECT_EQ(test::runTask(driver->check(address)).message, "EXPIRED");
}

}  // namespace
