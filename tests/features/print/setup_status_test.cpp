/*
 * Checks the verdicts the setup views show for a register, a job, a printer and a card terminal,
 * each one a tone with a line of text. A fixture holds a small site and its print setup, and each
 * case hands in its own answers about which printers were found, so no device is asked. The
 * parameterised cases rank the parts of one register against each other; the tests after them
 * cover suggestions, jobs, single printers and terminals. The last test stands apart from the
 * fixture and works out from one key per register which registers share a terminal.
 */
#include "print_setup_records.h"

#include "features/print/model/setup_status.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Front prints receipts on Counter (found) and dockets on Kitchen; Bar is switched off. Which
// printers answer is each case's own.
class SetupVerdicts : public ::testing::Test {
protected:
    // The tests rely on the order here: registers[0] is Front and registers[1] is Bar, whose third
    // argument switches it off.
    SetupVerdicts()
    {
        Site made;
        made.id = "s1";
        made.registers = {test::registerRecord("r1", "Front"), test::registerRecord("r2", "Bar", true)};
        site = made;
    }
    // Turns a table into a lookup with three outcomes: true for found, false for not found, and
    // nullopt for an address the table lacks, which the verdicts show as "Checking". So
    // answers({}) means no printer has been heard from yet. The lambda keeps its own copy of the
    // table and may outlive this call.
    PrinterFoundLookup answers(QHash<QString, bool> by)
    {
        return [by](const QString& address) -> std::optional<bool> {
            if (!by.contains(address))
                return std::nullopt;
            return by.value(address);
        };
    }
    // No job names Spare, so its blank address does not weigh on Front, which can still be
    // "Working". The {"c1"} on the docket job matters as well: without it the job would count as
    // one that takes everything and add a suggestion to each verdict.
    PrintSetup setup{{test::printerRecord("p1", "Counter", "10.0.0.5"),
                      test::printerRecord("p2", "Kitchen", "10.0.0.6"), test::printerRecord("p3", "Spare", "   ")},
                     {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"}),
                      test::jobRecord("j2", PrintJobKind::docket, "Kitchen", {"p2"}, {}, {"c1"})}};
    std::optional<Site> site;
};

// An empty terminal means its check is still running, which is not the same as an answer of
// notSetUp. An address left out of found is likewise still being checked.
struct RegisterCase {
    const char* name;
    std::optional<TerminalCheckResult> terminal;
    QHash<QString, bool> found;
    SetupStatus expected;
};

// Both bases are needed: SetupVerdicts brings the shop but derives from the plain Test, which
// carries no parameter.
class RegisterVerdict : public SetupVerdicts, public ::testing::WithParamInterface<RegisterCase> {};

TEST_P(RegisterVerdict, IsTheFirstOfTheWorst)
{
    const RegisterCase& c = GetParam();
    EXPECT_EQ(registerStatus(setup, site, site->registers[0], c.terminal, answers(c.found)), c.expected);
}

// An answer that has arrived and says there is no terminal, so it adds nothing to the ranking:
// with both printers found, Front is "Working". A nullopt in its place would give "Card terminal:
// Checking".
const TerminalCheckResult kNoTerminal{TerminalAnswer::notSetUp, std::nullopt};

INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterVerdict,
    ::testing::Values(
        RegisterCase{"AllFound", kNoTerminal, {{"10.0.0.5", true}, {"10.0.0.6", true}}, {StatusTone::pass, "Working"}},
        // Checking ranks worse than a pass.
        RegisterCase{"TerminalChecking",
                     std::nullopt,
                     {{"10.0.0.5", true}, {"10.0.0.6", true}},
                     {std::nullopt, "Card terminal: Checking"}},
        RegisterCase{"TerminalOffWithReason",
                     TerminalCheckResult{TerminalAnswer::offline, QString("No answer")},
                     {{"10.0.0.5", true}, {"10.0.0.6", true}},
                     {StatusTone::fail, "Card terminal: No answer"}},
        RegisterCase{"PrinterStillChecking", kNoTerminal, {{"10.0.0.5", true}}, {std::nullopt, "Kitchen: Checking"}},
        // Two failures: the receipt printer's comes first.
        RegisterCase{"ReceiptsBeforeDockets",
                     kNoTerminal,
                     {{"10.0.0.5", false}, {"10.0.0.6", false}},
                     {StatusTone::fail, "Counter: Not found from this device"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupVerdicts, OffBeatsEverythingAndSuggestionsAreCountedButAFailureOutranksThem)
{
    // Neither the terminal nor a printer has answered here, so without the switch Bar would have
    // something still checking.
    EXPECT_EQ(registerStatus(setup, site, site->registers[1], std::nullopt, answers({})),
              (SetupStatus{StatusTone::neutral, "Off"}));

    // Two docket jobs that both take everything: two suggestions, and Kitchen does not answer.
    setup =
        PrintSetup({test::printerRecord("p1", "Counter", "10.0.0.5"), test::printerRecord("p2", "Kitchen", "10.0.0.6")},
                   {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"}),
                    test::jobRecord("j2", PrintJobKind::docket, "Kitchen", {"p2"}),
                    test::jobRecord("j3", PrintJobKind::docket, "Bar", {"p1"})});
    // With both printers found, the suggestions for j2 and j3 are the worst that is left, and they
    // are shown as a count instead of by name.
    EXPECT_EQ(registerStatus(setup, site, site->registers[0], kNoTerminal,
                             answers({{"10.0.0.5", true}, {"10.0.0.6", true}})),
              (SetupStatus{StatusTone::actionRequired, "2 suggestions"}));
    // Only Kitchen's answer differs from the check above, and that one failure replaces the two
    // suggestions.
    EXPECT_EQ(registerStatus(setup, site, site->registers[0], kNoTerminal,
                             answers({{"10.0.0.5", true}, {"10.0.0.6", false}})),
              (SetupStatus{StatusTone::fail, "Kitchen: Not found from this device"}));
    // The job's printer has not answered yet, but the suggestion is shown: actionRequired ranks
    // above a check still running.
    EXPECT_EQ(jobStatus(setup, site, setup.jobs()[1], answers({})),
              (SetupStatus{StatusTone::actionRequired, "Prints everything on the order"}));

    // Without a receipt job there is at least the missing receipt printer: never "Working".
    setup = PrintSetup({}, {});
    EXPECT_EQ(registerStatus(setup, site, site->registers[0], kNoTerminal, answers({})),
              (SetupStatus{StatusTone::actionRequired, "1 suggestion"}));
}

TEST_F(SetupVerdicts, JobsAndPrintersAndTerminalsInWords)
{
    // A copy, so the fixture's setup stays as it is. It is off and has no printer at the same
    // time, which shows that "Off" is decided first; once it is on again, the missing printer
    // comes out.
    PrintJob paused = setup.jobs()[1];
    paused.on = false;
    paused.printerIds = {};
    EXPECT_EQ(jobStatus(setup, site, paused, answers({})), (SetupStatus{StatusTone::neutral, "Off"}));
    paused.on = true;
    EXPECT_EQ(jobStatus(setup, site, paused, answers({})), (SetupStatus{StatusTone::actionRequired, "No printer"}));
    EXPECT_EQ(jobStatus(setup, site, setup.jobs()[0], answers({{"10.0.0.5", true}})),
              (SetupStatus{StatusTone::pass, "Found"}));

    // An address of spaces is never checked.
    int asked = 0;
    // Answers true on purpose: if the blank address were looked up, the count would rise to 1.
    const PrinterFoundLookup counting = [&asked](const QString&) -> std::optional<bool> {
        ++asked;
        return true;
    };
    EXPECT_EQ(printerStatus(setup.printers()[2], counting),
              (SetupStatus{StatusTone::actionRequired, "No address yet"}));
    EXPECT_EQ(asked, 0);

    // With no reason given, the text falls back to "Off"; TerminalOffWithReason above shows the
    // reason taking its place.
    EXPECT_EQ(terminalStatus(TerminalCheckResult{TerminalAnswer::offline, std::nullopt}),
              (SetupStatus{StatusTone::fail, "Off"}));
    EXPECT_EQ(terminalStatus(TerminalCheckResult{TerminalAnswer::online, std::nullopt}),
              (SetupStatus{StatusTone::pass, "On"}));
    EXPECT_EQ(terminalStatus(TerminalCheckResult{TerminalAnswer::unavailable, std::nullopt}),
              (SetupStatus{StatusTone::neutral, "Its settings could not be read"}));

    // A pass outranks neutral verdicts; an empty list has nothing to check.
    EXPECT_EQ(worstOf({{StatusTone::neutral, "a"}, {StatusTone::pass, "b"}, {StatusTone::info, "c"}}),
              (SetupStatus{StatusTone::pass, "b"}));
    EXPECT_EQ(worstOf({}), (SetupStatus{StatusTone::pass, "Nothing to check"}));
}

// Only a Windcave station can be told apart; a key still being read shares with nobody.
TEST(SharedTerminals, RegistersOnOneStationListEachOtherInSiteOrder)
{
    // The key is the provider in lower case, a colon and the station, so the capital in "Windcave"
    // does not reach it.
    EXPECT_EQ(terminalKeyOf("Windcave", "4021"), "windcave:4021");
    EXPECT_EQ(terminalKeyOf("windcave", ""), std::nullopt);
    EXPECT_EQ(terminalKeyOf("verifone", "4021"), std::nullopt);
    EXPECT_EQ(terminalKeyOf("smartpay", "4021"), std::nullopt);

    const QList<Register> registers{test::registerRecord("r1", "Front"), test::registerRecord("r2", "Bar"),
                                    test::registerRecord("r3", "Patio"), test::registerRecord("r4", "Window")};
    // Bar (r2) has no entry, so its lookup gives nullopt. It must not turn up in the others'
    // lists, nor get a list of its own.
    const QHash<QString, QString> keys{{"r1", "windcave:1"}, {"r3", "windcave:1"}, {"r4", "windcave:1"}};
    const TerminalKeyLookup keyOf = [&keys](const QString& id) -> std::optional<QString> {
        if (!keys.contains(id))
            return std::nullopt;
        return keys[id];
    };
    // The register asked about is left out of its own list. A QHash has no fixed order, so the
    // order of the names has to come from the register list: for Window that is Front, then Patio.
    EXPECT_EQ(sharingTerminal(registers[0], registers, keyOf), (QStringList{"Patio", "Window"}));
    EXPECT_EQ(sharingTerminal(registers[3], registers, keyOf), (QStringList{"Front", "Patio"}));
    EXPECT_TRUE(sharingTerminal(registers[1], registers, keyOf).isEmpty()) << "no key, no sharing";
}

}  // namespace
