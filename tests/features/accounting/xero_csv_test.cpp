/*
 * Compares the CSV that XeroCsvExporter makes of a day's journal with a stored golden file, and
 * reads it back through Python's CSV reader so that quoting is judged by a second implementation.
 * The journals come either from JournalBuilder, run over the worked example's orders, or straight
 * from hand-written lines where a test needs a shape the builder would not give. The cases then
 * cover the account codes, the two date forms, tiny amounts and the refusal of a journal that does
 * not balance.
 */
#include "python_csv.h"

#include "features/accounting/journal_days.h"
#include "features/accounting/services/journal_builder.h"
#include "features/accounting/services/xero_csv_exporter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brelvo::test {
namespace {


// Builds from the same four orders each time, so a test that passes its own mapping changes the
// account codes and leaves the amounts as they are.
DailySummaryJournal exampleJournal(AccountMapping mapping = {})
{
    return JournalBuilder::build(workedExample(), {}, kExampleDay, mapping, QStringLiteral("s1"), {});
}

// Takes the lines as they are, with no balancing, which lets a test hand the exporter a journal
// that is a cent out.
DailySummaryJournal journalWith(QList<JournalLine> lines, QDateTime day = kExampleDay)
{
    DailySummaryJournal journal;
    journal.date = day;
    journal.siteId = QStringLiteral("s1");
    journal.lines = std::move(lines);
    return journal;
}

TEST(XeroCsv, TheWorkedExampleIsTheGoldenFileAndReadsBackCellForCell)
{
    const QByteArray bytes = XeroCsvExporter::exportJournal(exampleJournal(), "Harbour Cafe").toUtf8();
    QFile golden(QStringLiteral(BRELVO_ACCOUNTING_GOLDEN "/harbour_cafe_2026-12-14.csv"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes, golden.readAll());
    // Neither a byte order mark nor a carriage return may appear: rows end in a bare line feed.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.contains('\r'));

    const QList<QStringList> rows = test::readCsvByPython(bytes);
    // The header and eight journal lines; row i + 1 belongs to line i, so the exporter must keep
    // the journal's order.
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows[0], (QStringList{"*Narration", "*Date", "Description", "*AccountCode", "*TaxRate", "*Amount"}));
    const DailySummaryJournal journal = exampleJournal();
    for (int i = 0; i < journal.lines.size(); ++i) {
        const QStringList& row = rows[i + 1];
        ASSERT_EQ(row.size(), 6);
        EXPECT_EQ(row[0], "POS daily sales summary Harbour Cafe 2026-12-14");
        EXPECT_EQ(row[1], "14/12/2026");
        EXPECT_EQ(row[2], journal.lines[i].description);
        EXPECT_EQ(row[3], journal.lines[i].accountCode);
        EXPECT_EQ(row[4], "No GST");
        EXPECT_DOUBLE_EQ(row[5].toDouble(), journal.lines[i].amount);
    }
    // The file is named by the site's id and the ISO day, not by the shop name in the narration.
    EXPECT_EQ(XeroCsvExporter::fileName(journal), "accounting_s1_2026-12-14.csv");
}

TEST(XeroCsv, ANameWithACommaOrQuoteQuotesEveryNarrationAndCodesStayText)
{
    AccountMapping mapping;
    mapping.cashClearing = QStringLiteral("090");
    mapping.sales = QStringLiteral("\"Sales\" 4000");
    const QString text = XeroCsvExporter::exportJournal(exampleJournal(mapping), "Harbour, Cafe");
    const QList<QStringList> rows = test::readCsvByPython(text.toUtf8());
    // Splitting at line feeds is enough here because no cell holds one; mid(1) passes over the
    // header.
    for (const QString& row : text.split('\n', Qt::SkipEmptyParts).mid(1))
        EXPECT_TRUE(row.startsWith("\"POS daily sales summary Harbour, Cafe 2026-12-14\",")) << row.toStdString();
    EXPECT_EQ(rows[1][0], "POS daily sales summary Harbour, Cafe 2026-12-14");
    EXPECT_EQ(rows[1][3], "\"Sales\" 4000");
    // CSV doubles a quote inside a quoted cell, so "Sales" 4000 becomes """Sales"" 4000" in the
    // raw text.
    EXPECT_TRUE(text.contains(",\"\"\"Sales\"\" 4000\","));
    // The leading zero must survive: 090 read as a number would come back as 90.
    EXPECT_EQ(rows[3][3], "090");
}

// An import file, not a spreadsheet's: a narration with a carriage return is quoted so the row
// holds, and the codes go as stored, with no formula guard.
TEST(XeroCsv, ANarrationWithACarriageReturnIsQuotedAndCodesGoAsStored)
{
    AccountMapping mapping;
    mapping.sales = QStringLiteral("4000-A.1");
    const QString text = XeroCsvExporter::exportJournal(exampleJournal(mapping), "Harbour\rCafe");
    EXPECT_TRUE(text.contains("\"POS daily sales summary Harbour\rCafe 2026-12-14\","));
    const QList<QStringList> rows = test::readCsvByPython(text.toUtf8());
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows[1][0], "POS daily sales summary Harbour\rCafe 2026-12-14");
    EXPECT_EQ(rows[1][3], "4000-A.1");
    // Sales without GST: 11.52 + 23.00 + 9.20 = 43.72, and 43.72 / 1.15 rounds to 38.02. The 50.00
    // voucher is not part of it, and a credit is negative.
    EXPECT_EQ(rows[1][5], "-38.02");
}

TEST(XeroCsv, DatesAreDayFirstInTheColumnAndIsoInTheNarrationWithoutADoubleBlank)
{
    const QDateTime march(QDate(2027, 3, 5), QTime(0, 0), kAuckland);
    const QString text =
        XeroCsvExporter::exportJournal(journalWith({{"090", "Cash Clearing", "Cash clearing", 5}, {"200", "Sales", "Sales", -5}}, march), "");
    // With an empty shop name its blank goes too. 5 March tells day from month: 05/03 in the
    // column, 03-05 in the narration.
    EXPECT_EQ(text.split('\n')[1], "POS daily sales summary 2027-03-05,05/03/2027,Cash clearing,090,No GST,5.00");
    EXPECT_EQ(XeroCsvExporter::exportJournal(journalWith({}), "Harbour Cafe"),
              "*Narration,*Date,Description,*AccountCode,*TaxRate,*Amount\n");
}

TEST(XeroCsv, LinesUnderHalfACentAreSkipped)
{
    // The three lines sum to -0.004, which is within tolerance: the export goes through and leaves
    // the rounding line out, giving a header and two rows.
    const QString text = XeroCsvExporter::exportJournal(
        journalWith({{"090", "Cash Clearing", "Cash clearing", 5}, {"264", "Rounding", "Cash rounding", -0.004},
                     {"200", "Sales", "Sales", -5}}),
        "X");
    EXPECT_FALSE(text.contains("Cash rounding"));
    EXPECT_EQ(text.count('\n'), 3);
}

TEST(XeroCsv, AJournalOffByACentIsRefusedWithTheResidualAndTotals)
{
    // 12.01 against 12 leaves 0.01, the smallest difference in whole cents, and that is already
    // refused.
    const DailySummaryJournal journal =
        journalWith({{"090", "Cash Clearing", "Cash clearing", 12.01}, {"200", "Sales", "Sales", -12}});
    try {
        XeroCsvExporter::exportJournal(journal, "Harbour Cafe");
        FAIL() << "exported an unbalanced journal";
    } catch (const UnbalancedJournalException& refused) {
        EXPECT_EQ(refused.userMessage(),
                  "Refusing to export an unbalanced journal for site s1 on 14/12/2026: residual 0.01 (debit 12.01, "
                  "credit 12.0). Fix the underlying data (or the mapping) before exporting.");
    }
    // The same debit with a matching credit passes, so it was the residual that was refused and
    // not the amount.
    EXPECT_NO_THROW(XeroCsvExporter::exportJournal(
        journalWith({{"090", "Cash Clearing", "Cash clearing", 12.01}, {"200", "Sales", "Sales", -12.01}}), ""));
}

}  // namespace
}  // namespace brelvo::test
