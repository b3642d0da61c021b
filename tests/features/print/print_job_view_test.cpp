/*
 * Checks what the job dialog offers for a given shop, kind of job and current choice: which
 * printers and registers are listed, which are ticked, how wide the paper is and what the shop is
 * called. The shop is built once with one entry of each sort that must stay out, a removed printer
 * and a register that is switched off, and each case reads a fresh view from it.
 */
#include "print_setup_records.h"

#include "features/print/services/setup/print_job_view.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Front and Bar on, Back switched off; a wide and a narrow printer, the third removed.
struct JobViewShop {
    JobViewShop()
    {
        site.name = "Harbour Café";
        site.registers = {test::registerRecord("r1", "Front"), test::registerRecord("r2", "Bar"),
                          test::registerRecord("r3", "Back")};
        site.registers[2].switchedOff = true;
        PrinterDevice removed = test::printerRecord("p3", "Old", "10.0.0.7");
        removed.removed = true;
        setup = PrintSetup({test::printerRecord("p1", "Counter", "10.0.0.5"),
                            test::printerRecord("p2", "Kitchen", "10.0.0.6", 58), removed},
                           {});
    }
    Site site;
    PrintSetup setup;
};

// Flattens the choices to names, with a star on the ticked ones, so order, presence and tick are
// compared in one list.
QStringList choicesOf(const QList<PrintJobChoice>& choices)
{
    QStringList shown;
    for (const PrintJobChoice& choice : choices)
        shown << choice.name + (choice.chosen ? "*" : "");
    return shown;
}

}  // namespace

TEST(PrintJobView, OffersEachLivePrinterAndTheRegistersOnWithThePaperOfTheFirstChosen)
{
    const JobViewShop shop;
    struct Case {
        PrintJobKind kind;
        QStringList printers;
        QStringList registers;
        QStringList printerChoices;
        bool choosesRegisters;
        QStringList registerChoices;
        int paper;
    };
    // The paper follows the order of choosing, not of the list: with p2 chosen before p1 it is
    // Kitchen's 58, although Counter is listed first. An unknown id is passed over, so "gone",
    // "p1" gives Counter's 80, and no choice at all gives 80 too. A label job offers no registers
    // even when r1 is passed in.
    for (const Case& expected :
         {Case{PrintJobKind::receipt, {}, {}, {"Counter", "Kitchen"}, true, {"Front", "Bar"}, 80},
          Case{PrintJobKind::docket, {"p2", "p1"}, {"r2"}, {"Counter*", "Kitchen*"}, true, {"Front", "Bar*"}, 58},
          Case{PrintJobKind::receipt, {"gone", "p1"}, {}, {"Counter*", "Kitchen"}, true, {"Front", "Bar"}, 80},
          Case{PrintJobKind::label, {"p2"}, {"r1"}, {"Counter", "Kitchen*"}, false, {}, 58}}) {
        const PrintJobView view =
            printJobView(shop.setup, shop.site, expected.kind, expected.printers, expected.registers);
        EXPECT_EQ(choicesOf(view.printers), expected.printerChoices);
        EXPECT_EQ(view.choosesRegisters, expected.choosesRegisters);
        EXPECT_EQ(choicesOf(view.registers), expected.registerChoices);
        EXPECT_EQ(view.paperWidth, expected.paper);
        EXPECT_EQ(view.siteName, QString("Harbour Café"));
    }
    // One register on: nothing to choose; no site yet: no name for the receipt either.
    Site alone = shop.site;
    alone.registers[1].switchedOff = true;
    EXPECT_FALSE(printJobView(shop.setup, alone, PrintJobKind::receipt, {}, {}).choosesRegisters);
    EXPECT_EQ(printJobView(shop.setup, std::nullopt, PrintJobKind::receipt, {}, {}).siteName, std::nullopt);
}
