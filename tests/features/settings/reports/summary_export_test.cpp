// The summary's files: the CSV as Python's csv module reads it back, formula-like names made
// inert, the PDF's lines under pdftotext on A4, the file name, and the page's export through a
// recording share sheet over the seeded week on PostgreSQL.

#include "pdf_tools.h"
#include "python_csv.h"
#include "report_peer.h"

#include "common_widgets/desktop_share_sheet.h"
#include "common_widgets/snack_bar.h"
#include "exceptions/app_exception.h"
#include "features/settings/services/summary_export.h"
#include "features/settings/ui/reports/summary_page.h"

#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace brelvo;

namespace summary_export_test_cases {

// The names "=1+1" and "+Sweet" begin like formulas, the quotes in the pie's name need escaping,
// and 1500 needs a thousands separator. Hours are left empty on purpose, for the checks on a
// section without rows.
SalesSummary exampleSummary()
{
    SalesSummary summary;
    summary.period = SummaryPeriod{SummaryRange::thisWeek, QDate(2025, 3, 3), QDate(2025, 3, 9)};
    // In the order sales, number of sales, items sold. Against the previous period, 150 to 100 is
    // +50% and 42 to 40 is +5%.
    summary.current = {150, 42, 1234};
    summary.previous = {100, 40, 0};
    summary.lastYear = {0, 0, 0};
    summary.payments = {{.name = "Cash", .sales = 150}};
    summary.weekdays = {{.name = "Monday", .sales = 150, .orders = 42, .days = 1}};
    summary.products = {{.name = "=1+1", .sales = -12.5, .qty = 1}, {.name = "Pie \"Big\"", .sales = 10, .qty = 1500}};
    summary.categories = {{.name = "+Sweet", .sales = 3, .qty = 2}};
    return summary;
}

TEST(SummaryCsv, ReadsBackAsTheRowsWithFormulasMadeInert)
{
    const QByteArray bytes = summaryCsvBytes(exampleSummary(), "Fish, Chips & Co");
    // The UTF-8 byte order mark, by which spreadsheet programs such as Excel recognise the
    // encoding.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.endsWith('\n'));
    const QList<QStringList> rows = test::readCsvByPython(bytes);
    // The blank rows between sections count too, and the single category is the last row, index
    // 21.
    ASSERT_EQ(rows.size(), 22);
    EXPECT_EQ(rows[0], (QStringList{"Fish, Chips & Co sales summary", "3-9 Mar 2025"}));
    EXPECT_EQ(rows[1], QStringList{});
    // Both comparisons start on a Monday like the period itself: 7 days back gives 24 Feb 2025,
    // and 364 days back gives 4 Mar 2024, not 3 Mar.
    EXPECT_EQ(rows[2], (QStringList{"Measure", "3-9 Mar 2025", "Same days last week (24 Feb - 2 Mar 2025)",
                                    "Last year (4-10 Mar 2024)"}));
    EXPECT_EQ(rows[3], (QStringList{"Sales", "150.00", "100.00", "0.00"}));
    // The measures table writes counts with two decimals too, unlike the weekday row below, where
    // 42 stays whole.
    EXPECT_EQ(rows[4], (QStringList{"Number of sales", "42.00", "40.00", "0.00"}));
    EXPECT_EQ(rows[6], (QStringList{"Items sold", "1234.00", "0.00", "0.00"}));
    EXPECT_EQ(rows[8], (QStringList{"How customers paid", "Amount"}));
    EXPECT_EQ(rows[9], (QStringList{"Cash", "150.00"}));
    EXPECT_EQ(rows[12], (QStringList{"Monday", "150.00", "42", "1"}));
    EXPECT_EQ(rows[14], (QStringList{"Hour", "Sales", "Number of sales"}));   // written with no hours
    // Only the name gets the apostrophe. The amount also starts with a minus sign but must stay a
    // number.
    EXPECT_EQ(rows[17], (QStringList{"'=1+1", "-12.50", "1"}));
    // The comma in "1,500" stays inside one cell, so the quantity has to be quoted in the file.
    EXPECT_EQ(rows[18], (QStringList{"Pie \"Big\"", "10.00", "1,500"}));
    EXPECT_EQ(rows[21], (QStringList{"'+Sweet", "3.00", "2"}));
    // An empty shop name leaves its space at the front. The text form also starts without the byte
    // order mark.
    EXPECT_TRUE(summaryCsv(exampleSummary(), "").startsWith(" sales summary,"));
}

TEST(SummaryCsv, AFormulaOrACarriageReturnReadsBackAsText)
{
    SalesSummary summary = exampleSummary();
    summary.products = {{.name = "@SUM(A1)", .sales = 2, .qty = 1}};
    // An unquoted carriage return would end the row for a CSV reader; finding the full row below
    // shows that the cell was quoted.
    summary.categories = {{.name = "Cakes\rPies", .sales = 2, .qty = 1}};
    const QList<QStringList> rows = test::readCsvByPython(summaryCsvBytes(summary, "=HYPERLINK(1)"));
    EXPECT_EQ(rows[0][0], "'=HYPERLINK(1) sales summary");
    EXPECT_TRUE(rows.contains(QStringList{"'@SUM(A1)", "2.00", "1"}));
    EXPECT_TRUE(rows.contains(QStringList{"Cakes\rPies", "2.00", "1"}));
}

TEST(SummaryPdf, ShowsTheLinesOnA4)
{
    QFile font(":/fonts/Roboto-Regular.ttf");
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    const QByteArray pdf = summaryPdf(exampleSummary(), "Harbour Cafe", font.readAll());
    // A4 in points, at 72 to the inch.
    EXPECT_TRUE(test::pdfInfo(pdf).contains("595.28 x 841.89")) << test::pdfInfo(pdf).toStdString();
    // Collapses the runs of spaces and line breaks that pdftotext uses for layout, so a table row
    // can be matched as one string.
    const QString text = test::pdfText(pdf).simplified();
    // A zero last year has no percentage, as nothing can be divided by it, and "=1+1" is printed
    // without the CSV's apostrophe.
    for (const char* line : {"Harbour Cafe sales summary", "At a glance", "Sales $150.00 $100.00 (+50%) $0.00",
                             "Number of sales 42 40 (+5%) 0", "How customers paid", "Cash $150.00", "Busiest days",
                             "Best sellers", "=1+1 -$12.50 1", "Categories"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("Busiest hours"));   // no hours, no section
}

TEST(SummaryFileName, KeepsLettersDigitsAndAmpersands)
{
    const SummaryPeriod week{SummaryRange::thisWeek, QDate(2025, 3, 3), QDate(2025, 3, 9)};
    // Without a shop name the file name starts with "Sales", unlike the CSV title, which leaves
    // the name blank.
    EXPECT_EQ(summaryFileName("", week, "csv"), "Sales sales summary 3-9 Mar 2025.csv");
    EXPECT_EQ(summaryFileName(" Fish, Chips & Co ", week, "pdf"), "Fish Chips & Co sales summary 3-9 Mar 2025.pdf");
    // Only unaccented letters are kept: é, ō and the full stop are dropped, and the double space
    // closes up to one.
    EXPECT_EQ(summaryFileName("Café  Nō. 1", week, "csv"), "Caf N 1 sales summary 3-9 Mar 2025.csv");
}

class RecordingSummarySheet : public ShareSheet {
public:
    QCoro::Task<void> shareFile(QByteArray bytes, QString fileName, QString mimeType, QString text) override
    {
        // Refusing comes before the append, so a failed share leaves the recorded list as it was.
        if (refuse)
            throw AppException(QStringLiteral("The disk is full"));
        shared.append({bytes, fileName, mimeType, text});
        co_return;
    }
    // Fields stand in the order of shareFile's parameters, because the append fills them by
    // position.
    struct Shared {
        QByteArray bytes;
        QString fileName, mimeType, text;
    };
    QList<Shared> shared;
    bool refuse = false;
};

TEST(SummaryExportOnPostgres, ThePagesButtonsShareTheWeeksFiles)
{
    test::ReportPeer peer;
    peer.seedWeek();
    RecordingSummarySheet sheet;
    // The sheet lives on the stack, so the shared pointer gets a deleter that does nothing; the
    // default one would delete a local object.
    peer.open({shareSheetProvider.overrideWithValue(std::shared_ptr<ShareSheet>(&sheet, [](ShareSheet*) {}))});
    QWidget window;
    window.resize(1000, 800);
    // Owned by the window, which is declared after the peer and so is destroyed, page included,
    // before the peer's container.
    auto* page = new SummaryPage(*peer.container, &window);
    page->resize(1000, 800);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return page->shows() == SummaryPage::Shows::summary; }));
    page->csvButton()->click();
    // The click only starts the export, so the test waits for the recorded share before reading
    // it.
    ASSERT_TRUE(test::waitUntil([&] { return sheet.shared.size() == 1; }));
    EXPECT_EQ(sheet.shared[0].fileName, "Harbour Cafe sales summary 2-5 Mar 2026.csv");
    EXPECT_EQ(sheet.shared[0].mimeType, "text/csv");
    EXPECT_EQ(sheet.shared[0].text, "Harbour Cafe sales summary, 2-5 Mar 2026");
    const QList<QStringList> rows = test::readCsvByPython(sheet.shared[0].bytes);
    EXPECT_TRUE(rows.contains(QStringList{"Sales", "23.50", "5.50", "5.00"}));
    EXPECT_TRUE(rows.contains(QStringList{"'=1+1", "3.00", "1"}));
    page->pdfButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return sheet.shared.size() == 2; }));
    EXPECT_EQ(sheet.shared[1].mimeType, "application/pdf");
    EXPECT_TRUE(test::pdfText(sheet.shared[1].bytes).contains("Harbour Cafe sales summary"));

    sheet.refuse = true;
    page->csvButton()->click();
    SnackBar* bar = nullptr;
    // Searches the whole window, since the bar need not be a child of the page, and accepts only a
    // visible one. The assertion also guards the use of bar below.
    ASSERT_TRUE(test::waitUntil([&] {
        for (SnackBar* shown : window.findChildren<SnackBar*>())
            if (shown->isVisible())
                bar = shown;
        return bar != nullptr;
    }));
    // The exception's own message follows the fixed words, so the user sees the cause.
    EXPECT_EQ(bar->text(), "Could not share the summary: The disk is full");
}

}  // namespace summary_export_test_cases
