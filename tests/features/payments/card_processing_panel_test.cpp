/*
 * Runs the card payment panel against a scripted terminal whose reports are listed in advance, and
 * checks what the cashier sees and which callbacks fire. The panel takes one report at a time,
 * calls onPending when the payment gets under way and onComplete at its end, and waits for both
 * before it goes on. The tests make these callbacks wait or throw to see that a payment which
 * could not be recorded is never shown as paid. The last two tests cover the separate Windcave
 * prompt button, the second of them against a fake Windcave host.
 */
#include "scripted_terminal.h"
#include "terminal_fixture.h"
#include "fake_windcave.h"

#include "features/payments/services/windcave_service.h"
#include "features/payments/ui/card_processing_panel.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// What the panel's callbacks reported, in order. An empty entry in completed means that the panel
// ended without any report from the terminal.
struct PanelRun {
    std::vector<PaymentApiResult> pending;
    std::vector<std::optional<PaymentApiResult>> completed;
    int leaves = 0;
    int closes = 0;
    int starts = 0;
};

class CardPanelTest : public ::testing::Test {
protected:
    CardPanelTest() { terminal.open({currentSiteProvider.overrideWithValue(std::optional<Site>())}); }

    // Builds a shown panel whose callbacks note each call in run. The optional work is awaited
    // inside the callback, so a test can hold the panel up or make the recording fail.
    std::unique_ptr<CardProcessingPanel> panelFor(std::shared_ptr<test::ScriptedTerminal> api,
                                                  std::function<QCoro::Task<void>()> pendingWork = {},
                                                  std::function<QCoro::Task<void>()> completionWork = {})
    {
        CardProcessingPanel::Inputs inputs{
            .api = api,
            .onPending = [this, pendingWork](PaymentApiResult result) -> QCoro::Task<void> {
                // Noted before the extra work begins, so a test can see that the callback was
                // entered while the work is still waiting or is about to throw.
                run.pending.push_back(result);
                if (pendingWork)
                    co_await pendingWork();
            },
            .onComplete = [this, completionWork](std::optional<PaymentApiResult> result) -> QCoro::Task<void> {
                run.completed.push_back(result);
                if (completionWork)
                    co_await completionWork();
            },
            .onLeave = [this] { ++run.leaves; },
            .onClose = [this] { ++run.closes; },
            .doneLabel = QStringLiteral("Paid 20.00"),
            .onStart = [this] { ++run.starts; },
        };
        // The panel has no parent and belongs to the caller, so it goes away before the fixture's
        // run and terminal, which its callbacks and container reference point to.
        auto panel = std::make_unique<CardProcessingPanel>(*terminal.container, api->pay(20, std::nullopt), std::move(inputs));
        panel->show();
        return panel;
    }

    test::TerminalContainer terminal;
    PanelRun run;
};

TEST_F(CardPanelTest, ASuccessReportsThePendingMomentOnceAndTheEndOnce)
{
    // The false on CONNECTING keeps it from starting the pending moment, so SENT is the first
    // report that does. PROCESSING comes after it and must not call onPending again.
    auto api = std::make_shared<test::ScriptedTerminal>(std::vector<PaymentApiResult>{
        test::report("CONNECTING", "Connecting", false), test::report("SENT", "Present card"),
        test::report("PROCESSING", "Reading"), test::report("SUCCESS", "APPROVED")});
    auto panel = panelFor(api);
    ASSERT_TRUE(test::waitUntil([&] { return panel->isDone(); }));
    ASSERT_EQ(run.pending.size(), 1u);
    EXPECT_EQ(run.pending.front().result, "SENT");
    ASSERT_EQ(run.completed.size(), 1u);
    EXPECT_EQ(run.completed.front()->result, "SUCCESS");
    EXPECT_EQ(run.starts, 1);
    EXPECT_TRUE(panel->isSuccessShown());
    EXPECT_EQ(panel->messageText(), "APPROVED");
    // The done label replaces the cancel text once the payment is recorded, and pressing it calls
    // onClose.
    EXPECT_EQ(panel->actionButton()->text(), "Paid 20.00");
    panel->actionButton()->click();
    EXPECT_EQ(run.closes, 1);
}

// One way for a payment to end without success: the last report's state and message, whether
// onComplete is called, and the text the panel should show.
struct EndCase {
    const char* name;
    const char* state;
    const char* message;
    bool completes;
    const char* shown;
};

class CardPanelEnd : public CardPanelTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(CardPanelEnd, AnEndWithoutSuccessShowsTheCrossAndCancel)
{
    const EndCase& c = GetParam();
    auto api = std::make_shared<test::ScriptedTerminal>(
        std::vector<PaymentApiResult>{test::report("SENT", "Present card"), test::report(c.state, c.message)});
    auto panel = panelFor(api);
    ASSERT_TRUE(test::waitUntil([&] { return panel->isDone(); }));
    EXPECT_FALSE(panel->isSuccessShown());
    // An empty message falls back to the state, so "CANCELLED" is shown for the cancelled case.
    EXPECT_EQ(panel->messageText(), c.shown);
    EXPECT_EQ(panel->actionButton()->text(), "CANCEL");
    // An INVALID report ends the panel without calling onComplete, unlike FAILED and CANCELLED.
    EXPECT_EQ(run.completed.size(), c.completes ? 1u : 0u);
}

// The case names become part of the test names, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Ends, CardPanelEnd,
                         ::testing::Values(EndCase{"declined", "FAILED", "DECLINED", true, "DECLINED"},
                                           EndCase{"cancelled", "CANCELLED", "", true, "CANCELLED"},
                                           EndCase{"invalid", "INVALID", "Bad amount", false, "Bad amount"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CardPanelTest, AStreamWithoutReportsCompletesWithNothing)
{
    auto api = std::make_shared<test::ScriptedTerminal>(std::vector<PaymentApiResult>{});
    auto panel = panelFor(api);
    ASSERT_TRUE(test::waitUntil([&] { return panel->isDone(); }));
    // onComplete is still called once, with no result, so its owner learns that the stream is
    // over.
    ASSERT_EQ(run.completed.size(), 1u);
    EXPECT_FALSE(run.completed.front().has_value());
    EXPECT_TRUE(run.pending.empty());
    EXPECT_EQ(panel->messageText(), "");
}

TEST_F(CardPanelTest, TheNextReportIsAskedForOnlyOnceThePendingRecordIsWritten)
{
    auto api = std::make_shared<test::ScriptedTerminal>(
        std::vector<PaymentApiResult>{test::report("CONNECTING", "Connecting"), test::report("SUCCESS", "APPROVED")});
    // Stands for a slow write: onPending stays open until the test sets this value.
    auto written = std::make_shared<SharedResult<bool>>();
    auto panel = panelFor(api, [written]() -> QCoro::Task<void> { co_await *written; });
    ASSERT_TRUE(test::waitUntil([&] { return run.pending.size() == 1; }));
    // The condition is never true, so this just lets 50 ms pass, time in which a panel that did
    // not wait would ask for the next report.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    // One report has been asked for while the write is open; the second request comes after it is
    // done.
    EXPECT_EQ(*api->asked, 1);
    written->setValue(true);
    ASSERT_TRUE(test::waitUntil([&] { return panel->isDone(); }));
    EXPECT_EQ(*api->asked, 2);
}

TEST_F(CardPanelTest, AFailedPendingWriteStopsTheTransactionAndShowsWhy)
{
    auto api = std::make_shared<test::ScriptedTerminal>(
        std::vector<PaymentApiResult>{test::report("CONNECTING", "Connecting"), test::report("SUCCESS", "APPROVED")});
    auto panel = panelFor(api, []() -> QCoro::Task<void> {
        throw AppException(QStringLiteral("disk full"));
        // Never reached, but it makes the lambda a coroutine. The exception is then kept in the
        // task and thrown where the panel awaits it, not at the call itself.
        co_return;
    });
    ASSERT_TRUE(test::waitUntil([&] { return panel->isDone(); }));
    // The write failed at CONNECTING, before the payment was sent, so the panel stops and never
    // asks for the SUCCESS that is next in the script.
    EXPECT_EQ(*api->asked, 1);
    EXPECT_TRUE(run.completed.empty());
    EXPECT_EQ(panel->messageText(), "The payment could not be started: disk full");
    EXPECT_EQ(panel->actionButton()->text(), "CANCEL");
}

TEST_F(CardPanelTest, AFailedPendingWriteOfAPaymentTheTerminalHasStillShowsItsOutcome)
{
    // Here the write fails at SENT, when the card may already be charged, so stopping would hide
    // the outcome. Both outcomes are tried.
    for (const char* end : {"SUCCESS", "DECLINED"}) {
        SCOPED_TRACE(end);
        // The fixture is shared by both passes, so the first pass's calls are cleared.
        run = {};
        auto api = std::make_shared<test::ScriptedTerminal>(
            std::vector<PaymentApiResult>{test::report("SENT", "Present card"), test::report(end, end)});
        auto panel = panelFor(api, []() -> QCoro::Task<void> {
            throw AppException(QStringLiteral("disk full"));
            co_return;
        });
        ASSERT_TRUE(test::waitUntil([&] { return panel->isDone(); }));
        EXPECT_EQ(*api->asked, 2);   // it kept listening
        // The end is not passed to onComplete, since the pending record it would build on was not
        // written.
        EXPECT_TRUE(run.completed.empty());
        EXPECT_FALSE(panel->isSuccessShown());
        // An approval must say that it was not recorded, while a decline needs no such warning
        // because no money moved.
        EXPECT_EQ(panel->messageText(), std::string(end) == "SUCCESS"
                                            ? QStringLiteral("Approved on the terminal but not recorded: disk full")
                                            : QStringLiteral("DECLINED"));
    }
}

TEST_F(CardPanelTest, ASuccessThatCannotBeRecordedIsNotShownAsPaid)
{
    auto api = std::make_shared<test::ScriptedTerminal>(
        std::vector<PaymentApiResult>{test::report("SENT", "Present card"), test::report("SUCCESS", "APPROVED")});
    // Holds onComplete open first, so the test can look at the panel during the write, and then
    // lets it fail.
    auto recorded = std::make_shared<SharedResult<bool>>();
    auto panel = panelFor(api, {}, [recorded]() -> QCoro::Task<void> {
        co_await *recorded;
        throw AppException(QStringLiteral("Cart is locked"));
    });
    ASSERT_TRUE(test::waitUntil([&] { return run.completed.size() == 1; }));
    EXPECT_FALSE(panel->isDone());   // still spinning while the payment is written
    recorded->setValue(true);
    ASSERT_TRUE(test::waitUntil([&] { return panel->isDone(); }));
    // The terminal approved the payment, yet the panel shows no success, because the cart does not
    // hold the payment.
    EXPECT_FALSE(panel->isSuccessShown());
    EXPECT_EQ(panel->messageText(), "Approved on the terminal but not recorded: Cart is locked");
}

TEST_F(CardPanelTest, DontWaitHandsOverAndAClosedPanelReportsNoEnd)
{
    auto api = std::make_shared<test::ScriptedTerminal>(
        std::vector<PaymentApiResult>{test::report("SENT", "Present card"), test::report("SUCCESS", "APPROVED")});
    api->gate = std::make_shared<SharedResult<bool>>();
    // The first report passes and the second waits at the gate, which keeps the panel at "Present
    // card".
    api->gateBefore = 1;
    auto panel = panelFor(api);
    ASSERT_TRUE(test::waitUntil([&] { return panel->messageText() == "Present card"; }));
    EXPECT_EQ(panel->actionButton()->text(), "Don't wait");
    panel->actionButton()->click();
    EXPECT_EQ(run.leaves, 1);
    // Destroys the panel while it waits for a report. The report released next must not reach the
    // callbacks of a panel that is gone.
    panel.reset();
    api->gate->setValue(true);
    test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_TRUE(run.completed.empty());
}

// Builds the report text as the terminal would send it. The source can be changed to check that
// reports from another one are ignored.
QString windcaveJson(bool b1, const QString& l1, bool b2, const QString& l2, const QString& src = "windcave")
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"src", src},
                                                       {"Button1Enabled", b1},
                                                       {"Button1Label", l1},
                                                       {"Button2Enabled", b2},
                                                       {"Button2Label", l2}})
                                 .toJson(QJsonDocument::Compact));
}

TEST(WindcavePromptButton, ChoosesTheButtonTheTerminalOffers)
{
    // No button is pressed in this test, so the prompt button is given no terminal service.
    test::TerminalContainer terminal({currentSiteProvider.overrideWithValue(std::optional<Site>())});
    WindcaveCancelButton button(*terminal.container, nullptr);
    button.setReport(windcaveJson(true, "Cancel", false, ""), "R1");
    EXPECT_FALSE(button.isHidden());
    EXPECT_EQ(button.button()->text(), "CANCEL");

    // With both buttons on offer the second is chosen. Its label is put in capitals but keeps its
    // blanks, and the log line repeats both labels as they came.
    button.setReport(windcaveJson(true, "Yes", true, " No "), "R1");
    EXPECT_EQ(button.button()->text(), " NO ");
    EXPECT_TRUE(terminal.capturedLines().contains(
        "> WINDCAVE | SIGNATURE PROMPT DETECTED | TxRef: R1 | B1: Yes | B2:  No  | ACTION: Check Windcave portal "
        "auto-accept setting"));

    // Three reasons to hide: another source, a sole enabled button whose label is blank, and text
    // that is not JSON. The button was showing before the loop, so the first case proves that a
    // report can hide it again.
    for (const QString& json : {windcaveJson(true, "Cancel", false, "", "verifone"), windcaveJson(false, "Cancel", true, "  "),
                                QString("not json")}) {
        button.setReport(json, "R1");
        EXPECT_TRUE(button.isHidden()) << json.toStdString();
    }
}

TEST(WindcavePromptButton, APressIsRelayedToTheTerminal)
{
    // Opened in two steps, because the fake host needs this container's clock and the address
    // override needs the running fake.
    test::TerminalContainer terminal;
    test::FakeWindcave fake{terminal.clock, "harbour-cafe", "k3y", "4021"};
    terminal.open({test::terminalAddresses(fake.baseAddress()), currentSiteProvider.overrideWithValue(std::optional<Site>())});
    // Uses the same user, key and station as the fake host above; keep the two in step.
    auto api = std::make_shared<WindcaveService>(
        *terminal.container,
        PaymentApiConfig::flexible("windcave", QJsonObject{{"hitUserId", "harbour-cafe"}, {"hitKey", "k3y"}, {"stationId", "4021"}}));
    WindcaveCancelButton button(*terminal.container, api);
    button.setReport(windcaveJson(true, "Cancel", false, ""), "R7");
    button.button()->click();
    // Checked straight after the click, before any answer can arrive, so the change of label does
    // not depend on the network.
    EXPECT_EQ(button.button()->text(), "SENDING...");
    ASSERT_TRUE(test::waitUntil([&] { return !fake.receivedOfType("UI").empty(); }));
    const QString body = fake.receivedOfType("UI").front().body;
    // The request names the button and carries the label as the terminal sent it, "Cancel", not
    // the capitals shown on screen.
    EXPECT_TRUE(body.contains("<Name>B1</Name>")) << body.toStdString();
    EXPECT_TRUE(body.contains("<Val>Cancel</Val>"));
    EXPECT_TRUE(body.contains("<TxnRef>R7</TxnRef>"));
    EXPECT_TRUE(terminal.capturedLines().contains("> WINDCAVE | UI BUTTON CLICKED | TxRef: R7 | B1/Cancel"));
    // The press goes on without the button: the test waits for the terminal's answer.
    ASSERT_TRUE(test::waitUntil([&] { return !terminal.capturedLines().filter("UI BUTTON PRESS RESPONSE").isEmpty(); }));
}

}  // namespace
