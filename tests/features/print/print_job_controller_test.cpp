/*
 * Runs a print job controller against a recording dialog, with the fixture's container and local
 * print setup behind it. Choices go in through the controller's setters and the dialog's typed
 * wording; save() and remove() are run to their end, and what reached close() is compared with
 * what the local setup then holds. The dialog keeps its calls in order, so a test can check the
 * sequence of search and redraw as well as the outcome.
 */
#include "printer_screens_fixture.h"

#include "features/print/services/setup/print_job_controller.h"

using namespace brelvo;

namespace {

// What the dialog would show and do, written down.
class RecordingJobDialog : public PrintJobScreenPort {
public:
    QStringList asked;
    PrintJobWording typed;
    std::optional<PrinterDevice> found;
    // Two layers tell two outcomes apart: the outer one is empty until close() is called, the
    // inner one is empty when the dialog closed without a job, as it does after remove().
    std::optional<std::optional<PrintJob>> closedWith;

    void redraw() override { asked << "redraw"; }
    void redrawPreview() override { asked << "preview"; }
    void tell(const QString& sentence) override { asked << sentence; }
    PrintJobWording wording() const override { return typed; }
    void close(std::optional<PrintJob> saved) override { closedWith = std::move(saved); }
    QCoro::Task<std::optional<PrinterDevice>> findPrinter() override
    {
        // Noted before the answer is given, so the search stands in the list ahead of the redraw
        // it leads to.
        asked << "find";
        co_return found;
    }
};

std::optional<PrintJob> jobIn(const PrintSetup& setup, const QString& id)
{
    for (const PrintJob& job : setup.allJobs())
        if (job.id == id)
            return job;
    return std::nullopt;
}

}  // namespace

// The group of two receipt jobs on the counter printer, one a register.
TEST_F(PrinterScreens, TheJobControllerSavesWhatWasChosenAndTypedAndClosesWithIt)
{
    const PrintJob front = test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"}, {"r1"});
    const PrintJob bar = test::jobRecord("j2", PrintJobKind::receipt, "Receipts", {"p1"}, {"r2"});
    // A fatal check inside a helper leaves only that helper. The wrapper stops the test too, so it
    // never runs on a setup that failed to open.
    ASSERT_NO_FATAL_FAILURE(
        open({test::printerRecord("p1", "Counter", "10.0.0.5"), test::printerRecord("p2", "Kitchen", "10.0.0.6")},
             {front, bar}));
    struct Case {
        const char* name;
        PrintJobDialogArgs args;
        std::function<void(PrintJobController&)> choose;
        PrintJobWording typed;
        QStringList printers;  // the saved job's
        QStringList registers;
        std::optional<QString> title;
        bool receiptsOnly = false;  // the other receipt job gave its register up
    };
    // Both cases share one container, so the second runs with the first one's docket already
    // stored. That docket also holds r2, but being no receipt job it does not disturb the receipt
    // jobs the second case is about.
    for (const Case& each : {
             Case{"a new docket is named by its heading, trimmed",
                  {.kind = PrintJobKind::docket, .forPrinters = {"p2"}},
                  [](PrintJobController& jobs) { jobs.setRegister("r2", true); },
                  {.heading = "  Drinks ", .title = "Bar"},
                  {"p2"},
                  {"r2"},
                  "Bar"},
             Case{"a new receipt job for Front takes it from the group",
                  {.kind = PrintJobKind::receipt},
                  [](PrintJobController& jobs) {
                      jobs.setPrinter("p2", true);
                      jobs.setRegister("r1", true);
                  },
                  {.title = "  "},
                  {"p2"},
                  {"r1"},
                  std::nullopt,
                  true},
         }) {
        SCOPED_TRACE(each.name);
        RecordingJobDialog dialog;
        dialog.typed = each.typed;
        PrintJobController jobs(*container, each.args, dialog);
        each.choose(jobs);
        test::runTask(jobs.save());
        // First that the dialog was closed, then that it was closed with a job; the double
        // dereference below needs both.
        ASSERT_TRUE(dialog.closedWith.has_value());
        ASSERT_TRUE(dialog.closedWith->has_value());
        const PrintJob& saved = **dialog.closedWith;
        EXPECT_EQ(saved.printerIds, each.printers);
        EXPECT_EQ(saved.registerIds, each.registers);
        ASSERT_TRUE(saved.printTemplate.has_value());
        EXPECT_EQ(saved.printTemplate->title, each.title);
        const std::optional<PrintJob> stored = jobIn(local(), saved.id);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->name, saved.name);
        // Front's job held r1 alone, so giving it up leaves no register and the job must be off.
        // If j1 were missing, the fallback is the job as first opened, which is on, and the check
        // would still fail.
        if (each.receiptsOnly)
            EXPECT_EQ(jobIn(local(), "j1").value_or(front).on, false) << "Front's old receipts job gave Front up";
    }
}

TEST_F(PrinterScreens, TheJobControllerRemovesTheWholeGroupAndTicksAPrinterItFinds)
{
    const PrintJob front = test::jobRecord("j1", PrintJobKind::docket, "Drinks", {"p1"}, {"r1"});
    const PrintJob bar = test::jobRecord("j2", PrintJobKind::docket, "Drinks", {"p1"}, {"r2"});
    ASSERT_NO_FATAL_FAILURE(open({test::printerRecord("p1", "Counter", "10.0.0.5")}, {front, bar}));
    RecordingJobDialog dialog;
    dialog.found = test::printerRecord("p9", "Bar", "10.0.0.9:9100");
    PrintJobController jobs(*container, {.job = front, .siblings = {bar}}, dialog);
    EXPECT_EQ(jobs.registers(), (QStringList{"r1", "r2"})) << "the group's registers together";

    jobs.addNewPrinter();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.asked.contains("redraw"); }));
    // The whole list is compared: no sentence was shown and no separate preview redraw was asked
    // for. The found printer is ticked after p1, which the job already had.
    EXPECT_EQ(dialog.asked, (QStringList{"find", "redraw"}));
    EXPECT_EQ(jobs.printers(), (QStringList{"p1", "p9"}));

    // Only `front` is the edited job; `bar` came in as a sibling, and removing has to take both.
    test::runTask(jobs.remove());
    ASSERT_TRUE(dialog.closedWith.has_value());
    EXPECT_FALSE(dialog.closedWith->has_value());
    EXPECT_TRUE(local().jobs().isEmpty()) << "both jobs of the group are removed";
}
