/*
 * Checks that SetupSheetController turns a pressed button into the right call on its port, and
 * that checking again keeps its progress state for a minimum time. The sheet helpers build real
 * views from setupShop, act receives an action together with the view it was pressed on, and
 * RecordingSheet logs the calls and gives the answers. The check state is read from the controller
 * and its changes are announced through checkChanged, which the fake counts. Time comes from a
 * FakeClock that the tests move by hand, and the TaskScope stands for the life of the open sheet.
 */
#include "fake_clock.h"
#include "run_task.h"
#include "setup_shop.h"

#include "base/async/task_scope.h"
#include "features/print/services/setup/setup_sheet_controller.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// Writes down what the controller asked and answers as the case says.
class RecordingSheet : public SetupSheetPort {
public:
    QStringList asked;
    bool removes = false;   // the printer's removal is confirmed
    bool confirms = false;  // the terminal's removal is confirmed
    bool found = false;
    int redraws = 0;

    void checkChanged() override { ++redraws; }
    void close() override { asked << "close"; }
    QCoro::Task<void> findOnNetwork(PrinterDevice printer) override { co_return note("find " + printer.name); }
    QCoro::Task<void> testPrint(PrinterDevice printer) override { co_return note("test print on " + printer.name); }
    QCoro::Task<void> editPrinter(PrinterDevice printer) override { co_return note("edit " + printer.name); }
    QCoro::Task<void> pickReceiptPrinter(Register till) override { co_return note("receipts at " + till.name); }
    QCoro::Task<void> newJob(PrintJobKind kind) override
    {
        co_return note(kind == PrintJobKind::docket ? "new docket" : "new labels");
    }
    QCoro::Task<void> openJob(PrintJob job) override { co_return note("open " + job.name); }
    QCoro::Task<void> choosePrinter(PrintJob job, std::optional<Register> till) override
    {
        co_return note("another printer for " + job.name + " from " + (till ? till->name : "nowhere"));
    }
    QCoro::Task<void> terminalSetup(Register till) override { co_return note("terminal settings of " + till.name); }
    QCoro::Task<void> testRegister(Register till) override { co_return note("test " + till.name); }
    // A printer's question and its removal are one call with one answer, while a terminal goes
    // through confirm and then disconnectTerminal.
    QCoro::Task<bool> removePrinter(PrinterDevice printer) override
    {
        note("remove " + printer.name);
        co_return removes;
    }
    QCoro::Task<bool> confirm(QString title, QString text, QString keep, QString action) override
    {
        note(title + " " + text + " [" + keep + "|" + action + "]");
        co_return confirms;
    }
    QCoro::Task<void> disconnectTerminal(Register till) override { co_return note("disconnect " + till.name); }
    QCoro::Task<bool> printerFound(QString address) override
    {
        note("ask " + address);
        co_return found;
    }
    QCoro::Task<void> recheckTerminal(Register till) override { co_return note("ask the terminal of " + till.name); }

private:
    // Returns void, which lets the one-line overrides above write co_return note(...) and finish
    // the task in the same statement.
    void note(const QString& line) { asked << line; }
};

// Opened from the printer alone: no job and no register go in, so the actions on it work on
// Counter itself.
SetupSheetView counterSheet()
{
    return printerSheetView(test::setupShop({}), "p1", std::nullopt, std::nullopt, {}, {});
}

SetupSheetView drinksSheet()
{
    // The docket is for r2 only, and the sheet is opened from r2 as well, so otherPrinter has a
    // register to pass on.
    const PrintJob drinks = test::jobRecord("j2", PrintJobKind::docket, "Drinks", {"p1"}, {"r2"});
    return printerSheetView(test::setupShop({drinks}), "p1", drinks, test::registerRecord("r2", "Bar"), {}, {});
}

SetupSheetView terminalSheet()
{
    SetupSnapshot now = test::setupShop({});
    // Both registers hold one key, as for a shared terminal; the removal question then has to name
    // Bar as keeping it.
    now.terminalKeys = {{"r1", QStringLiteral("windcave:S1")}, {"r2", QStringLiteral("windcave:S1")}};
    now.terminals = {{"r1", TerminalCheckResult{TerminalAnswer::offline, QStringLiteral("No answer")}}};
    return terminalSheetView(now, "r1", {}, "Windcave");
}

SheetAction pressed(SheetAction::Does does, std::optional<Register> till = std::nullopt)
{
    return {.does = does, .till = std::move(till)};
}

}  // namespace

// A removal has two ends. With yes the fake agrees and close comes last; without it the log stops
// at the question, so the sheet stays open and nothing is disconnected.
TEST(SetupSheetController, EachButtonOpensWhatItSaysAndARemovalClosesTheSheetOnceDone)
{
    using Does = SheetAction::Does;
    const QString removeTerminal = "Remove the card terminal from Front? Front will not take cards until a terminal is "
                                   "set up again. Bar keep it. You may also need to unpair it on the terminal itself. "
                                   "[Keep|Remove]";
    struct Case {
        const char* name;
        SetupSheetView view;
        SheetAction action;
        bool yes = false;
        QStringList asked;
    };
    for (const Case& each : {
             Case{"find", counterSheet(), pressed(Does::findOnNetwork), false, {"find Counter"}},
             Case{"test print", counterSheet(), pressed(Does::testPrint), false, {"test print on Counter"}},
             Case{"edit", counterSheet(), pressed(Does::editPrinter), false, {"edit Counter"}},
             Case{"receipts",
                  counterSheet(),
                  pressed(Does::useForReceipts, test::registerRecord("r2", "Bar")),
                  false,
                  {"receipts at Bar"}},
             Case{"dockets", counterSheet(), pressed(Does::useForDockets), false, {"new docket"}},
             Case{"labels", counterSheet(), pressed(Does::useForLabels), false, {"new labels"}},
             Case{"change the job", drinksSheet(), pressed(Does::changeJob), false, {"open Drinks"}},
             Case{"another printer, for the register the sheet came from",
                  drinksSheet(),
                  pressed(Does::otherPrinter),
                  false,
                  {"another printer for Drinks from Bar"}},
             Case{"terminal settings",
                  terminalSheet(),
                  pressed(Does::terminalSettings),
                  false,
                  {"terminal settings of Front"}},
             Case{"register test", terminalSheet(), pressed(Does::testRegister), false, {"test Front"}},
             Case{"a printer removed closes",
                  counterSheet(),
                  pressed(Does::removePrinter),
                  true,
                  {"remove Counter", "close"}},
             Case{"a printer kept stays", counterSheet(), pressed(Does::removePrinter), false, {"remove Counter"}},
             Case{"a terminal removed once confirmed, naming who keeps it",
                  terminalSheet(),
                  pressed(Does::removeTerminal),
                  true,
                  {removeTerminal, "disconnect Front", "close"}},
             Case{"a terminal kept", terminalSheet(), pressed(Does::removeTerminal), false, {removeTerminal}},
         }) {
        SCOPED_TRACE(each.name);
        RecordingSheet sheet;
        // One flag feeds both answers, since a row removes either a printer or a terminal and so
        // needs just one of them.
        sheet.removes = sheet.confirms = each.yes;
        test::FakeClock clock;
        TaskScope scope([](std::exception_ptr) {});
        SetupSheetController controller(sheet, clock, scope.token());
        test::runTask(controller.act(each.action, each.view));
        EXPECT_EQ(sheet.asked, each.asked);
    }
}

// The fake answers at once, so time is the only thing that holds the result back: at 799 ms the
// check still runs, one more millisecond makes 800 and the message appears. The redraw count goes
// from 1 at the start to 2 at the end.
TEST(SetupSheetController, CheckingAgainSaysCheckingForAtLeast800MsThenWhatItFound)
{
    struct Case {
        const char* name;
        SetupSheetView view;
        bool found;
        QString asked;
        // A terminal's message does not say found or not found, as recheckTerminal returns nothing
        // to the controller.
        QString message;
    };
    for (const Case& each :
         {Case{"a printer found", counterSheet(), true, "ask 10.0.0.5", "Checked again just now: found."},
          Case{"a printer still not found", counterSheet(), false, "ask 10.0.0.5",
               "Checked again just now: still not found."},
          Case{"a terminal", terminalSheet(), false, "ask the terminal of Front", "Checked again just now."}}) {
        SCOPED_TRACE(each.name);
        RecordingSheet sheet;
        sheet.found = each.found;
        test::FakeClock clock;
        TaskScope scope([](std::exception_ptr) {});
        SetupSheetController controller(sheet, clock, scope.token());
        // Started on the scope and not awaited, because the action cannot finish until the clock
        // is moved below.
        scope.start(controller.act({.does = SheetAction::Does::checkAgain}, each.view));
        EXPECT_EQ(sheet.asked, QStringList{each.asked});
        EXPECT_TRUE(controller.check().checking);
        EXPECT_EQ(sheet.redraws, 1);

        clock.advance(799ms);
        EXPECT_TRUE(controller.check().checking) << "the answer came at once, the words stay";
        clock.advance(1ms);
        // The clock only makes the wait due; the controller may resume in a later turn of the
        // event loop, so the test waits for it before reading the message.
        ASSERT_TRUE(test::waitUntil([&] { return !controller.check().checking; }));
        EXPECT_EQ(controller.check().message, each.message);
        EXPECT_EQ(sheet.redraws, 2);
    }
}

TEST(SetupSheetController, ASheetClosedWhileCheckingIsNotDrawnAgain)
{
    RecordingSheet sheet;
    test::FakeClock clock;
    TaskScope scope([](std::exception_ptr) {});
    SetupSheetController controller(sheet, clock, scope.token());
    scope.start(controller.act({.does = SheetAction::Does::checkAgain}, counterSheet()));
    scope.cancel();
    // One second is past the 800 ms minimum, and processEvents below gives a resumed task the
    // chance to run; without both, the unchanged count would prove nothing.
    clock.advance(1s);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.redraws, 1);
    // The state stays as it was at the cancel: the action does not get to write its result.
    EXPECT_TRUE(controller.check().checking);
}
