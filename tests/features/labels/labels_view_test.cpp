/*
 * Pins how a printer setup becomes the choices and state offered for printing labels.
 * labelTargetsOf turns a setup into an ordered list of targets, and labelsViewOf resolves a
 * LabelsChoice against that list into one target with its layout, size, hint, button text and
 * whether printing is allowed. String keys such as "page" or "printer:bench" tie the two steps
 * together: the list supplies them and a choice names one.
 */
#include "features/labels/services/labels_view.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// The id is replaced after create so that a job's printerIds and the expected "printer:" keys can
// name the device. No label size is set here, so a label printer that should be able to print
// needs labelWidthMm and labelHeightMm filled in by the test.
PrinterDevice device(const QString& id, const QString& name, const QString& address, int paper = 80)
{
    PrinterDevice device = PrinterDevice::create(name, address);
    device.id = id;
    device.paperWidth = paper;
    return device;
}

// Refers to printers by id alone; the devices themselves go into the PrintSetup beside the job.
// The kind decides whether a listed printer is offered as a label printer or as a receipt printer.
PrintJob jobOn(PrintJobKind kind, const QString& id, QStringList printerIds)
{
    PrintJob made = PrintJob::create(kind, id);
    made.id = id;
    made.printerIds = std::move(printerIds);
    return made;
}

QStringList keysOf(const QList<LabelTarget>& targets)
{
    QStringList keys;
    for (const LabelTarget& target : targets)
        keys.append(target.key);
    return keys;
}

}  // namespace

TEST(LabelsView, TheChoicesArePaperThenLabelPrintersThenReceiptPrintersEachOnceWithAnAddress)
{
    PrinterDevice bench = device("bench", "Back bench", "10.0.0.9");
    const PrinterDevice counter = device("counter", "Counter", "10.0.0.5");
    const PrinterDevice unplugged = device("unplugged", "Spare", "");
    // bench sits in both jobs, and the label job wins, so it leaves the receipt group. unplugged
    // has an empty address and is dropped from both. Three devices therefore add two keys to the
    // page and the two sheets, five in all.
    const PrintSetup setup({bench, counter, unplugged},
                           {jobOn(PrintJobKind::receipt, "receipts", {"counter", "bench", "unplugged"}),
                            jobOn(PrintJobKind::label, "labels", {"bench", "unplugged"})});
    const QList<LabelTarget> targets = labelTargetsOf(setup);
    EXPECT_EQ(keysOf(targets),
              (QStringList{"page", "sheet:Avery L7651", "sheet:Avery L7160", "printer:bench", "printer:counter"}));
    EXPECT_EQ(targets[1].label, "Avery L7651 (65 to a sheet)");
    EXPECT_EQ(targets[3].kind, LabelTarget::Kind::labelPrinter) << "a label printer is listed as one, never twice";
    EXPECT_EQ(targets[4].kind, LabelTarget::Kind::receipt);
}

TEST(LabelsView, TheTargetDecidesTheLayoutSizeHintAndWhetherItCanPrint)
{
    PrinterDevice bench = device("bench", "Back bench", "10.0.0.9");
    bench.labelWidthMm = 50;
    bench.labelHeightMm = 30;
    const PrinterDevice sizeless = device("bench", "Back bench", "10.0.0.9");
    const PrinterDevice counter = device("counter", "Counter", "10.0.0.5");
    // Shares counter's id, so the same choice key selects it; 58 mm paper instead of 80 is what
    // lowers the printable width in the hint from 72 mm to 48 mm.
    const PrinterDevice narrow = device("counter", "Counter", "10.0.0.5", 58);
    // The page and the sheets do not depend on printers, so a sheet can be chosen even against
    // this empty setup.
    const PrintSetup none;
    const auto labels = [](const PrinterDevice& device) {
        return PrintSetup({device}, {jobOn(PrintJobKind::label, "labels", {device.id})});
    };
    const auto receipts = [](const PrinterDevice& device) {
        return PrintSetup({device}, {jobOn(PrintJobKind::receipt, "receipts", {device.id})});
    };
    const QString fit = QStringLiteral("\"Fit to page\"");
    const QString a4 =
        "Up to 22 on a page. Print at 100%, not " + fit + ", so each one comes out 25 mm tall. Cut along the lines.";
    struct Case {
        const char* name;
        PrintSetup setup;
        LabelsChoice choice;
        QString target;
        LabelLayout layout;
        std::optional<TicketSize> size;
        QString hint;
        bool danger;
        QString printText;
        bool canPrint;
    };
    // The elements spell out Case because the loop deduces its list type from them, which bare
    // braces would not allow. Fields left out of a LabelsChoice keep their defaults, so an empty
    // choice means a 70 by 25 mm ticket. The receipt rows mark the width limit: on 80 mm paper 70
    // fits within 72 but 75 does not, and on 58 mm paper 50 already exceeds 48.
    for (const Case& each : {
             Case{"no label printer: an A4 page of shelf tickets at the device's size",
                  none,
                  {},
                  "page",
                  LabelLayout::shelfTicket,
                  TicketSize{70, 25},
                  a4,
                  false,
                  "Share or print",
                  true},
             Case{"a label printer comes first, as stickers of its own size",
                  labels(bench),
                  {},
                  "printer:bench",
                  LabelLayout::sticker,
                  TicketSize{50, 30},
                  "50 by 30 mm labels, as set for Back bench.",
                  false,
                  "Print on Back bench",
                  true},
             Case{"a label printer without a size cannot print",
                  labels(sizeless),
                  {},
                  "printer:bench",
                  LabelLayout::sticker,
                  std::nullopt,
                  "Set the size of the labels in Back bench first, under Sales, Setup, Printers.",
                  true,
                  "Print on Back bench",
                  false},
             Case{"a sheet takes its own label size",
                  none,
                  {.key = "sheet:Avery L7160"},
                  "sheet:Avery L7160",
                  LabelLayout::sticker,
                  TicketSize{63.5, 38.1},
                  "Print at 100%, not " + fit + ", on Avery L7160 sheets. Try a test sheet on plain paper first.",
                  false,
                  "Share or print",
                  true},
             Case{"a 70 mm ticket fits 80 mm paper",
                  receipts(counter),
                  {.key = "printer:counter"},
                  "printer:counter",
                  LabelLayout::shelfTicket,
                  TicketSize{70, 25},
                  "One per cut. Trim any spare paper.",
                  false,
                  "Print on Counter",
                  true},
             Case{"a 75 mm ticket is too wide for 80 mm paper",
                  receipts(counter),
                  {.key = "printer:counter", .ticketSize = {75, 25}},
                  "printer:counter",
                  LabelLayout::shelfTicket,
                  TicketSize{75, 25},
                  "Counter prints up to 72 mm across. Make the ticket shorter, or print on A4.",
                  true,
                  "Print on Counter",
                  false},
             Case{"58 mm paper never takes the shortest ticket",
                  receipts(narrow),
                  {.key = "printer:counter", .ticketSize = {50, 25}},
                  "printer:counter",
                  LabelLayout::shelfTicket,
                  TicketSize{50, 25},
                  "Counter prints up to 48 mm across. Make the ticket shorter, or print on A4.",
                  true,
                  "Print on Counter",
                  false},
             Case{"a chosen printer gone from the setup falls back to the label printer",
                  labels(bench),
                  {.key = "printer:counter"},
                  "printer:bench",
                  LabelLayout::sticker,
                  TicketSize{50, 30},
                  "50 by 30 mm labels, as set for Back bench.",
                  false,
                  "Print on Back bench",
                  true},
             Case{"a layout once chosen stays on another target",
                  labels(bench),
                  {.key = "page", .layout = LabelLayout::barcodeOnly},
                  "page",
                  LabelLayout::barcodeOnly,
                  TicketSize{70, 25},
                  a4,
                  false,
                  "Share or print",
                  true},
             Case{"nothing prints while a print runs",
                  none,
                  {.busy = true},
                  "page",
                  LabelLayout::shelfTicket,
                  TicketSize{70, 25},
                  a4,
                  false,
                  "Share or print",
                  false},
         }) {
        SCOPED_TRACE(each.name);
        // The choice is matched against targets built from the row's own setup. A key missing from
        // that list, like printer:counter when the setup holds just bench, therefore takes the
        // fallback path.
        const LabelsView view = labelsViewOf(labelTargetsOf(each.setup), each.choice);
        EXPECT_EQ(view.target.key, each.target);
        EXPECT_EQ(view.layout, each.layout);
        EXPECT_EQ(view.size, each.size);
        EXPECT_EQ(view.hint, each.hint);
        // Danger and canPrint are separate expectations: while busy, the view cannot print, yet
        // its hint is not marked as a danger.
        EXPECT_EQ(view.hintDanger, each.danger);
        EXPECT_EQ(view.printText, each.printText);
        EXPECT_EQ(view.canPrint, each.canPrint);
        // Sheets and label printers bring their own dimensions, so size fields are expected for
        // page and receipt targets alone.
        const bool ticketSized =
            view.target.kind == LabelTarget::Kind::page || view.target.kind == LabelTarget::Kind::receipt;
        EXPECT_EQ(view.sizeFields, ticketSized) << "only a ticket of the device's own size is typed in";
    }
}
