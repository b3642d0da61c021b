/*
 * Plays the practice terminal's scripted payments on a fake clock, with no network fake and no
 * container, and checks the states, the texts and the exact time a script takes. Reports are
 * drained into a log while settle jumps the clock from timer to timer. The JSON of an undecided
 * payment is then handed to a check, which waits on the same clock and settles it. The closing
 * test needs neither clock nor terminal: it covers which result strings count as success or as
 * undecided.
 */
#include "terminal_fixture.h"

#include "features/payments/services/virtual_terminal_service.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// The scenario's name goes in unchanged, so a row can try odd spacing and capitals.
PaymentApiConfig practice(const QString& scenario)
{
    return PaymentApiConfig::flexible(QStringLiteral("virtual-terminal"), QJsonObject{{"scenario", scenario}});
}

// `lastsMs` is fake time, from the call to pay until the stream has ended.
struct PracticeCase {
    const char* name;
    const char* scenario;
    double amount;
    std::vector<QString> states;
    const char* finalMessage;
    qint64 lastsMs;
};

class PracticeRun : public ::testing::TestWithParam<PracticeCase> {};

TEST_P(PracticeRun, PlaysItsScriptOnTheClock)
{
    const PracticeCase& c = GetParam();
    test::FakeClock clock;
    VirtualTerminalService terminal(practice(c.scenario), clock);
    const qint64 start = clock.nowMicros();
    auto log = test::consume(terminal.pay(c.amount, std::nullopt));
    ASSERT_TRUE(test::settle(clock, log));
    EXPECT_EQ(log->states(), c.states);
    EXPECT_EQ(log->last().message, c.finalMessage);
    // The clock moves only to the next due timer, so this is exactly the sum of the script's
    // delays, however slow the machine.
    EXPECT_EQ((clock.nowMicros() - start) / 1000, c.lastsMs);
    // Every report carries the one reference.
    for (const PaymentApiResult& report : log->reports)
        EXPECT_EQ(report.pendingTxnId, log->reports.front().pendingTxnId);
    EXPECT_EQ(log->reports.front().pendingTxnId->size(), 24);
    EXPECT_EQ(log->reports.front().message, "Connecting to virtual terminal...");
    // The JSON repeats the report's result, so a stored payment tells by itself how it ended.
    EXPECT_EQ(test::reportJson(log->last()).value("result").toString(), log->last().result);
}

const std::vector<QString> kFast{"CONNECTING", "SENT", "PROCESSING", "SUCCESS"};
// The longer script: one more PROCESSING than kFast, then the given outcome.
const std::vector<QString> kTwoSteps(const char* final)
{
    return {"CONNECTING", "SENT", "PROCESSING", "PROCESSING", final};
}

// At 0.78 the payment ends paid although "declined" is configured. At 20 no trigger amount
// applies, and the configured name is matched in spite of its spaces and capitals.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, PracticeRun,
    ::testing::Values(
        PracticeCase{"fast", "success_fast", 12.5, kFast, "ACCEPTED (virtual)", 440},
        // Trigger amounts win over the configured scenario; 0.751 is written 0.75.
        PracticeCase{"declinedByAmount", "success_fast", 0.751, kTwoSteps("FAILED"), "DECLINED (virtual)", 870},
        PracticeCase{"cancelledByAmount", "success_fast", 0.76, kTwoSteps("CANCELLED"), "CANCELLED (virtual)", 870},
        PracticeCase{"slowByAmount",
                     "declined",
                     0.78,
                     {"CONNECTING", "SENT", "PROCESSING", "PROCESSING", "PROCESSING", "PROCESSING", "PROCESSING",
                      "SUCCESS"},
                     "ACCEPTED (virtual)",
                     5700},
        PracticeCase{"unknownNamedOddly",
                     " Timeout_Unknown ",
                     20,
                     {"CONNECTING", "SENT", "PROCESSING", "PROCESSING", "PROCESSING", "PROCESSING", "UNKNOWN"},
                     "Timed out (virtual). Check pending payment status.",
                     3900},
        // A negative amount runs the default scenario.
        PracticeCase{"refundAmount", "declined", -5, kTwoSteps("FAILED"), "DECLINED (virtual)", 870}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PracticeTerminal, ZeroIsRefusedAtOnce)
{
    test::FakeClock clock;
    VirtualTerminalService terminal(practice("success_fast"), clock);
    auto log = test::consume(terminal.pay(0));
    // Waits without moving the clock, so the refusal must come without any timer.
    ASSERT_TRUE(test::waitUntil([&] { return log->done; }));
    ASSERT_EQ(log->reports.size(), 1u);
    EXPECT_EQ(log->last().result, "INVALID");
    EXPECT_FALSE(log->last().pendingTxnId);
    EXPECT_TRUE(terminal.refundsOnTerminal());
}

TEST(PracticeTerminal, AnUnknownOutcomeChecksOutPaidAndOtherChecksReplayTheScenario)
{
    test::FakeClock clock;
    VirtualTerminalService terminal(practice("success_fast"), clock);
    // The amount 0.77 brings the unknown outcome, although "success_fast" is configured.
    auto log = test::consume(terminal.pay(0.77));
    ASSERT_TRUE(test::settle(clock, log));
    ASSERT_EQ(log->last().result, "UNKNOWN");
    EXPECT_TRUE(log->last().isUnknown());

    // Returns the check's result with the fake milliseconds it took.
    auto check = [&](const QString& reference) {
        const qint64 start = clock.nowMicros();
        PaymentApiResult result = test::settledTask(clock, terminal.check(reference));
        return std::make_pair(result, (clock.nowMicros() - start) / 1000);
    };
    const auto [resolved, waitedMs] = check(*log->last().apiResponseJson);
    EXPECT_EQ(resolved.result, "SUCCESS");
    EXPECT_EQ(resolved.message, "ACCEPTED (virtual check)");
    EXPECT_EQ(resolved.pendingTxnId, log->last().pendingTxnId);
    EXPECT_EQ(test::reportJson(resolved).value("resolvedFromPending"), true);
    EXPECT_EQ(waitedMs, 400);

    // A slow payment's JSON waits its first delay; a bare reference plays the default.
    QJsonObject slow{{"src", "virtual-terminal"},
                     {"transactionId", "ref-slow"},
                     {"totalAmount", 30},
                     {"scenario", "successSlow"}};
    // The scenario in the JSON decides the wait, not the terminal's own "success_fast", and its
    // camel-case spelling is accepted.
    const auto [slowCheck, slowMs] = check(QString::fromUtf8(QJsonDocument(slow).toJson()));
    EXPECT_EQ(slowCheck.result, "SUCCESS");
    EXPECT_EQ(slowCheck.message, "ACCEPTED (virtual)");
    EXPECT_EQ(slowMs, 600);
    const auto [bare, bareMs] = check("ref-bare");
    EXPECT_EQ(bare.pendingTxnId, "ref-bare");
    EXPECT_EQ(bareMs, 120);
    // An object without a transaction id is still answered.
    const auto [empty, emptyMs] = check("{}");
    EXPECT_EQ(empty.pendingTxnId->size(), 24);  // a new reference
}

TEST(PaymentApiResultStates, SuccessIgnoresCaseAndOnlyUndecidedStatesAreUnknown)
{
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_TRUE((PaymentApiResult{"windcave", "success", ""}.isSuccess()));
    // After an ERROR or a TIMEOUT the payment may still have gone through, so both count as
    // undecided.
    for (const char* state : {"PROCESSING", "PENDING", "UNKNOWN", "ERROR", "TIMEOUT"})
        EXPECT_TRUE((PaymentApiResult{"x", state, ""}.isUnknown())) << state;
    for (const char* state : {"NOTFOUND", "INVALID", "CANCELLED", "FAILED", "SUCCESS", "NOCONNECTION"})
        EXPECT_FALSE((PaymentApiResult{"x", state, ""}.isUnknown())) << state;
    // An absent optional prints as null, and a surcharge of 0.0 as 0.
    EXPECT_EQ((PaymentApiResult{"virtual-terminal", "SUCCESS", "ok", 0.0, QString("r1")}.toString()),
              "PaymentApiResult(src: virtual-terminal, result: SUCCESS, message: ok, surchargeAmount: 0, "
              "pendingTxnId: r1, apiResponseJson: null, isSuccess: true)");
}

}  // namespace
