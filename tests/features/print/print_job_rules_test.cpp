/*
 * Checks the plain rules behind the print job dialog, without a screen or a container. The wording
 * tests give receiptWordingLines a filled-in form and compare the lines it lays out, down to the
 * leading spaces that centre them. The group tests follow how a set of registers is dealt out
 * among jobs that are edited as one, and how other receipt jobs let go of registers that a saved
 * job has taken.
 */
#include "print_setup_records.h"

#include "features/print/ui/setup/print_job_dialog.h"
#include "features/print/ui/setup/receipt_wording_preview.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

TEST(ReceiptWording, A58mmSlipCentresTheNameInSixteenAndTurnsTheHeadingIntoATaxInvoice)
{
    ReceiptWording wording;
    wording.name = "Kai";
    wording.heading = "1 Quay St\nTax Invoice, GST# 111";
    wording.footer = "Thanks";
    wording.gst = " 123-456-789 ";
    wording.paperWidth = 58;
    const QStringList lines = receiptWordingLines(wording);
    const QString rule(32, '-');
    // Leading spaces are half the spare columns, rounded down. The name counts in sixteen columns:
    // Kai is 3 wide, (16 - 3) / 2 = 6. The rest counts in 32: "1 Quay St" is 9 wide, (32 - 9) / 2
    // = 11. The tax line of the heading loses its own number, and the trimmed `gst` field gets a
    // line below it.
    EXPECT_EQ(lines, (QStringList{"      Kai", "", "           1 Quay St", "          TAX INVOICE",
                                  "      GST No. 123-456-789", rule, "   items, totals and payments", rule, "",
                                  "             Thanks", "", "             [ QR ]", "  opens this order at the till"}));
}

struct WordingCase {
    const char* name;
    QString title;
    std::optional<QString> fallback;
    // Three states: no value ends the slip with the line about the till, an empty text with "your
    // link", and any other text is trimmed and shown as the address.
    std::optional<QString> link;
    int linesAtTop;
    QString firstLine;
    QString lastLine;
};

class WordingEnds : public ::testing::TestWithParam<WordingCase> {};

TEST_P(WordingEnds, StartAndEndAsOnPaper)
{
    const WordingCase& c = GetParam();
    ReceiptWording wording;
    wording.name = c.title;
    wording.fallbackName = c.fallback;
    wording.link = c.link;
    wording.linesAtTop = c.linesAtTop;
    const QStringList lines = receiptWordingLines(wording);
    // The blank lines at the top come first, so their count is also the index of the name. value()
    // gives an empty string when the list is too short, which fails the comparison instead of
    // reading past the end.
    EXPECT_EQ(lines.value(c.linesAtTop), c.firstLine);
    EXPECT_EQ(lines.last(), c.lastLine);
    // The paper width is left at its default here, where lines are 48 columns and the name is
    // centred in 24: Harbour Café is 12 wide and gets 6 spaces.
    for (const QString& line : lines)
        EXPECT_LE(line.size(), 48);
}

// The last argument turns each case's name into part of the test's name, and GoogleTest takes only
// letters, digits and underscores there, so the names have no spaces.
INSTANTIATE_TEST_SUITE_P(Cases, WordingEnds,
                         ::testing::Values(WordingCase{"BlankNameTakesTheShop", "  ", QString("Harbour Café"),
                                                       QString(" https://harbour.nz "), 0, "      Harbour Café",
                                                       "            opens https://harbour.nz"},
                                           WordingCase{"EmptyLinkIsYourLink", "Kai", std::nullopt, QString(""), 0,
                                                       "          Kai", "                opens your link"},
                                           WordingCase{"DocketSpaceAtTop", "Kitchen", std::nullopt, std::nullopt, 3,
                                                       "        Kitchen", "          opens this order at the till"}),
                         [](const auto& info) { return std::string(info.param.name); });

PrintJob autoJob(PrintJob job)
{
    job.autoPrint = true;
    return job;
}

TEST(JobGroupSplit, ANewRegisterGoesToTheFirstJobThatIsNotAutomaticAndAnEmptiedOneIsRemoved)
{
    const PrintJob first = autoJob(test::jobRecord("a", PrintJobKind::docket, "Kitchen", {"p1"}, {"r1"}));
    const PrintJob second = test::jobRecord("b", PrintJobKind::docket, "Kitchen", {"p1"}, {"r2"});
    PrintJob edited = first;
    edited.name = "Hot food";
    // r1 and r2 stay with the jobs that had them. r3 is new, and the first job prints
    // automatically, so r3 goes to the second. The edited name reaches both jobs of the group.
    const QList<PrintJob> added = sharedGroup(edited, {first, second}, {"r1", "r2", "r3"});
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added[0].registerIds, (QStringList{"r1"}));
    EXPECT_EQ(added[1].name, "Hot food");
    EXPECT_EQ(added[1].registerIds, (QStringList{"r2", "r3"}));

    const QList<PrintJob> dropped = sharedGroup(edited, {first, second}, {"r1"});
    EXPECT_FALSE(dropped[0].removed);
    EXPECT_TRUE(dropped[1].removed);
    EXPECT_EQ(dropped[1].registerIds, (QStringList{"r2"}));  // its registers stay as they were

    // An empty selection means every register, not none: the first job carries the empty list for
    // the whole group and the second is no longer needed.
    const QList<PrintJob> every = sharedGroup(edited, {first, second}, {});
    EXPECT_EQ(every[0].registerIds, QStringList());
    EXPECT_FALSE(every[0].removed);
    EXPECT_TRUE(every[1].removed);
}

TEST(OneReceiptPerRegister, OtherReceiptJobsGiveUpTheSavedJobsRegisters)
{
    Site site;
    site.registers = {test::registerRecord("r1", "Front"), test::registerRecord("q", "Bar"),
                      test::registerRecord("z", "Patio", true)};
    const PrintSetup setup({}, {test::jobRecord("saved", PrintJobKind::receipt, "Receipts", {"p1"}, {"r1"}),
                                test::jobRecord("both", PrintJobKind::receipt, "Receipts", {"p2"}, {"r1", "q"}),
                                test::jobRecord("only", PrintJobKind::receipt, "Receipts", {"p3"}, {"r1"}),
                                test::jobRecord("every", PrintJobKind::receipt, "Receipts", {"p4"}),
                                test::jobRecord("elsewhere", PrintJobKind::receipt, "Receipts", {"p5"}, {"q"}),
                                test::jobRecord("docket", PrintJobKind::docket, "Kitchen", {"p6"}, {"r1"})});
    // The saved job is passed by id so that it does not lose its own register. Of the other five,
    // "elsewhere" never had r1 and "docket" is no receipt job, so three change, in the setup's
    // order.
    const QList<PrintJob> changed = receiptsLettingGo(setup, site, {"r1"}, {"saved"});
    ASSERT_EQ(changed.size(), 3);
    EXPECT_EQ(changed[0].id, "both");
    EXPECT_EQ(changed[0].registerIds, (QStringList{"q"}));
    EXPECT_EQ(changed[1].id, "only");
    // Taking r1 out would leave an empty list, which reads as every register, the opposite of what
    // is meant; hence the switch.
    EXPECT_FALSE(changed[1].on);  // switched off, not removed
    EXPECT_FALSE(changed[1].removed);
    EXPECT_EQ(changed[2].id, "every");
    EXPECT_EQ(changed[2].registerIds, (QStringList{"q"}));  // every other register that is on
}

}  // namespace
