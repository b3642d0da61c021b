/*
 * Checks the print setup model from its JSON form through to the choice of printer. Small builder
 * functions make printers, jobs, legacy entries and registers in memory, and the tests compare
 * what the model derives from them. Reading and writing come first, then naming, then routing from
 * a job's ids to printers that can be reached. The last tests build a setup out of a legacy site
 * and work out what prints when a sale is paid. An empty register or category list on a job means
 * no restriction, which the routing, filtering and payment tests build on.
 */
#include "exceptions/format_exception.h"
#include "features/print/model/print_setup.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Malformed text gives an empty object here instead of an error, so a typo in a test's JSON shows
// up as missing keys.
QJsonObject parsed(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

PrinterDevice printerAt(const QString& id, const QString& address, const QString& name = QStringLiteral("P"))
{
    PrinterDevice printer;
    printer.id = id;
    printer.name = name;
    printer.address = address;
    return printer;
}

// Fields not passed in keep the PrintJob defaults, which the routing tests rely on: such a job is
// switched on, not removed and does not print by itself. Leaving out registerIds makes a job for
// all registers.
PrintJob jobOf(const QString& id, PrintJobKind kind, QStringList printerIds, QStringList registerIds = {})
{
    PrintJob job;
    job.id = id;
    job.kind = kind;
    job.printerIds = std::move(printerIds);
    job.registerIds = std::move(registerIds);
    return job;
}

}  // namespace

struct AddressCase {
    const char* address;
    const char* ip;
    int port;
};
class PrinterAddress : public ::testing::TestWithParam<AddressCase> {};
TEST_P(PrinterAddress, SplitsHostAndPortWith9100WhenThePortIsMissingOrNoNumber)
{
    const PrinterDevice printer = printerAt("p", GetParam().address);
    EXPECT_EQ(printer.ip(), QString::fromUtf8(GetParam().ip));
    EXPECT_EQ(printer.port(), GetParam().port);
}
INSTANTIATE_TEST_SUITE_P(Addresses, PrinterAddress,
                         ::testing::Values(AddressCase{"10.0.0.7", "10.0.0.7", 9100},
                                           AddressCase{"10.0.0.7:9101", "10.0.0.7", 9101},
                                           AddressCase{"10.0.0.7:abc", "10.0.0.7", 9100}, AddressCase{"", "", 9100}));

TEST(PrintSetupJson, ReadsFillTheDefaultsBackAndWritesLeaveThemOut)
{
    // A fractional paper width is cut, not rounded, so 58.9 reads as 58.
    const PrinterDevice printer = PrinterDevice::fromJson(parsed(R"({"id":"p1","paperWidth":58.9})"));
    EXPECT_EQ(printer.paperWidth, 58);
    EXPECT_EQ(printer.name, QString());
    EXPECT_EQ(PrinterDevice::fromJson(parsed(R"({"id":"p2"})")).paperWidth, 80);
    // Name and address are written even when empty, while an unset label width, removal mark and
    // last edit leave no key behind.
    EXPECT_EQ(printer.toJson(), parsed(R"({"id":"p1","name":"","address":"","paperWidth":58})"));
    PrinterDevice label = printer;
    // Unlike the paper width, the label width keeps its fraction, so 62.5 must come back equal
    // after a write and a read.
    label.labelWidthMm = 62.5;
    label.removed = true;
    label.lastEdit = QStringLiteral("2026-12-16T10:00:00.000+13:00#u1");
    EXPECT_EQ(PrinterDevice::fromJson(label.toJson()), label);

    // Two lenient cases: "Receipt" with a capital matches no kind and falls back to docket, and a
    // plain string in place of the printer list counts as no printers.
    const PrintJob job = PrintJob::fromJson(parsed(R"({"id":"j1","kind":"Receipt","printerIds":"p1"})"));
    EXPECT_EQ(job.kind, PrintJobKind::docket);  // kinds match exactly
    EXPECT_TRUE(job.on);
    EXPECT_TRUE(job.printerIds.isEmpty());  // not a list: none
    // The printer list is written even when empty, but empty register and category lists, auto
    // when false and on when true are all left out.
    EXPECT_EQ(job.toJson(), parsed(R"({"id":"j1","kind":"docket","name":"","printerIds":[]})"));
    PrintJob full = job;
    full.kind = PrintJobKind::label;
    full.registerIds = {QStringLiteral("r1")};
    full.categories = {QStringLiteral("c1")};
    full.autoPrint = true;
    full.on = false;
    // With each of these fields away from its default, their keys appear. The autoPrint field is
    // stored under "auto".
    EXPECT_EQ(full.toJson(), parsed(R"({"id":"j1","kind":"label","name":"","printerIds":[],"registerIds":["r1"],
                                        "categories":["c1"],"auto":true,"on":false})"));
    EXPECT_EQ(PrintJob::fromJson(full.toJson()), full);
}

TEST(PrintSetupJson, AWronglyTypedValueFailsTheRead)
{
    // Strict cases: a number as the name, a non-string inside a real printer list, a missing id
    // and a string for a flag. The list case differs from a value that is no list at all, which
    // reads as empty.
    for (const char* json : {R"({"id":"j1","name":5})", R"({"id":"j1","printerIds":["p1",2]})", R"({"name":"x"})",
                             R"({"id":"j1","auto":"yes"})"})
        EXPECT_THROW(PrintJob::fromJson(parsed(json)), FormatException) << json;
    EXPECT_THROW(PrinterDevice::fromJson(parsed(R"({"id":"p1","address":9100})")), FormatException);
}

TEST(PrintJob, LabelHeadingAndThePlaceItPrintsAt)
{
    // Without a name the label falls back to the plural of the kind, and there is no heading to
    // print.
    PrintJob docket = jobOf("j1", PrintJobKind::docket, {});
    EXPECT_EQ(docket.label(), QStringLiteral("Dockets"));
    EXPECT_EQ(docket.heading(), std::nullopt);
    docket.name = QStringLiteral("  Kitchen dockets ");
    EXPECT_EQ(docket.label(), QStringLiteral("Kitchen dockets"));
    const PrinterDevice kitchen = printerAt("p1", "10.0.0.7", QStringLiteral("kitchen printer"));
    const PrinterDevice bar = printerAt("p2", "10.0.0.8", QStringLiteral("Bar"));
    // The heading is dropped where the printer already says the same place: "Kitchen dockets" adds
    // nothing on "kitchen printer", despite the different case and last word. On "Bar", or with no
    // printer known, it stays.
    EXPECT_EQ(docket.headingOn(&kitchen), std::nullopt);
    EXPECT_EQ(docket.headingOn(&bar), QStringLiteral("Kitchen dockets"));
    EXPECT_EQ(docket.headingOn(nullptr), QStringLiteral("Kitchen dockets"));
    // Even a named receipt job has no heading; the name alone is not enough, the kind counts too.
    PrintJob receipt = jobOf("j2", PrintJobKind::receipt, {});
    receipt.name = QStringLiteral("Front");
    EXPECT_EQ(receipt.heading(), std::nullopt);
    EXPECT_EQ(jobOf("j3", PrintJobKind::label, {}).label(), QStringLiteral("Labels"));

    // Trailing kind and printer words are stripped one after another, so "Kitchen Receipts
    // printer" loses two. A name made only of such a word is kept, since nothing would remain, and
    // "Docketsroom" stays because only whole words count.
    EXPECT_EQ(placeName(QStringLiteral("Kitchen Receipts printer")), QStringLiteral("Kitchen"));
    EXPECT_EQ(placeName(QStringLiteral(" Dockets ")), QStringLiteral("Dockets"));
    EXPECT_EQ(placeName(QStringLiteral("Docketsroom")), QStringLiteral("Docketsroom"));
}

TEST(PrintSetup, RoutesOnlyLiveJobsOnLivePrintersWithAnAddress)
{
    PrinterDevice removed = printerAt("gone", "10.0.0.9");
    removed.removed = true;
    PrintJob paused = jobOf("paused", PrintJobKind::docket, {"kitchen"});
    paused.on = false;
    PrintJob removedJob = jobOf("removedJob", PrintJobKind::docket, {"kitchen"});
    removedJob.removed = true;
    // The first job lists each kind of bad entry: an unknown id, a removed printer, a printer
    // whose address is only a space, and the same printer twice.
    const PrintSetup setup({printerAt("kitchen", "10.0.0.7"), printerAt("bar", " "),
                            printerAt("front", "10.0.0.8:9101"), removed},
                           {jobOf("all", PrintJobKind::docket, {"kitchen", "missing", "gone", "bar", "kitchen"}),
                            jobOf("r1only", PrintJobKind::docket, {"front"}, {"r1"}), paused, removedJob,
                            jobOf("receipts", PrintJobKind::receipt, {"front", "bar"}),
                            jobOf("receipts2", PrintJobKind::receipt, {"front"}, {"r2"}),
                            jobOf("labels", PrintJobKind::label, {"kitchen"})});

    // Removed entries are hidden from both lists, so four printers become three and seven jobs
    // become six. The paused job still counts among the six; it is only kept out of the targets.
    EXPECT_EQ(setup.printers().size(), 3);
    EXPECT_EQ(setup.jobs().size(), 6);
    EXPECT_EQ(setup.printer("gone"), std::nullopt);
    QStringList all;
    for (const PrinterDevice& printer : setup.printersOf(setup.jobs()[0]))
        all << printer.id;
    // Looking up a job's printers skips the missing and the removed one but keeps the job's order,
    // the repeat and "bar", which has no usable address. That last check is made only when targets
    // are built.
    EXPECT_EQ(all, (QStringList{"kitchen", "bar", "kitchen"}));

    // Writes each target as job@printer, so one comparison covers which jobs were chosen, where
    // they go and in what order.
    const auto targetIds = [&](PrintJobKind kind, std::optional<QString> registerId) {
        QStringList ids;
        for (const PrintTarget& target : setup.targets(kind, registerId))
            ids << target.job.id + QLatin1Char('@') + target.printer.id;
        return ids;
    };
    // "bar" drops out for want of an address, and the repeated "kitchen" gives two targets. With
    // no register given, a job tied to certain registers is not chosen, so "r1only" is absent.
    EXPECT_EQ(targetIds(PrintJobKind::docket, std::nullopt), (QStringList{"all@kitchen", "all@kitchen"}));
    EXPECT_EQ(targetIds(PrintJobKind::docket, QStringLiteral("r1")),
              (QStringList{"all@kitchen", "all@kitchen", "r1only@front"}));
    EXPECT_EQ(targetIds(PrintJobKind::label, std::nullopt), (QStringList{"labels@kitchen"}));
    EXPECT_EQ(setup.labelTargets().size(), 1);
    EXPECT_EQ(setup.targets(PrintJobKind::receipt, QStringLiteral("r1"))[0].port(), 9101);

    const auto printerIds = [](const QList<PrinterDevice>& printers) {
        QStringList ids;
        for (const PrinterDevice& printer : printers)
            ids << printer.id;
        return ids;
    };
    // Two receipt jobs reach "front" for r2, but it is listed once, unlike the repeated targets
    // above. Passing true also brings in "bar", the printer without an address.
    EXPECT_EQ(printerIds(setup.receiptPrinters(QStringLiteral("r2"))), QStringList{"front"});
    EXPECT_EQ(printerIds(setup.receiptPrinters(QStringLiteral("r2"), true)), (QStringList{"front", "bar"}));

    // A setup holding nothing but a removed printer is not empty, so isEmpty looks at the removed
    // entries too.
    EXPECT_FALSE(PrintSetup({removed}, {}).isEmpty());
    EXPECT_TRUE(PrintSetup::empty().isEmpty());
}

TEST(PrintTarget, ItemsOfTheJobsCategoriesOnly)
{
    PrintTarget target{jobOf("j", PrintJobKind::docket, {}), printerAt("p", "10.0.0.7")};
    const QList<QString> items{"drinks:tea", "food:pie", "drinks:flat white"};
    const std::function<QString(const QString&)> categoryOf = [](const QString& item) {
        return item.section(':', 0, 0);
    };
    // No categories on the job means all items pass. Once "drinks" is set, only items whose text
    // before the colon matches remain, in their original order.
    EXPECT_EQ(target.itemsFor(items, categoryOf), items);
    target.job.categories = {QStringLiteral("drinks")};
    EXPECT_EQ(target.itemsFor(items, categoryOf), (QList<QString>{"drinks:tea", "drinks:flat white"}));
}

TEST(WhenPaidRules, AJobPrintsByItselfWhenARegisterItTakesPrintsItsKindWhenPaid)
{
    // The second value in WhenPaid is for receipts: r1 prints receipts when paid but dockets when
    // tapped, and r2 is the reverse, with dockets going out as payment starts.
    const WhenPaidByRegister choices{{QStringLiteral("r1"), WhenPaid{DocketTiming::whenTapped, true}},
                                     {QStringLiteral("r2"), WhenPaid{DocketTiming::asPaymentStarts, false}}};
    // A job without a register list takes them all, so r1 alone is enough to make it true. Bound
    // to r2 only, the next job finds no register that prints receipts when paid.
    EXPECT_TRUE(autoFor(jobOf("a", PrintJobKind::receipt, {}), choices));
    EXPECT_FALSE(autoFor(jobOf("b", PrintJobKind::receipt, {}, {"r2"}), choices));
    // Printing as payment starts counts as printing when paid for dockets.
    EXPECT_TRUE(autoFor(jobOf("c", PrintJobKind::docket, {}, {"r2"}), choices));
    // r1 prints dockets when tapped and r3 has no entry in the choices; an unknown register adds
    // nothing, so the answer is false.
    EXPECT_FALSE(autoFor(jobOf("d", PrintJobKind::docket, {}, {"r1", "r3"}), choices));
    EXPECT_FALSE(autoFor(jobOf("e", PrintJobKind::docket, {}), {}));
}

namespace {

Printer legacyPrinter(const QString& id, const QString& name, const QString& address, const QString& type)
{
    Printer printer;
    printer.id = id;
    printer.name = name;
    printer.address = address;
    printer.type = type;
    return printer;
}

Register till(const QString& id, std::optional<QString> receiptPrinterId = std::nullopt, bool off = false)
{
    Register made;
    made.id = id;
    made.name = id;
    made.receiptPrinterId = std::move(receiptPrinterId);
    made.switchedOff = off;
    return made;
}

}  // namespace

TEST(PrintSetupJson, TheJobsTemplateKeepsItsWordingAndLeavesOutWhatIsUnset)
{
    PrintJob job = jobOf("j1", PrintJobKind::receipt, {"p1"});
    PrintTemplate wording;
    wording.title = QStringLiteral("Harbour Cafe");
    wording.footer = QStringLiteral("Thank you\nSee you soon");
    wording.gstNumber = QStringLiteral("123-456-789");
    job.printTemplate = wording;
    // This comparison has to run before linesAtTop is set, as it proves that an unset value writes
    // no key.
    EXPECT_EQ(job.toJson().value("template").toObject(),
              parsed(R"({"title":"Harbour Cafe","footer":"Thank you\nSee you soon","gstNumber":"123-456-789"})"));
    wording.linesAtTop = 2;
    job.printTemplate = wording;
    EXPECT_EQ(PrintJob::fromJson(job.toJson()), job);
    // Cut like the paper width: 3.7 lines become 3.
    EXPECT_EQ(PrintJob::fromJson(parsed(R"({"id":"j1","template":{"linesAtTop":3.7}})")).printTemplate->linesAtTop, 3);
    EXPECT_THROW(PrintJob::fromJson(parsed(R"({"id":"j1","template":"Harbour"})")), FormatException);
    EXPECT_THROW(PrintJob::fromJson(parsed(R"({"id":"j1","template":{"title":7}})")), FormatException);
}

TEST(PrintSetupFromSite, OneDevicePerAddressAndOneJobPerLegacyPrinter)
{
    Site site;
    site.registers = {till("r1", QStringLiteral("front")), till("r2", QStringLiteral("front")),
                      till("r3", QStringLiteral("u1")), till("off", QStringLiteral("elsewhere"), true)};
    Printer kitchen =
        legacyPrinter("k1", QStringLiteral("Kitchen"), QStringLiteral("10.0.0.7"), QStringLiteral("docket"));
    kitchen.categories = {QStringLiteral("food")};
    kitchen.autoPrint = true;
    kitchen.paperWidth = 58;
    // The spaces around the address must not hide that this is the kitchen device, so the two
    // entries share one printer.
    Printer front = legacyPrinter("front", QStringLiteral("Kitchen receipts"), QStringLiteral(" 10.0.0.7 "),
                                  QStringLiteral("receipt"));
    PrintTemplate wording;
    wording.header = QStringLiteral("Harbour Cafe");
    front.printTemplate = wording;
    Printer unnamed = legacyPrinter("u1", QStringLiteral("Spare"), QString(), QStringLiteral("receipt"));
    Printer labels =
        legacyPrinter("l1", QStringLiteral("Label printer"), QStringLiteral("10.0.0.9"), QStringLiteral("label"));
    labels.categories = {QStringLiteral("food")};
    labels.labelWidthMm = 62;
    // The capital in "Receipt" matches no kind, so this entry becomes a docket job.
    Printer odd = legacyPrinter("x1", QStringLiteral("Bar"), QStringLiteral("10.0.0.8"), QStringLiteral("Receipt"));
    site.printers = {kitchen, front, unnamed, labels, odd};

    const PrintSetup setup = PrintSetup::fromSite(site);
    ASSERT_EQ(setup.allPrinters().size(), 4);  // 10.0.0.7 is one device for two entries
    // The first entry at an address gives the shared device its id, name and paper width; the
    // later one adds only a job.
    EXPECT_EQ(setup.allPrinters()[0].id, QStringLiteral("k1"));
    EXPECT_EQ(setup.allPrinters()[0].name, QStringLiteral("Kitchen"));
    EXPECT_EQ(setup.allPrinters()[0].paperWidth, 58);
    // An entry with no address still gets a device of its own.
    EXPECT_EQ(setup.allPrinters()[1].address, QString());
    // The device takes the place name, so "Label printer" is shortened to "Label".
    EXPECT_EQ(setup.allPrinters()[2].name, QStringLiteral("Label"));
    EXPECT_EQ(setup.allPrinters()[2].labelWidthMm, 62);

    ASSERT_EQ(setup.allJobs().size(), 5);
    const PrintJob& docket = setup.allJobs()[0];
    EXPECT_EQ(docket.kind, PrintJobKind::docket);
    EXPECT_EQ(docket.printerIds, QStringList{"k1"});
    EXPECT_EQ(docket.categories, QStringList{"food"});
    EXPECT_TRUE(docket.autoPrint);
    const PrintJob& receipts = setup.allJobs()[1];
    EXPECT_EQ(receipts.name, QStringLiteral("Kitchen receipts"));  // the job keeps the whole name
    // The job points at the shared device k1, not at its own entry's id "front", which no longer
    // names a printer in the setup.
    EXPECT_EQ(receipts.printerIds, QStringList{"k1"});
    EXPECT_EQ(receipts.registerIds, (QStringList{"r1", "r2"}));  // r3 prints on the spare one
    EXPECT_EQ(receipts.printTemplate, wording);
    // The switched-off register is never counted.
    EXPECT_EQ(setup.allJobs()[2].registerIds, QStringList{"r3"});
    // The legacy label entry listed "food", but a label job takes over no categories.
    EXPECT_TRUE(setup.allJobs()[3].categories.isEmpty());
    EXPECT_EQ(setup.allJobs()[4].kind, PrintJobKind::docket);  // types match exactly

    // Every on register names the one receipt printer: a job for all; none names it: paused.
    site.printers = {front, legacyPrinter("other", QStringLiteral("Other"), QStringLiteral("10.0.0.5"),
                                          QStringLiteral("receipt"))};
    site.registers = {till("r1", QStringLiteral("front")), till("r2", QStringLiteral("front"))};
    const PrintSetup named = PrintSetup::fromSite(site);
    EXPECT_TRUE(named.allJobs()[0].on);
    EXPECT_TRUE(named.allJobs()[0].registerIds.isEmpty());
    // An empty register list would mean all registers, so being switched off is what keeps this
    // unnamed printer from getting every receipt.
    EXPECT_FALSE(named.allJobs()[1].on);
    EXPECT_TRUE(named.allJobs()[1].registerIds.isEmpty());

    EXPECT_TRUE(PrintSetup::fromSite(Site()).isEmpty());
    const PrinterDevice entry = PrinterDevice::ofEntry(front);
    EXPECT_EQ(entry.address, QStringLiteral(" 10.0.0.7 "));  // as entered
    EXPECT_EQ(entry.name, QStringLiteral("Kitchen receipts"));
}

TEST(WhenPaidRules, TheRegistersOwnFlagsWinOverTheJobs)
{
    PrintJob docket = jobOf("d", PrintJobKind::docket, {"p"});
    docket.autoPrint = true;
    PrintJob plain = jobOf("d2", PrintJobKind::docket, {"p"});
    PrintJob receipt = jobOf("r", PrintJobKind::receipt, {"p"});
    receipt.autoPrint = true;
    const PrintSetup setup({printerAt("p", "10.0.0.7")}, {docket, plain, receipt});

    // With none of its own flags set, the register follows the jobs: one docket job and the
    // receipt job print by themselves. The second argument then decides between as payment starts
    // and when paid.
    Register unset = till("r1");
    EXPECT_EQ(setup.whenPaid(unset, true), (WhenPaid{DocketTiming::asPaymentStarts, true}));
    EXPECT_EQ(setup.whenPaid(unset, false), (WhenPaid{DocketTiming::whenPaid, true}));
    EXPECT_EQ(setup.printedWhenPaid(PrintJobKind::docket, &unset).size(), 1);
    Register own = unset;
    own.docketsWhenPaid = true;
    own.docketsAsPaymentStarts = false;
    own.receiptsWhenPaid = false;
    // The register's false for docketsAsPaymentStarts beats the true passed in, and its false for
    // receipts beats the receipt job's autoPrint.
    EXPECT_EQ(setup.whenPaid(own, true), (WhenPaid{DocketTiming::whenPaid, false}));
    // The register's flag covers the whole kind: both docket jobs print, also the one without
    // autoPrint, where the unset register got only one.
    EXPECT_EQ(setup.printedWhenPaid(PrintJobKind::docket, &own).size(), 2);
    EXPECT_TRUE(setup.printedWhenPaid(PrintJobKind::receipt, &own).isEmpty());
    own.docketsWhenPaid = false;
    EXPECT_EQ(setup.whenPaid(own, true).dockets, DocketTiming::whenTapped);
    // With no register at all, the jobs' own autoPrint decides, so the receipt job is back.
    EXPECT_EQ(setup.printedWhenPaid(PrintJobKind::receipt, nullptr).size(), 1);
}
