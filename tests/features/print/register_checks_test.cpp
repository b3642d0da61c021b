/*
 * Checks the model that turns a shop's print setup into warnings, groups of alike jobs and changed
 * jobs to save. Each test builds a PrintSetup from printer and job records, hands it to
 * RegisterChecks or JobGroups, and compares wording, order and ids. Throughout, a job with an
 * empty register list serves every register, and a docket with an empty category list prints
 * everything on the order. Jobs refer to printers, registers and categories by id, so an id may
 * point at something removed.
 */
#include "print_setup_records.h"

#include "features/print/model/register_checks.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

using test::jobRecord;
using test::registerRecord;

// The default address makes a printer count as connected; a case about a missing address passes a
// blank one.
PrinterDevice checkedPrinter(const QString& id, const QString& name,
                             const QString& address = QStringLiteral("10.0.0.9"))
{
    return test::printerRecord(id, name, address);
}

// Keeps the order checksFor gives, so the cases below also fix which warning comes first.
QStringList checkTexts(const PrintSetup& setup, const QString& registerId)
{
    QStringList texts;
    for (const RegisterCheck& check : RegisterChecks(setup).checksFor(registerId))
        texts.append(registerCheckText(check));
    return texts;
}

constexpr PrintJobKind kReceipt = PrintJobKind::receipt;
constexpr PrintJobKind kDocket = PrintJobKind::docket;
constexpr PrintJobKind kLabel = PrintJobKind::label;

const PrinterDevice checkFront = checkedPrinter("front", "Front", "10.0.0.5");
const PrinterDevice checkBar = checkedPrinter("bar", "Bar", "10.0.0.6:9101");
const PrinterDevice checkKitchen = checkedPrinter("kitchen", "Kitchen", "10.0.0.7");

}  // namespace

// One setup and the exact warnings expected for register r1. The name becomes part of the test's
// name, so it must be unique in the suite and hold only letters, digits and underscores.
struct ChecksCase {
    const char* name;
    QList<PrinterDevice> printers;
    QList<PrintJob> jobs;
    QStringList texts;
};
class RegisterChecksFor : public ::testing::TestWithParam<ChecksCase> {};

TEST_P(RegisterChecksFor, WordsTheRegistersWarningsInOrder)
{
    EXPECT_EQ(checkTexts(PrintSetup(GetParam().printers, GetParam().jobs), QStringLiteral("r1")), GetParam().texts);
}

// The jobRecord arguments are id, kind, name, printer ids, register ids, category ids and whether
// the job is on. Warnings come grouped by sort, not by job: in the last case Pass (j4) is listed
// before Kitchen (j2), because a missing printer is told before dockets that print everything.
// Drinks is not listed there, as it has a category, and the job without a name is called Dockets.
// A printer used by two jobs is warned about once, and an address of blanks counts as none.
INSTANTIATE_TEST_SUITE_P(
    Setups, RegisterChecksFor,
    ::testing::Values(
        ChecksCase{
            "NothingAtAll", {}, {}, {"No receipt printer, so sales here print no receipt and open no cash drawer."}},
        ChecksCase{"ReceiptsOfOtherRegistersOrPausedDoNotCount",
                   {checkFront},
                   {jobRecord("j1", kReceipt, "", {"front"}, {"r2"}),
                    jobRecord("j2", kReceipt, "", {"front"}, {}, {}, false)},
                   {"No receipt printer, so sales here print no receipt and open no cash drawer."}},
        ChecksCase{"OneReceiptJobOnTwoPrinters",
                   {checkFront, checkBar},
                   {jobRecord("j1", kReceipt, "", {"front", "bar"})},
                   {"Every receipt prints 2 times: on Front and Bar."}},
        ChecksCase{"UsedPrintersWithoutAddressOncePerPrinter",
                   {checkedPrinter("counter", "Counter", " "), checkedPrinter("pass", "Pass", "")},
                   {jobRecord("j1", kReceipt, "", {"counter"}),
                    jobRecord("j2", kDocket, "Kitchen", {"pass", "counter"})},
                   {"Counter is not connected yet, so nothing prints on it.",
                    "Pass is not connected yet, so nothing prints on it."}},
        ChecksCase{"JobsNamingNoLivePrinter",
                   {checkFront,
                    [] {
                        // The removed printer stays in the setup under its id, so finding the id
                        // is not enough: the check has to look at the removed flag before it
                        // counts the printer.
                        PrinterDevice gone = checkKitchen;
                        gone.removed = true;
                        return gone;
                    }()},
                   {jobRecord("j1", kReceipt, "", {"front"}),
                    jobRecord("j2", kDocket, "Hot food", {"kitchen"}, {}, {"c1"})},
                   {"Hot food has no printer, so it prints nothing."}},
        ChecksCase{"OneDocketForEverythingIsFine",
                   {checkFront, checkKitchen},
                   {jobRecord("j1", kReceipt, "", {"front"}), jobRecord("j2", kDocket, "Kitchen", {"kitchen"})},
                   {}},
        ChecksCase{"SeveralDocketsForEverythingWithAPrinter",
                   {checkFront, checkKitchen, checkBar},
                   {jobRecord("j1", kReceipt, "", {"front"}), jobRecord("j2", kDocket, "Kitchen", {"kitchen"}),
                    jobRecord("j3", kDocket, "", {"bar"}), jobRecord("j4", kDocket, "Pass", {}),
                    jobRecord("j5", kDocket, "Drinks", {"bar"}, {}, {"c1"})},
                   {"Pass has no printer, so it prints nothing.",
                    "Kitchen prints everything on the order, beside the other dockets. Pick its categories?",
                    "Dockets prints everything on the order, beside the other dockets. Pick its categories?"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two jobs are grouped when they read the same apart from their registers. d1 and d3 match
// although the heading differs in case and outer spaces and the categories are in another order;
// d2 is paused and so stands alone.
TEST(JobGroups, GathersJobsThatReadTheSameAndSortsThemByKind)
{
    // Met in this order: a docket, a paused twin, the receipt, a twin written differently, a label.
    const PrintSetup setup({checkFront},
                           {jobRecord("d1", kDocket, "Kitchen", {"front"}, {"r1"}, {"c2", "c1"}),
                            jobRecord("d2", kDocket, "Kitchen", {"front"}, {}, {"c1", "c2"}, false),
                            jobRecord("r", kReceipt, "", {"front"}),
                            jobRecord("d3", kDocket, " kitchen ", {"front"}, {"r2"}, {"c1", "c2"}),
                            jobRecord("l", kLabel, "", {"front"}), jobRecord("other", kDocket, "Bar", {"bar"})});
    // The job named other prints on bar, so it is in none of these groups.
    const QList<JobGroup> groups = JobGroups(setup).groupsOn("front");
    ASSERT_EQ(groups.size(), 4);
    QList<QStringList> ids;
    for (const JobGroup& group : groups) {
        QStringList of;
        for (const PrintJob& job : group.jobs)
            of.append(job.id);
        ids.append(of);
    }
    // Receipts come before dockets and dockets before labels, whatever order the jobs were met in;
    // within a kind, the group met first stays first.
    EXPECT_EQ(ids, (QList<QStringList>{{"r"}, {"d1", "d3"}, {"d2"}, {"l"}}));
    // The group's registers are those of its jobs put together: r1 from d1 and r2 from d3.
    EXPECT_EQ(groups[1].registerIds(), (QStringList{"r1", "r2"}));
    EXPECT_FALSE(groups[1].everyRegister());
    // d2 has an empty register list, which stands for every register rather than for none.
    EXPECT_TRUE(groups[2].everyRegister());
    EXPECT_EQ(groups[1].printer, checkFront);
}

TEST(JobGroups, ReceiptsWithDifferentWordingStayApartAnUnsetFieldFromAnEmptyOne)
{
    // The six jobs form four groups: a with b, c with d, then e and f alone. Each copy gets its
    // own id, and the wording is the only other thing that changes.
    PrintJob plain = jobRecord("a", kReceipt, "", {"front"});
    PrintJob unsetTitle = plain;
    unsetTitle.id = "b";
    unsetTitle.printTemplate = PrintTemplate{};
    PrintJob emptyTitle = unsetTitle;
    emptyTitle.id = "c";
    // Assigning an empty string still sets the title, so this differs from a template whose title
    // was never set.
    emptyTitle.printTemplate->title = QString();
    PrintJob sameAsEmpty = emptyTitle;
    sameAsEmpty.id = "d";
    // A separator inside a field must not make two wordings equal.
    PrintJob slashA = unsetTitle;
    slashA.id = "e";
    // If the fields were simply joined with a slash, title "a/b" and title "a" with header "b"
    // would give the same key.
    slashA.printTemplate->title = "a/b";
    PrintJob slashB = unsetTitle;
    slashB.id = "f";
    slashB.printTemplate->title = "a";
    slashB.printTemplate->header = "b";
    const QList<JobGroup> groups =
        JobGroups(PrintSetup({checkFront}, {plain, unsetTitle, emptyTitle, sameAsEmpty, slashA, slashB}))
            .groupsOn("front");
    // No template reads as a template with nothing set.
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0].jobs.size(), 2);
    EXPECT_EQ(groups[1].jobs.size(), 2);
}

TEST(JobGroups, WhatAGroupPrints)
{
    const QHash<QString, QString> names{{"c1", "Drinks"}, {"c2", "Coffee"}};
    // Wraps a single job in a group on the given printer, so that each expectation shows the text
    // of that job alone.
    const auto what = [&names](const PrintJob& job, const PrinterDevice& on) {
        return JobGroup{{job}, on}.what(names);
    };
    EXPECT_EQ(what(jobRecord("j", kDocket, "Bar", {"front"}, {}, {"c1", "c2"}), checkFront),
              "Dockets · Bar: Drinks, Coffee");
    // The id gone is not in names, so it is worded as a removed category instead of being dropped.
    EXPECT_EQ(what(jobRecord("j", kDocket, "", {"front"}, {}, {"c1", "gone"}), checkFront),
              "Dockets: Drinks, a removed category");
    // A heading that names the printer's own place is left out.
    EXPECT_EQ(what(jobRecord("j", kDocket, "Kitchen dockets", {"kitchen"}), checkKitchen),
              "Dockets: everything on the order");
    EXPECT_EQ(what(jobRecord("j", kReceipt, "Front receipts", {"front"}), checkFront), "Receipts");
    // The heading Shelf does not appear: a label group shows only its kind.
    EXPECT_EQ(what(jobRecord("j", kLabel, "Shelf", {"front"}), checkFront), "Labels");
}

TEST(JobGroups, WhoAGroupServes)
{
    // The third argument switches a register off, so r2 is off while r1 and r3 are on.
    const QList<Register> registers{registerRecord("r1", "Front"), registerRecord("r2", "Back", true),
                                    registerRecord("r3", "Patio")};
    const auto who = [&registers](QList<PrintJob> jobs) {
        return JobGroup{std::move(jobs), std::nullopt}.who(registers);
    };
    // Job b serves every register, which takes in those that are on; Back is off and is left out.
    EXPECT_EQ(who({jobRecord("a", kReceipt, "", {}, {"r3"}), jobRecord("b", kReceipt, "", {})}), "Front, Patio");
    // Names follow the order of the register list, not of the job's ids, and an unknown id comes
    // last.
    EXPECT_EQ(who({jobRecord("a", kReceipt, "", {}, {"gone", "r3", "r1"})}), "Front, Patio, a removed register");
    // A register that is off is still named when a job lists it itself.
    EXPECT_EQ(who({jobRecord("a", kReceipt, "", {}, {"r2"})}), "Back");
    const JobGroup everyone{{jobRecord("a", kReceipt, "", {})}, std::nullopt};
    // A job for every register serves nobody when the only register is off.
    EXPECT_EQ(everyone.who({registerRecord("r2", "Back", true)}), "no register");
}

TEST(ReceiptsOnlyOn, ASharedJobLetsGoOfTheRegisterAndANewJobTakesItsReceipts)
{
    PrintJob shared = jobRecord("shared", kReceipt, "", {"front"});
    shared.printTemplate = PrintTemplate{};
    shared.printTemplate->title = QStringLiteral("Tax invoice");
    const PrintSetup setup({checkFront, checkBar}, {shared});
    // A fixed seed makes the new job's id the same on each run.
    SeededRandomSource random(5);
    // The list of registers is needed because shared names none: taking r1 out of "every register"
    // means writing down the others, here just r2. The changed job comes first in the result and
    // the new one last.
    const QList<PrintJob> saved =
        RegisterChecks(setup).receiptsOnlyOn("r1", QStringLiteral("bar"), {"r1", "r2"}, random);
    ASSERT_EQ(saved.size(), 2);
    PrintJob expectedShared = shared;
    expectedShared.registerIds = {"r2"};
    // Compares the whole record, so the change may touch nothing but the registers.
    EXPECT_EQ(saved[0], expectedShared);
    const PrintJob& made = saved[1];
    EXPECT_EQ(made.id.size(), 8);
    EXPECT_NE(made.id, "shared");
    EXPECT_EQ(made.kind, kReceipt);
    EXPECT_EQ(made.name, "Receipts");
    EXPECT_EQ(made.printerIds, QStringList{"bar"});
    EXPECT_EQ(made.registerIds, QStringList{"r1"});
    // The new job takes over the wording of the job that printed the receipts before, so r1's
    // receipts keep the title Tax invoice.
    EXPECT_EQ(made.printTemplate, shared.printTemplate);
    EXPECT_FALSE(made.autoPrint);
    EXPECT_TRUE(made.on);
}

TEST(ReceiptsOnlyOn, TheRegistersOwnJobMovesOrPausesAndOnlyChangedJobsComeBack)
{
    const PrintJob own = jobRecord("own", kReceipt, "", {"front", "bar"}, {"r1"});
    const PrintJob pair = jobRecord("pair", kReceipt, "", {"front"}, {"r1", "r2"});
    const PrintJob others = jobRecord("others", kReceipt, "", {"front"}, {"r2"});
    const PrintSetup setup({checkFront, checkBar}, {own, pair, others});

    // own serves r1 alone, so it is moved to bar and loses front. pair also serves r2, so it only
    // lets go of r1. others never served r1 and is not returned. Jobs that let go come before the
    // register's own job, though own is first in the setup.
    const QList<PrintJob> moved = RegisterChecks(setup).receiptsOnlyOn("r1", QStringLiteral("bar"), {"r1", "r2"});
    ASSERT_EQ(moved.size(), 2);
    EXPECT_EQ(moved[0].id, "pair");
    EXPECT_EQ(moved[0].registerIds, QStringList{"r2"});
    EXPECT_EQ(moved[1].id, "own");
    EXPECT_EQ(moved[1].printerIds, QStringList{"bar"});

    // No printer: the own job pauses, and a job for every register with no other on register pauses too.
    const PrintJob everyone = jobRecord("everyone", kReceipt, "", {"front"});
    const QList<PrintJob> none =
        RegisterChecks(PrintSetup({checkFront}, {own, everyone})).receiptsOnlyOn("r1", std::nullopt, {"r1"});
    ASSERT_EQ(none.size(), 2);
    EXPECT_EQ(none[0].id, "everyone");
    EXPECT_FALSE(none[0].on);
    // With r1 as the only register, taking it out would leave an empty list, which again means
    // every register. The job is therefore turned off and its list left as it was.
    EXPECT_TRUE(none[0].registerIds.isEmpty());
    EXPECT_EQ(none[1].id, "own");
    EXPECT_FALSE(none[1].on);

    // Already printing only there: nothing to save.
    const PrintJob settled = jobRecord("own", kReceipt, "", {"bar"}, {"r1"});
    // An empty result tells the caller that no job has to be written.
    EXPECT_TRUE(RegisterChecks(PrintSetup({checkBar}, {settled}))
                    .receiptsOnlyOn("r1", QStringLiteral("bar"), {"r1"})
                    .isEmpty());
}
