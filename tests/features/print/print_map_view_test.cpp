/*
 * Checks what the print map says and does on top of its layout: names, states and warnings of the
 * boxes, what fades when a register is lit, what a tap opens and which register is lit first. One
 * snapshot of a shop holds a sample of each state, and mapViewOf turns it into the view that the
 * tests question. Boxes are addressed by keys with a prefix for their sort, such as r: for a
 * register or p: for a printer, in the opacities and the taps alike.
 */
#include "print_setup_records.h"

#include "features/print/services/setup/print_map_view.h"

#include <gtest/gtest.h>

#include <limits>

using namespace brelvo;

namespace {

constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// Front (this device, on a Windcave terminal that does not answer), Bar, and Till 3 switched
// off. Counter answers and prints every register's receipts; Kitchen does not answer and prints
// Bar's drinks; the bar printer has no address yet; the cakes docket prints nowhere.
SetupSnapshot mapShop(std::optional<QString> thisRegister = QStringLiteral("r1"), bool frontOff = false)
{
    SetupSnapshot now;
    Site site;
    site.id = "s1";
    site.registers = {test::registerRecord("r1", "Front", frontOff), test::registerRecord("r2", "Bar"),
                      test::registerRecord("r3", "Till 3", true)};
    site.registers[0].paymentApi = StoredPaymentApi{{{"apiType", "windcave"}, {"stationId", "S1"}}};
    now.site = site;
    now.thisRegister = std::move(thisRegister);
    now.setup =
        PrintSetup({test::printerRecord("p1", "Counter", "10.0.0.5"), test::printerRecord("p2", "Kitchen", "10.0.0.6"),
                    test::printerRecord("p3", "Bar printer", "")},
                   {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"}),
                    test::jobRecord("j2", PrintJobKind::docket, "Drinks", {"p2"}, {"r2"}),
                    test::jobRecord("j3", PrintJobKind::docket, "Pizza", {"p3"}, {"r2"}, {}, false),
                    test::jobRecord("j4", PrintJobKind::docket, "Cakes", {}, {"r1"})});
    // Search results go by address. The bar printer has none, so it has no entry here and counts
    // as not connected rather than not answering.
    now.found = {{"10.0.0.5", true}, {"10.0.0.6", false}};
    // The key names the box of the terminal on the map, while the check's result below goes by
    // register.
    now.terminalKeys = {{"r1", QStringLiteral("windcave:S1")}};
    now.terminals = {{"r1", TerminalCheckResult{TerminalAnswer::offline, QStringLiteral("No answer")}}};
    return now;
}

// The second argument names a terminal from one of its registers; a fixed phrase shows in the
// tests that the name really comes from there.
PrintMapView mapViewOf(const SetupSnapshot& now)
{
    return printMapView(
        now, [](const Register& till) { return "Windcave for " + till.name; }, kUnbounded);
}

}  // namespace

TEST(PrintMapView, EachBoxSaysWhatItIsAndWhetherItWarns)
{
    const PrintMapView view = mapViewOf(mapShop());

    ASSERT_TRUE(view.terminals.contains("windcave:S1"));
    const MapTerminalLook terminal = view.terminals.value("windcave:S1");
    EXPECT_EQ(terminal.name, "Windcave for Front");
    EXPECT_EQ(terminal.status, (SetupStatus{StatusTone::fail, "No answer"}));
    EXPECT_TRUE(terminal.failing);

    struct Till {
        QString id;
        QString name;
        bool here;
        bool warned;
    };
    // Bar is not warned although its drinks printer gives no answer and its pizza job, which is
    // off, has a printer without an address. Front is warned because a job of its own has no
    // printer at all.
    for (const Till& each :
         {Till{"r1", "Front", true, true}, Till{"r2", "Bar", false, false}, Till{"r3", "Till 3  (off)", false, false}}) {
        SCOPED_TRACE(each.id.toStdString());
        const MapRegisterLook look = view.registers.value(each.id);
        EXPECT_EQ(look.name, each.name);
        EXPECT_EQ(look.here, each.here);
        EXPECT_EQ(look.warned, each.warned) << "Front's cakes print nowhere; a register switched off asks for nothing";
    }

    struct Printer {
        QString key;
        QString name;
        QString line;
        bool unanswered;
        bool notConnected;
        QString status;
    };
    // The empty key is the box for jobs without a printer. It is in the same table as the real
    // printers and has words of its own.
    for (const Printer& each :
         {Printer{"p1", "Counter", "10.0.0.5 · found", false, false, "Found"},
          Printer{"p2", "Kitchen", "10.0.0.6 · not found", true, false, "Not found from this device"},
          Printer{"p3", "Bar printer", "Not connected", false, true, "No address yet"},
          Printer{"", "No printer", "Prints nothing", false, true, "These print nowhere"}}) {
        SCOPED_TRACE(each.key.toStdString());
        ASSERT_TRUE(view.printers.contains(each.key));
        const MapPrinterLook look = view.printers.value(each.key);
        EXPECT_EQ(look.name, each.name);
        EXPECT_EQ(look.line, each.line);
        EXPECT_EQ(look.unanswered, each.unanswered);
        EXPECT_EQ(look.unreachable, each.unanswered) << "red only where this device got no answer";
        EXPECT_EQ(look.notConnected, each.notConnected);
        EXPECT_EQ(look.status.words, each.status);
    }
    EXPECT_EQ(view.rows.value("j:j3@p3").label, "Pizza  (off)");
    EXPECT_EQ(view.rows.value("j:j4@").label, "Cakes");
}

TEST(PrintMapView, ALitRegisterFadesWhatItDoesNotPrint)
{
    const PrintMapView view = mapViewOf(mapShop());
    struct Case {
        // No value means nothing is lit, and then everything keeps its full strength.
        std::optional<QString> lit;
        QStringList full;  // every other box faded
    };
    for (const Case& each : {Case{std::nullopt,
                                  {"r:r1", "r:r2", "r:r3", "t:windcave:S1", "p:p1", "p:p2", "p:p3", "p:", "j:j1@p1",
                                   "j:j2@p2", "j:j3@p3", "j:j4@"}},
                             Case{"r1", {"r:r1", "t:windcave:S1", "p:p1", "j:j1@p1", "p:", "j:j4@"}},
                             // Bar's wire to the bus lights the nowhere box too.
          Case{"r2", {"r:r2", "p:p1", "j:j1@p1", "p:p2", "j:j2@p2", "p:"}}}) {
        SCOPED_TRACE(each.lit.value_or("nothing lit").toStdString());
        // Front prints on the job for every register and on Cakes, so Bar's drinks fade. For Bar
        // the pizza row and its printer fade, since a job that is off has no wire to light them.
        const QHash<QString, double> opacities = view.opacities(each.lit);
        for (auto it = opacities.begin(); it != opacities.end(); ++it)
            EXPECT_DOUBLE_EQ(it.value(), each.full.contains(it.key()) ? 1.0 : PrintMapView::faded)
                << it.key().toStdString();
        // Three registers, one terminal, four printer boxes with the nowhere box, and four rows.
        // The loop above looks only at the keys it finds, so a missing box would show up here
        // alone.
        EXPECT_EQ(opacities.size(), 12);
        EXPECT_EQ(view.litWires(each.lit).has_value(), each.lit.has_value());
    }
}

TEST(PrintMapView, ATapOpensWhatItsBoxStandsFor)
{
    const PrintMapView view = mapViewOf(mapShop());
    using Opens = MapTap::Opens;
    struct Case {
        QString key;
        Opens opens;
        QString on;  // the printer, job or register it opens
        std::optional<QString> light;
        bool unlights;
    };
    // A printer that is not known opens nothing but does not put the light out either; only a tap
    // on the empty map does that. The register box both opens its window and lights up, while the
    // m: key of the same register opens its editing alone. A terminal is opened through the
    // register it serves.
    for (const Case& each : {Case{"p:p2", Opens::printerSheet, "p2", std::nullopt, false},
                             Case{"p:gone", Opens::nothing, "", std::nullopt, false},
                             Case{"j:j4@", Opens::printSlot, "j4", std::nullopt, false},
                             Case{"m:r2", Opens::registerEdit, "r2", std::nullopt, false},
                             Case{"r:r2", Opens::registerWindow, "r2", "r2", false},
                             Case{"t:windcave:S1", Opens::terminal, "r1", std::nullopt, false},
                             Case{"", Opens::nothing, "", std::nullopt, true}}) {
        SCOPED_TRACE(each.key.toStdString());
        const MapTap tap = view.tapOf(each.key);
        EXPECT_EQ(tap.opens, each.opens);
        // Takes the first target that is set and reads its id, or an empty string when the tap has
        // none.
        const QString on = tap.printer ? tap.printer->id : tap.job ? tap.job->id : tap.till ? tap.till->id : QString();
        EXPECT_EQ(on, each.on);
        EXPECT_EQ(tap.light, each.light);
        EXPECT_EQ(tap.unlights, each.unlights);
    }
}

TEST(PrintMapView, TheMapFirstLightsThisDevicesRegisterWhenItIsOn)
{
    struct Case {
        const char* name;
        SetupSnapshot now;
        std::optional<QString> lit;
    };
    // Till 3 is off in every snapshot and the argument switches Front off, so Bar is the last one
    // to turn off by hand.
    SetupSnapshot noneOn = mapShop(std::nullopt, true);
    noneOn.site->registers[1].switchedOff = true;
    for (const Case& each : {Case{"this device's register", mapShop(), "r1"},
                             Case{"this device's register is off: the first on", mapShop("r1", true), "r2"},
                             Case{"a device without a register: the first on", mapShop(std::nullopt), "r1"},
                             Case{"every register off", noneOn, std::nullopt}}) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(mapViewOf(each.now).firstLit, each.lit);
    }
}
