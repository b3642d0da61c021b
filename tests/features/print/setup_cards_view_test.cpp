/*
 * Checks the looks computed for the cards of the setup screen: registerCardLook for a register,
 * printerPoolLooks and poolPrinterLook for printers. Each test builds a snapshot with setupShop,
 * adjusts it where needed and compares the returned look. linesOf flattens the lines of either
 * card into strings, with tapName giving the words for the tap, so that text, order, tap target
 * and job grouping are covered by one comparison. Where the number of registers changes the
 * result, a shop cut down to one register is checked after the table.
 */
#include "setup_shop.h"

#include "features/print/services/setup/setup_cards_view.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

QString tapName(SetupLineLook::Tap tap)
{
    switch (tap) {
    case SetupLineLook::Tap::receiptPrinter: return "choose receipts";
    case SetupLineLook::Tap::printSlot: return "choose printer";
    case SetupLineLook::Tap::jobDialog: return "edit";
    }
    return {};
}

// Each line as "title | detail | ... -> what a tap opens (the job and its group)".
QStringList linesOf(const QList<SetupLineLook>& lines)
{
    QStringList shown;
    for (const SetupLineLook& line : lines) {
        QString text = QStringList(QStringList{line.title} + line.details).join(" | ") + " -> " + tapName(line.tap);
        if (line.job) {
            // The line's own job leads and the siblings follow, so j1+j2 means one line that
            // stands for two jobs, with j1 as its head.
            QStringList group{line.job->id};
            for (const PrintJob& sibling : line.siblings)
                group << sibling.id;
            text += " " + group.join("+");
        }
        shown << text;
    }
    return shown;
}

// Answers with the same name for each register, so the expected titles do not depend on a
// register's settings.
QString noTerminalName(const Register&)
{
    return "Windcave";
}

}  // namespace

// In the grouped case both registers have their own receipt job on p1. The card of r2 shows them
// as one line headed by j1, although r2's own job is j2, and the drawer note names Front, the
// other register.
TEST(SetupCardsView, ARegistersCardListsWhatASaleThereSendsAndWhereATapGoes)
{
    using brelvo::test::jobRecord;
    struct Case {
        const char* name;
        QList<PrintJob> jobs;
        QString registerId;
        QStringList lines;
    };
    // Starts with the separator linesOf puts between details, because the drawer note is a detail
    // of its own after the printers. The rows add the other register's name and a full stop.
    const QString drawer = " | Its cash drawer also opens for cash sales at ";
    for (
        const Case& expected : {
            Case{"no receipts", {}, "r1", {"No receipts. Tap to choose a printer. -> choose receipts"}},
            Case{"one receipt job for both, its drawer shared",
                 {jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"})},
                 "r1",
                 {"Receipts | On Counter" + drawer + "Bar. -> edit j1"}},
            Case{
                "a docket without a printer, a paused receipt job",
                {jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p3"}, {"r2"}, {}, false),
                 jobRecord("j2", PrintJobKind::docket, "Drinks", {}, {"r2"})},
                "r2",
                {"Receipts · off | On Kitchen -> edit j1",
                 "Dockets · Drinks: everything on the order | No printer yet. Tap to choose one. -> choose printer j2"}},
            Case{"receipts on one printer for each register: one group, headed by its first",
                 {jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"}, {"r1"}),
                  jobRecord("j2", PrintJobKind::receipt, "Receipts", {"p1"}, {"r2"})},
                 "r2",
                 {"Receipts | On Counter" + drawer + "Front. -> edit j1+j2"}},
            Case{"a register switched off shares no drawer; dockets follow receipts",
                 {jobRecord("j2", PrintJobKind::docket, "Drinks", {"p2"}),
                  jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1", "p2"})},
                 "r1",
                 {"Receipts | On Counter, Bar printer" + drawer + "Bar. -> edit j1",
                  "Dockets · Drinks: everything on the order | On Bar printer -> edit j2"}},
        }) {
        SCOPED_TRACE(expected.name);
        const SetupSnapshot now = test::setupShop(expected.jobs);
        const std::optional<Register> till = now.registerById(expected.registerId);
        ASSERT_TRUE(till);
        const RegisterCardLook look = registerCardLook(now, *till, &noTerminalName);
        EXPECT_EQ(linesOf(look.lines), expected.lines);
        EXPECT_EQ(look.thisDevice, expected.registerId == "r1");
        // With two registers in the shop, a new docket starts out for the card's own register
        // only.
        EXPECT_EQ(look.docketFor, QStringList{expected.registerId});
    }
}

TEST(SetupCardsView, ARegistersTerminalSaysWhatFailsOrWhoShares)
{
    struct Case {
        const char* name;
        std::optional<StoredPaymentApi> api;
        std::optional<TerminalCheckResult> check;
        QString title;
        QString note;
        bool warns;
    };
    const StoredPaymentApi windcave{{{"apiType", "windcave"}, {"stationId", "S1"}}};
    for (const Case& expected : {
             Case{"none", std::nullopt, TerminalCheckResult{TerminalAnswer::notSetUp},
                  "No card terminal. Tap to set one up.", "", false},
             Case{"online and shared", windcave, TerminalCheckResult{TerminalAnswer::online}, "Card terminal: Windcave",
                  "Shared with Bar", false},
             Case{"offline: its reason before the sharing", windcave,
                  TerminalCheckResult{TerminalAnswer::offline, QString("Not answering")}, "Card terminal: Windcave",
                  "Not answering", true},
         }) {
        SCOPED_TRACE(expected.name);
        SetupSnapshot now = test::setupShop({});
        now.site->registers[0].paymentApi = expected.api;
        now.site->registers[1].paymentApi = windcave;
        now.terminals = {{"r1", expected.check}};
        // Front and Bar hold the same key when Front has a terminal, as registers sharing one do;
        // without one Front's key is empty. The optional is spelled out because a string literal
        // and nullopt have no common type for the conditional.
        now.terminalKeys = {{"r1", expected.api ? std::optional<QString>("windcave:S1") : std::nullopt},
                            {"r2", QString("windcave:S1")}};
        const RegisterCardLook look = registerCardLook(now, now.site->registers[0], &noTerminalName);
        EXPECT_EQ(look.terminalTitle, expected.title);
        // The note carries one message: when Front is offline it still shares with Bar, yet the
        // reason wins and the warning is set.
        EXPECT_EQ(look.terminalNote, expected.note);
        EXPECT_EQ(look.terminalNoteWarns, expected.warns);
    }
    // One register alone: a new docket serves every register.
    SetupSnapshot alone = test::setupShop({});
    alone.site->registers.removeLast();
    EXPECT_TRUE(registerCardLook(alone, alone.site->registers[0], &noTerminalName).docketFor.isEmpty());
}

TEST(SetupCardsView, APrinterCardSaysWhetherItAnswersWhatItPrintsAndWhatItMayStillTake)
{
    using brelvo::test::jobRecord;
    // j1 and j2 differ only in id and register, so p1 shows them as one line for Front and Bar. j3
    // is off but still listed, on both p1 and p3, since it names both.
    const QList<PrintJob> jobs{jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"}, {"r1"}),
                               jobRecord("j2", PrintJobKind::receipt, "Receipts", {"p1"}, {"r2"}),
                               jobRecord("j3", PrintJobKind::docket, "Drinks", {"p1", "p3"}, {"r2"}, {}, false),
                               jobRecord("j4", PrintJobKind::label, "Labels", {"p3"})};
    struct Case {
        QString printerId;
        QString subtitle;
        bool warns;
        bool findIt;
        QStringList lines;
        bool addReceipts;
        bool useForLabels;
    };
    const SetupSnapshot now = test::setupShop(jobs);
    const QList<PoolPrinterLook> looks = printerPoolLooks(now);
    // Guards the indexing below, which pairs the rows with the looks by position.
    ASSERT_EQ(looks.size(), 3);
    for (qsizetype at = 0;
         const Case& expected : {
             // The status words are taken from the snapshot, so this test checks that they follow
             // the address and leaves their wording open.
             Case{"p1",
                  "10.0.0.5 · " + now.statusOf(*now.setup.printer("p1")).words,
                  false,
                  false,
                  {"Receipts | For Front, Bar -> edit j1+j2",
                   "Dockets · Drinks: everything on the order · off | From Bar -> edit j3"},
                  false,
                  false},
             Case{"p2", "No address", false, true, {}, true, true},
             Case{"p3",
                  "10.0.0.6 · " + now.statusOf(*now.setup.printer("p3")).words,
                  true,
                  true,
                  {"Dockets · Drinks: everything on the order · off | From Bar -> edit j3", "Labels -> edit j4"},
                  true,
                  false},
         }) {
        const PoolPrinterLook& look = looks[at++];
        SCOPED_TRACE(expected.printerId.toStdString());
        EXPECT_EQ(look.printer.id, expected.printerId);
        EXPECT_EQ(look.subtitle, expected.subtitle);
        EXPECT_EQ(look.subtitleWarns, expected.warns);
        EXPECT_EQ(look.findIt, expected.findIt);
        EXPECT_EQ(linesOf(look.lines), expected.lines);
        // Receipts are offered where none are printed yet, on p2 and p3; labels only on p2, which
        // has no lines at all.
        EXPECT_EQ(look.addReceipts, expected.addReceipts);
        EXPECT_EQ(look.useForLabels, expected.useForLabels);
    }
    // One register alone: the lines name no register.
    SetupSnapshot alone = test::setupShop({jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"})});
    alone.site->registers.removeLast();
    EXPECT_EQ(linesOf(poolPrinterLook(alone, *alone.setup.printer("p1")).lines), QStringList{"Receipts -> edit j1"});
}
