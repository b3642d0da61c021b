/*
 * Drives SetupAddController through each kind of add against a fake screen and compares the full
 * list of calls it made. For each table row the test fills a RecordingScreen with canned answers,
 * hands the controller the screen and a token of a TaskScope, and runs add to its end. The
 * expected order is the view, then the dialog, then the reveal of what came back; for receipts,
 * choosing the printer comes after the reveal. An empty answer ends the add after the dialog, and
 * so does a scope cancelled while the dialog is open.
 */
#include "print_setup_records.h"
#include "run_task.h"

#include "base/async/task_scope.h"
#include "features/print/services/setup/setup_add_controller.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Writes down what the steps asked and answers as the case says.
class RecordingScreen : public SetupAddPort {
public:
    // Calls in order, with their arguments. registers() is a plain query and leaves no entry, so
    // the controller may read it as often as it likes.
    QStringList asked;
    QList<Register> tills;
    QList<Register> added;  // what the add register dialog adds
    std::optional<PrinterDevice> found;
    // Its printer list decides the reveal: with p2 and p1 it goes to p2, the first, and with an
    // empty list nothing is revealed.
    std::optional<PrintJob> docket;
    // Index into the registers offered, so 1 out of Front,Bar leads to r2. Empty stands for a
    // dismissed pick.
    std::optional<int> picked;
    TaskScope* closeDuring = nullptr;  // the screen goes while its dialog is open

    void showView(SetupView view) override
    {
        asked << (view == SetupView::registers  ? "show registers"
                  : view == SetupView::printers ? "show printers"
                                                : "show map");
    }
    QList<Register> registers() const override { return tills; }
    QCoro::Task<void> addRegister() override
    {
        asked << "add register";
        // The call returns nothing, so the new register can be noticed only through registers().
        // It has to be in the list before the dialog ends, or there would be nothing to reveal.
        tills << added;
        goes();
        co_return;
    }
    QCoro::Task<std::optional<PrinterDevice>> findPrinter() override
    {
        asked << "find printer";
        // The cancel comes before the answer, so the controller can still be handed a found
        // printer and has to drop it instead of revealing it.
        goes();
        co_return found;
    }
    QCoro::Task<std::optional<PrintJob>> newDocket() override
    {
        asked << "new docket";
        goes();
        co_return docket;
    }
    QCoro::Task<std::optional<int>> pickRegister(QList<Register> candidates) override
    {
        QStringList names;
        for (const Register& till : candidates)
            names << till.name;
        asked << "pick of " + names.join(",");
        goes();
        co_return picked;
    }
    QCoro::Task<void> revealRegister(QString registerId) override
    {
        asked << "reveal " + registerId;
        co_return;
    }
    QCoro::Task<void> revealPrinter(QString printerId) override
    {
        asked << "reveal " + printerId;
        co_return;
    }
    QCoro::Task<void> pickReceiptPrinter(Register till) override
    {
        asked << "receipt printer of " + till.id;
        co_return;
    }

private:
    void goes()
    {
        if (closeDuring)
            closeDuring->cancel();
    }
};

}  // namespace

TEST(SetupAddController, EachAddShowsItsViewRunsItsDialogAndScrollsToWhatItAdded)
{
    using test::registerRecord;
    const QList<Register> frontAndBar{registerRecord("r1", "Front"), registerRecord("r2", "Bar")};
    // Bar is off here, which leaves one candidate: the pick is skipped and r1 is used directly.
    const QList<Register> barOff{registerRecord("r1", "Front"), registerRecord("r2", "Bar", true)};
    // Fields left out keep their defaults, so a row names only the answers its dialog gives.
    // Designated initializers follow the order of declaration, so a new field belongs where the
    // rows can name it in sequence.
    struct Case {
        const char* name;
        SetupAdd kind;
        QList<Register> tills;
        QList<Register> added{};
        std::optional<PrinterDevice> found{};
        std::optional<PrintJob> docket{};
        std::optional<int> picked{};
        bool closes = false;
        QStringList asked;
    };
    for (const Case& expected : {
             Case{.name = "a register",
            .kind = SetupAdd::registerTill,
            .tills = frontAndBar,
            .added = {registerRecord("r3", "Back")},
            .asked = {"show registers", "add register", "reveal r3"}},
             Case{.name = "a register dialog left without adding",
             .kind = SetupAdd::registerTill,
             .tills = frontAndBar,
             .asked = {"show registers", "add register"}},
             Case{.name = "a printer",
             .kind = SetupAdd::printer,
             .found = test::printerRecord("p9", "Bar", "10.0.0.9:9100"),
             .asked = {"show printers", "find printer", "reveal p9"}},
             Case{.name = "a printer search left",
             .kind = SetupAdd::printer,
             .asked = {"show printers", "find printer"}},
             Case{.name = "a docket on a printer",
             .kind = SetupAdd::docket,
             .docket = test::jobRecord("j9", PrintJobKind::docket, "Drinks", {"p2", "p1"}),
             .asked = {"show printers", "new docket", "reveal p2"}},
             Case{.name = "a docket on no printer",
             .kind = SetupAdd::docket,
             .docket = test::jobRecord("j9", PrintJobKind::docket, "Drinks", {}),
             .asked = {"show printers", "new docket"}},
             Case{.name = "receipts: the one register in use is not asked about",
             .kind = SetupAdd::receipts,
             .tills = barOff,
             .asked = {"show registers", "reveal r1", "receipt printer of r1"}},
             Case{.name = "receipts: two registers, the second picked",
             .kind = SetupAdd::receipts,
             .tills = frontAndBar,
             .picked = 1,
             .asked = {"show registers", "pick of Front,Bar", "reveal r2", "receipt printer of r2"}},
             Case{.name = "receipts: the pick dismissed",
             .kind = SetupAdd::receipts,
             .tills = frontAndBar,
             .asked = {"show registers", "pick of Front,Bar"}},
             Case{.name = "receipts: no register in use", .kind = SetupAdd::receipts, .asked = {"show registers"}},
             Case{.name = "the screen closed while a register was added",
             .kind = SetupAdd::registerTill,
             .tills = frontAndBar,
             .added = {registerRecord("r3", "Back")},
             .closes = true,
             .asked = {"show registers", "add register"}},
             Case{.name = "the screen closed while the printer was searched for",
             .kind = SetupAdd::printer,
             .found = test::printerRecord("p9", "Bar", "10.0.0.9:9100"),
             .closes = true,
             .asked = {"show printers", "find printer"}},
             Case{.name = "the screen closed while the register was picked",
             .kind = SetupAdd::receipts,
             .tills = frontAndBar,
             .picked = 0,
             .closes = true,
             .asked = {"show registers", "pick of Front,Bar"}},
         }) {
        SCOPED_TRACE(expected.name);
        // Declared before the screen and the controller, so it is destroyed after both; the screen
        // may keep a pointer to it and the controller is given its token.
        TaskScope screenTasks([](std::exception_ptr failure) { std::rethrow_exception(failure); });
        RecordingScreen screen;
        screen.tills = expected.tills;
        screen.added = expected.added;
        screen.found = expected.found;
        screen.docket = expected.docket;
        screen.picked = expected.picked;
        if (expected.closes)
            screen.closeDuring = &screenTasks;
        // The add is run by runTask and not started on the scope, so the token passed here is what
        // links a cancel to the controller.
        SetupAddController adding(screen, screenTasks.token());
        test::runTask(adding.add(expected.kind));
        EXPECT_EQ(screen.asked, expected.asked);
    }
}
