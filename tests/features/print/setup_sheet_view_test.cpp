/*
 * Checks the text and buttons of the printer sheet, both when it is opened for a printer and when
 * it is opened for one of its jobs. sheetShop gives the setup, printerSheetView turns it into a
 * SetupSheetView, and sheetLines writes that view out as one string per part, which the tables
 * compare in full. Because keys, order, fill and enabled state are all in the strings, a change to
 * one of them shows up here, also in sections a case is not about.
 */
#include "setup_shop.h"

#include "features/print/services/setup/setup_sheet_view.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Counter prints the receipts of every register and Bar's drinks dockets, switched off.
SetupSnapshot sheetShop()
{
    // j1 names no register and so serves all of them. p2 and p3 get no job, which is why their
    // sheets say that nothing prints there yet and carry the offers.
    return test::setupShop({test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"}),
                            test::jobRecord("j2", PrintJobKind::docket, "Drinks", {"p1"}, {"r2"}, {}, false)});
}

// The sheet as lines: its head, then per section its key and each piece it shows, the buttons
// as "key: text", a filled one with "*", one that cannot be pressed with "(off)".
QStringList sheetLines(const SetupSheetView& view)
{
    if (!view.shown)
        return {"nothing"};
    // The star and the (off) are independent marks. In the expected lines the network search is
    // starred wherever it is offered, and the test print only once the printer is found.
    const auto button = [](const SheetAction& action) {
        return action.key + ": " + action.text + (action.filled ? "*" : "") + (action.enabled ? "" : " (off)");
    };
    QStringList lines{view.kind + " " + view.title};
    for (const SheetSection& section : view.sections) {
        QStringList parts{"[" + section.key + "]"};
        for (const QString& text : {section.heading, section.title, section.subtitle})
            if (!text.isEmpty())
                parts.append(text);
        if (section.status)
            parts.append("(" + section.status->words + ")");
        if (!section.sentence.isEmpty())
            parts.append(section.sentence);
        // Appends the notes one by one, so each gets its own separator, and a section without
        // notes adds nothing.
        parts.append(section.notes);
        for (const SheetJobRow& row : section.jobs)
            parts.append(row.job.id + " " + row.title + (row.reach.isEmpty() ? "" : " / " + row.reach));
        if (section.link)
            parts.append("link " + section.link->printer.id + " " + section.link->under);
        for (const SheetAction& action : section.actions)
            parts.append(button(action));
        lines.append(parts.join(" | "));
    }
    // Comes after the sections and outside of them. The job sheets below have no such button, so
    // their lines end with the printer link.
    if (view.remove)
        lines.append(button(*view.remove));
    return lines;
}

}  // namespace

// Kitchen appears twice to follow one check. While it runs, the network search is not offered, and
// sheet-check-again keeps its key but reads Checking... and is off. Afterwards the search is
// offered, the button can be pressed again and the message follows the sentence with the reason.
TEST(SetupSheetView, APrinterSheetSaysWhyItReachesThePrinterOrNotAndOffersWhatFixesIt)
{
    const QString reaches = "This device reaches it at 10.0.0.5.";
    const QString sameNetwork =
        "This device is on the same network (10.0.0.x), but the printer did not answer at "
        "10.0.0.6. Check it is on and plugged in. If it has a new address, find it on the network.";
    struct Case {
        const char* name;
        QString printer;
        // Handed in by the caller and not worked out by the view, so both stages of a check can be
        // shown without a controller.
        SheetCheck check;
        QStringList lines;
    };
    for (
        const Case& each : {
            Case{
                "a printer that answers lists its jobs, each with the registers it serves",
                "p1",
                {},
                {"Printer Counter",
                 "[printer] | Counter | 10.0.0.5 | (Found) | " + reaches
                     + " | sheet-test-print: Test print* | sheet-edit-printer: Change printer name or address",
                 "[prints] | What it prints | j1 Receipt / for sales at every register | j2 Docket: Drinks / for sales "
                 "at Bar",
                 "sheet-remove: Remove this printer"}},
            Case{"a printer without an address is found or typed, and offered for the jobs of every register in use",
                 "p2",
                 {},
                 {"Printer Bar printer",
                  "[printer] | Bar printer | No address yet | (No address yet) | It has no address yet, so nothing "
                  "prints on it. Find it on the network, or type its address. | sheet-find: Find it on the network* | "
                  "sheet-edit-printer: Type its address | sheet-offer-receipts-r1: Use it for receipts at Front | "
                  "sheet-offer-receipts-r2: Use it for receipts at Bar | sheet-offer-dockets: Use it for dockets | "
                  "sheet-offer-labels: Use it for labels",
                  "[prints] | What it prints | Nothing yet.", "sheet-remove: Remove this printer"}},
            Case{"a printer that does not answer is checked again, and cannot be checked twice at once",
                 "p3",
                 {.checking = true},
                 {"Printer Kitchen",
                  "[printer] | Kitchen | 10.0.0.6 | (Checking) | Checking whether this device reaches it. | "
                  "sheet-check-again: Checking... (off) | sheet-test-print: Test print | sheet-edit-printer: Change "
                  "printer name or address | sheet-offer-receipts-r1: Use it for receipts at Front | "
                  "sheet-offer-receipts-r2: Use it for receipts at Bar | sheet-offer-dockets: Use it for dockets | "
                  "sheet-offer-labels: Use it for labels",
                  "[prints] | What it prints | Nothing yet.", "sheet-remove: Remove this printer"}},
            Case{
                "after the check the sentence says what it found",
                "p3",
                {.message = "Checked again just now: still not found."},
                {"Printer Kitchen",
                 "[printer] | Kitchen | 10.0.0.6 | (Not found from this device) | " + sameNetwork
                     + " Checked again just now: still not found. | sheet-find: Find it on the network* | "
                       "sheet-check-again: Check again | sheet-test-print: Test print | sheet-edit-printer: Change "
                       "printer name or address | sheet-offer-receipts-r1: Use it for receipts at Front | "
                       "sheet-offer-receipts-r2: Use it for receipts at Bar | sheet-offer-dockets: Use it for dockets | "
                       "sheet-offer-labels: Use it for labels",
                 "[prints] | What it prints | Nothing yet.", "sheet-remove: Remove this printer"}},
            Case{"a printer removed while its sheet is open shows nothing", "gone", {}, {"nothing"}},
        }) {
        SCOPED_TRACE(each.name);
        // The last argument lists an address that agrees with Kitchen's in its first three parts,
        // and the expected sentence speaks of the same network. The two empty options open the
        // sheet for the printer and not for a job.
        EXPECT_EQ(sheetLines(printerSheetView(sheetShop(), each.printer, std::nullopt, std::nullopt, each.check, {"10.0.0.9"})),
                  each.lines);
    }
}

// The sheet is given the job as it was when opened, but shows what the setup now holds under the
// same id. A rename elsewhere therefore changes the title while asOpened keeps the old name.
TEST(SetupSheetView, AJobSheetReadsTheJobAgainAndLinksToItsPrinter)
{
    SetupSnapshot now = sheetShop();
    const PrintJob asOpened = now.setup.allJobs()[1];
    PrintJob renamed = asOpened;
    renamed.name = "Bar drinks";
    // Takes away the note that says it is switched off.
    renamed.on = true;
    // The second id belongs to no register in the shop and is shown as a removed register instead
    // of being left out.
    renamed.registerIds = {"r2", "gone"};
    const PrintSetup changed(now.setup.allPrinters(), {now.setup.allJobs()[0], renamed});
    for (const auto& [name, setup, lines] : {
             std::tuple{"the job as stored", now.setup,
                        QStringList{"Docket Drinks",
                                    "[job] | The docket: what it prints | Everything on the order | For sales at Bar | "
                                    "Switched off: it does not print. | sheet-change-job: Change what it prints | "
                                    "sheet-other-printer: Print it on another printer",
                                    "[on-printer] | The printer it prints on | link p1 10.0.0.5 · Found"}},
             std::tuple{
                 "changed elsewhere while open", changed,
                 QStringList{"Docket Bar drinks",
                             "[job] | The docket: what it prints | Everything on the order | For sales at Bar, a "
                             "removed register | sheet-change-job: Change what it prints | sheet-other-printer: "
                             "Print it on another printer",
                             "[on-printer] | The printer it prints on | link p1 10.0.0.5 · Found"}},
         }) {
        SCOPED_TRACE(name);
        // The tuples hold copies made before the loop starts, so overwriting the setup here does
        // not disturb the rows.
        now.setup = setup;
        const SetupSheetView view = printerSheetView(now, "p1", asOpened, test::registerRecord("r2", "Bar"), {}, {});
        EXPECT_EQ(sheetLines(view), lines);
        EXPECT_EQ(view.till->id, "r2") << "the register it was opened from chooses its other printer";
    }
}
