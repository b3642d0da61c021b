/*
 * Checks the product import from raw text to final preview. Text becomes rows, header names choose
 * the columns, money cells are read under a decimal mark, and buildPlan joins these with the
 * catalogue into one outcome per row, which importPreviewOf turns into the texts on screen. The
 * first test compares parseCsv with an outside reader run through Node, so it needs Node and the
 * csv-parse package. Rules that a reader could settle differently, such as stray quotes or a lone
 * separator before three digits, are pinned in tables of cases.
 */
#include "features/products/services/import/csv_parser.h"
#include "features/products/services/import/product_import_plan.h"
#include "features/products/services/import/product_import_view.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using Rows = QList<QStringList>;

// ---- Reading the file ---------------------------------------------------------------------------

// RFC 4180 files, each written with one kind of line end.
const QStringList& rfcFiles()
{
    // The static list lets callers keep references into it. Between them the texts cover a leading
    // byte order mark, doubled quotes, a line feed inside a quoted cell of a file whose rows end
    // in CR, blank lines, rows of delimiters alone, rows shorter or longer than the header, and a
    // last row with no line end.
    static const QStringList files{
        "Name,Price,Category\r\nFlat white,4.50,Coffee\r\nLong black,4.00,Coffee\r\n",
        QString(QChar(0xFEFF)) + "Name;Description;Price\nScone;\"Jam, cream; butter\";5,50\nMuffin;Blueberry, warm;4,80\n",
        "Name\tNotes\tPrice\r\"Soup\"\t\"Hot\tthick\"\t9\r\"Toast \"\"plain\"\"\"\tdry\t3\rTea\t\t2\rPie\tmince\t6\r"
        "\"Scone\"\t\"two\nlines\"\t5\r",
        "Name|Price\n  Pie  |  7  \n\n|\nCake|\" 6 \"\nTart|4\nSlice|5|extra|cells\nLone\n",
        "a,b\r\n\"x,\"\"y\"\"\",\r\n,\r\n\"\",\"\"\r\nlast,row",
    };
    return files;
}

// What the npm package csv-parse makes of each file with our delimiter, through Node, so the
// comparison is with an independent reader; its cells trimmed and its blank rows dropped.
QList<Rows> csvParseRows()
{
    // csv-parse is told the delimiter that detectDelimiter picks, so what is compared here is
    // splitting, quoting and line ends. The pick itself is pinned by the CsvDelimiter table.
    QJsonArray cases;
    for (const QString& text : rfcFiles())
        cases.append(QJsonObject{{"text", text}, {"delimiter", QString(detectDelimiter(text))}});
    QProcess node;
    // With -e there is no script path, so process.argv[1] is the first extra argument, here the
    // module path from BRELVO_CSV_PARSE. relax_column_count is needed because the fourth file has
    // rows of one to four cells, which csv-parse otherwise rejects, and bom drops the mark at the
    // start of the second file.
    node.start(QStringLiteral("node"),
               {QStringLiteral("-e"),
                QStringLiteral("const {parse} = require(process.argv[1]);"
                               "const cases = JSON.parse(require('fs').readFileSync(0, 'utf8'));"
                               "process.stdout.write(JSON.stringify(cases.map(c => parse(c.text, "
                               "{delimiter: c.delimiter, bom: true, relax_column_count: true}))));"),
                QStringLiteral(BRELVO_CSV_PARSE)});
    node.write(QJsonDocument(cases).toJson(QJsonDocument::Compact));
    // The script reads its standard input to the end before it parses. Without this close it would
    // wait for more and the run would end in the timeout below.
    node.closeWriteChannel();
    // Covers a Node that never started, one that ran past 30 seconds and one that failed.
    // ADD_FAILURE is used because FAIL cannot stand in a function that returns a value; the empty
    // list then stops the caller at its size check.
    if (!node.waitForFinished(30000) || node.exitCode() != 0) {
        ADD_FAILURE() << node.readAllStandardError().toStdString();
        return {};
    }
    QList<Rows> all;
    for (const QJsonValue& file : QJsonDocument::fromJson(node.readAllStandardOutput()).array()) {
        Rows rows;
        for (const QJsonValue& record : file.toArray()) {
            QStringList cells;
            bool blank = true;
            for (const QJsonValue& cell : record.toArray()) {
                // Trimming comes before the blank check, so a row of spaces and delimiters counts
                // as blank. The row of two empty quoted cells in the last file goes the same way.
                cells.append(cell.toString().trimmed());
                blank = blank && cells.last().isEmpty();
            }
            if (!blank)
                rows.append(cells);
        }
        all.append(rows);
    }
    return all;
}

TEST(CsvParser, AgreesWithCsvParseOnRfcFiles)
{
    const QList<Rows> expected = csvParseRows();
    // Must be an ASSERT: after a failed Node run the list is empty and expected[i] below would
    // read past its end.
    ASSERT_EQ(expected.size(), rfcFiles().size());
    for (int i = 0; i < rfcFiles().size(); ++i)
        EXPECT_EQ(parseCsv(rfcFiles()[i]), expected[i]) << "file " << i;
}

// One table row. The label also becomes the test's name, so it may hold only letters, digits and
// spaces and must differ from the others in its table.
struct CsvCase {
    const char* what;
    QString text;
    Rows rows;
};

class CsvRules : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvRules, ReadAsTheRulesSay)
{
    EXPECT_EQ(parseCsv(GetParam().text), GetParam().rows);
}

// A quote opens a quoted cell only as the cell's very first character. In the text a, "b,c" a
// space comes first, so the comma inside still splits, and trimming leaves the three cells a, "b
// and c" with their quotes. Once a quote has opened a cell, delimiters and line ends are plain
// text until it closes, which is why an unclosed one swallows the next line.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvRules,
    testing::Values(CsvCase{"empty", "", {}}, CsvCase{"blanks", "  \r\n \n\r ", {}},
                    CsvCase{"bom", QString(QChar(0xFEFF)) + "Name,Price\nA,1", {{"Name", "Price"}, {"A", "1"}}},
                    CsvCase{"bom inside stays", "a," + QString(QChar(0xFEFF)) + "b\n", {{"a", QString(QChar(0xFEFF)) + "b"}}},
                    CsvCase{"mixed line ends", "a,b\r\nc,d\re,f\ng,h", {{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g", "h"}}},
                    CsvCase{"text after a closing quote joins", "\"ab\"cd,x\n", {{"abcd", "x"}}},
                    CsvCase{"a quote inside an unquoted cell stays", "ab\"c,d\n", {{"ab\"c", "d"}}},
                    CsvCase{"a blank before a quote makes it plain", "a, \"b,c\"\n", {{"a", "\"b", "c\""}}},
                    CsvCase{"an unclosed quote takes the rest", "a,\"b\nc,d\n", {{"a", "b\nc,d"}}},
                    CsvCase{"spaces inside quotes are trimmed", "\"  a  \",b\n", {{"a", "b"}}},
                    CsvCase{"lines of delimiters vanish", "a,b\n , ,\n,,\nc,d", {{"a", "b"}, {"c", "d"}}},
                    CsvCase{"short and long rows stay", "a,b,c\nd\ne,f,g,h", {{"a", "b", "c"}, {"d"}, {"e", "f", "g", "h"}}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, hence the
        // replaced spaces.
        QString name = QString::fromLatin1(info.param.what);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

struct DelimiterCase {
    const char* what;
    QString text;
    QChar delimiter;
};

class CsvDelimiter : public testing::TestWithParam<DelimiterCase> {};

// Two conditions in order: a delimiter must give the same number of fields on every sampled line,
// and among those that do, the one with the most fields wins.
TEST_P(CsvDelimiter, IsTheOneThatSplitsEverySampledLineAlikeIntoTheMostFields)
{
    EXPECT_EQ(detectDelimiter(GetParam().text), GetParam().delimiter);
}

// In the first case semicolons give 3, 3 and 3 fields while commas give 1, 2 and 3, so commas are
// out. In the third both are even, with 3 fields against 2. A tie, or a file that nothing splits,
// falls to the comma. In the last case the sixth line has 4 fields instead of 2 but lies outside
// the sample.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvDelimiter,
    testing::Values(DelimiterCase{"semicolon over varying commas", "a;b;c\nx, y;z;1\np;q, r, s;2\n", u';'},
                    DelimiterCase{"tab over varying commas", "a\tb\nc,d\te\nf\tg,h,i\n", u'\t'},
                    DelimiterCase{"the most fields win", "a;b;c,d\ne;f;g,h\n", u';'},
                    DelimiterCase{"comma on a tie", "a;b,c\nd;e,f\n", u','},
                    DelimiterCase{"one column", "name\nscone\n", u','},
                    DelimiterCase{"bar", "a|b|c\n\n d|e|f\n", u'|'},
                    DelimiterCase{"quoted delimiters do not count", "a;\"b;c\";d\ne,f;g;h\n", u';'},
                    DelimiterCase{"only five lines decide", "a;b\nc;d\ne;f\ng;h\ni;j\nk;l;m;n\n", u';'}),
    [](const auto& info) {
        QString name = QString::fromLatin1(info.param.what);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

// ---- Columns and money --------------------------------------------------------------------------

TEST(ImportMapping, HeadersFindTheirFieldsLeftToRightAndEachColumnFeedsOne)
{
    // Several spellings lead to one field: SKU feeds the barcode and Dept the category.
    EXPECT_EQ(guessMapping({"Product Name", "Sell Price", "Cost Price", "SKU", "Dept"}),
              (ColumnMapping{{ImportField::name, 0}, {ImportField::price, 1}, {ImportField::costPrice, 2},
                             {ImportField::barcode, 3}, {ImportField::category, 4}}));
    // A header with extra words is not matched by its first word, so the price stays unmapped.
    EXPECT_EQ(guessMapping({"Name", "Price (inc GST)"}), (ColumnMapping{{ImportField::name, 0}}));
    // The first match wins. The second Name and the later Barcode find their fields already taken
    // and stay unused.
    EXPECT_EQ(guessMapping({"Name", "Name", "Code", "Barcode"}),
              (ColumnMapping{{ImportField::name, 0}, {ImportField::barcode, 2}}));
    EXPECT_EQ(guessMapping({"Item", "Désc", "Notes"}), (ColumnMapping{{ImportField::name, 0}, {ImportField::description, 2}}));
}

// The mark is the decimal character when it is already known, and empty when the text must decide
// alone. An empty result means the text is not a number.
struct MoneyCase {
    QString text;
    std::optional<QChar> mark;
    std::optional<double> read;
};

class ImportMoney : public testing::TestWithParam<MoneyCase> {};

TEST_P(ImportMoney, ReadsAsWritten)
{
    EXPECT_EQ(parseMoney(GetParam().text, GetParam().mark), GetParam().read) << GetParam().text.toStdString();
}

// With no mark given, a lone separator before exactly three digits groups thousands, so 1,250 is
// 1250, unless only a zero or nothing stands before it: 0,500 is 0.5. When both separators occur,
// the later one is the decimal. A given mark overrides this, so 1,250 with a comma mark is 1.25.
// Groups that are not three digits long, as in 12.5.0, make the text unreadable.
INSTANTIATE_TEST_SUITE_P(
    Table, ImportMoney,
    testing::Values(MoneyCase{"$12.50", {}, 12.5}, MoneyCase{"12,50", {}, 12.5}, MoneyCase{"1.234,56", {}, 1234.56},
                    MoneyCase{"1,234.56", {}, 1234.56}, MoneyCase{"1,250", {}, 1250}, MoneyCase{"1.250", {}, 1250},
                    MoneyCase{"12.345.678", {}, 12345678}, MoneyCase{"0.500", {}, 0.5}, MoneyCase{"0,500", {}, 0.5},
                    MoneyCase{".500", {}, 0.5}, MoneyCase{"12.5.0", {}, std::nullopt}, MoneyCase{"-3", {}, -3},
                    MoneyCase{"NZD 1 250", {}, 1250}, MoneyCase{"POA", {}, std::nullopt}, MoneyCase{"-", {}, std::nullopt},
                    MoneyCase{"3-", {}, std::nullopt}, MoneyCase{"1.250", u',', 1250}, MoneyCase{"1,250", u',', 1.25},
                    MoneyCase{"1.250,5", u',', 1250.5}, MoneyCase{"1,250", u'.', 1250}));

TEST(ImportMoney, AColumnDecidesItsMarkOrAsks)
{
    // A cell either proves its decimal mark, leaves its separator doubtful, or says nothing, as 12
    // does. 1,500 is doubtful because it may be 1500 or 1.5.
    EXPECT_EQ(readMoneyCell(QString("0.500")), (CellVerdict{.decimal = u'.'}));
    EXPECT_EQ(readMoneyCell(QString("1,500")), (CellVerdict{.doubtful = u','}));
    EXPECT_EQ(readMoneyCell(QString(".250")), (CellVerdict{.decimal = u'.'}));
    EXPECT_EQ(readMoneyCell(QString("12")), CellVerdict{});
    // 4.50 proves the point as decimal mark, which settles 1,200 as 1200, so the column has
    // nothing to ask.
    EXPECT_EQ(readMoneyColumn({QString("4.50"), QString("3.00"), QString("1,200")}),
              (MoneyColumnReading{.decimalChar = u'.'}));
    // With no cell to prove a mark, the first doubtful cell becomes the sample for the question.
    // Missing cells are passed over.
    EXPECT_EQ(readMoneyColumn({std::nullopt, QString("1,200"), QString("2,500")}),
              (MoneyColumnReading{.sample = QString("1,200"), .separator = u','}));
    // The two cells prove different marks, so the column settles on neither, and it asks nothing
    // since no cell is doubtful.
    EXPECT_EQ(readMoneyColumn({QString("2,50"), QString("3.75")}), MoneyColumnReading{});
}

// ---- The plan -----------------------------------------------------------------------------------

Product importProduct(const QString& id, const QString& name, std::optional<QString> barcode = {})
{
    Product product;
    product.id = id;
    product.name = name;
    product.barcode = std::move(barcode);
    return product;
}

const ColumnMapping kImportColumns{{ImportField::name, 0}, {ImportField::category, 1}, {ImportField::price, 2},
                                   {ImportField::costPrice, 3}, {ImportField::barcode, 4}};

TEST(ImportPlanRows, EachRowIsNewAnUpdateOrASkipWithItsReason)
{
    const Rows rows{
        {"Flat white", "coffee", "4.50", "1.20", ""},   // 2: matches by name in another case
        {"X", "Food", "3"},                                // 3: one letter
        {"Renamed scone", "Baking", "5", "", "9400"},     // 4: matches by barcode
        {"FLAT WHITE", "Coffee", "5"},                     // 5: repeat
        {"Soup", "Food", "ask"},                           // 6: letters only
        {"Refund", "Food", "-3"},                          // 7: negative
        {"Soup", "Food", "7"},                             // 8: a repeat of a row that failed
        {"Toast", "baking", "", "-1"},                     // 9: no price, a negative cost
        {"Tea"},                                           // 10: short row
    };
    // The stored name has outer blanks and small letters, so the match with Flat white must ignore
    // both. Scone can be found only through its barcode, as the file gives it another name.
    const QList<Product> catalogue{importProduct("p1", " flat white "), importProduct("p2", "Scone", "9400")};
    const ImportPlan plan = buildPlan({"Coffee"}, catalogue, kImportColumns, {}, rows);
    QStringList seen;
    // Line, problem and matched product are joined into one text per row, so a single comparison
    // shows every outcome at once.
    for (const ImportRow& row : plan.rows)
        seen.append(QStringLiteral("%1 %2 %3").arg(row.line).arg(row.problem.value_or("ok"),
                                                                 row.existing ? row.existing->id : "-"));
    EXPECT_EQ(seen, (QStringList{"2 ok p1", "3 No name -", "4 ok p2", "5 Repeated in this file -",
                                 "6 Price is not a number -", "7 Price cannot be negative -",
                                 "8 Repeated in this file -", "9 ok -", "10 ok -"}));
    EXPECT_EQ(plan.newCategories, QStringList{"Baking"});  // "baking" is the later form; Food only on skipped rows
    EXPECT_EQ(plan.rows[0].price, 4.5);
    EXPECT_EQ(plan.rows[0].costPrice, 1.2);
    EXPECT_EQ(plan.rows[7].costPrice, std::nullopt);
    EXPECT_FALSE(plan.rows[5].priceText.has_value());  // a problem row carries only its reason
    EXPECT_EQ(plan.withoutPrice(), 2);
    EXPECT_EQ(plan.fresh().size(), 2);
    EXPECT_EQ(plan.duplicates().size(), 2);
    EXPECT_EQ(plan.problems().size(), 5);
    EXPECT_TRUE(plan.questions.isEmpty());
}

TEST(ImportPlanRows, ADoubtfulColumnAsksAndTheAnswerReadsIt)
{
    const Rows rows{{"Cake", "", "1,200"}, {"Pie", "", "2,500"}};
    // The fourth argument names the fields whose doubtful separator is to be read as a decimal
    // mark. Left empty, the separator groups thousands, so 1,200 gives 1200; with the price named
    // below, 2,500 gives 2.5.
    const ImportPlan grouped = buildPlan({}, {}, kImportColumns, {}, rows);
    ASSERT_EQ(grouped.questions.size(), 1);
    EXPECT_EQ(grouped.questions[0], (MoneyQuestion{ImportField::price, "1,200", u','}));
    EXPECT_EQ(grouped.rows[0].price, 1200);
    EXPECT_TRUE(grouped.rows[0].hasDoubtfulMoney());
    const ImportPlan decimal = buildPlan({}, {}, kImportColumns, {ImportField::price}, rows);
    EXPECT_EQ(decimal.questions, grouped.questions);  // stays, so the answer can change
    EXPECT_EQ(decimal.rows[1].price, 2.5);
}

// The last step of the import, from the plan and the policy for rows already in the catalogue.
TEST(ImportPreview, TalliesTheRowsShowsTheFirstProblemsAndSaysHowManyTheRunImports)
{
    Rows rows{{"Flat white", "Coffee", "4"}, {"Scone", "Baking", ""}, {"Pie", "Food", "1,200"}};
    for (int i = 1; i <= 6; ++i)
        rows.append({"", "Food", "3"});  // no name: skipped
    const QList<Product> catalogue{importProduct("p1", "Flat white")};
    const ImportPlan plan = buildPlan({"Coffee"}, catalogue, kImportColumns, {}, rows);
    ASSERT_EQ(plan.questions.size(), 1);

    const ImportPreviewView skipping = importPreviewOf(plan, DuplicatePolicy::skip);
    // Scone and Pie are the new ones. Food counts as a category to create because Pie uses it; the
    // nameless rows alone would not bring it in.
    EXPECT_EQ(skipping.tallies,
              (QList<ImportTally>{{"import-tally-new", "New products", 2, ImportTone::accent},
                                  {"import-tally-existing", "Already in the catalogue", 1, ImportTone::warn},
                                  {"import-tally-categories", "Categories to create", 2, ImportTone::accent},
                                  {"import-tally-no-price", "Without a price", 1, ImportTone::warn},
                                  {"import-tally-skip", "Rows to skip", 6, ImportTone::danger}}));
    EXPECT_EQ(skipping.newCategories, "New categories: Baking, Food");
    EXPECT_EQ(skipping.problems.size(), 5);
    EXPECT_EQ(skipping.problems.first(), "Line 5: No name");
    EXPECT_EQ(skipping.moreProblems, "...and 1 more");
    EXPECT_EQ(skipping.duplicates, "1 rows name something you already have.");
    // The price that may read either way comes first.
    EXPECT_EQ(skipping.samples.first(), "Pie  ·  Food  ·  1,200 -> 1200.00");
    // value() gives an empty text when the list is too short, so a missing sample fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(skipping.samples.value(2), "Scone  ·  Baking  ·  no price");
    EXPECT_EQ(skipping.runText, "Import 2 products");
    EXPECT_TRUE(skipping.canRun);

    // The same plan serves both policies. Updating adds the Flat white row to the two new ones,
    // hence 3.
    const ImportPreviewView updating = importPreviewOf(plan, DuplicatePolicy::update);
    EXPECT_EQ(updating.runText, "Import 3 products");

    // Nothing new and the catalogue's rows skipped: nothing to run.
    const ImportPlan known = buildPlan({"Coffee"}, catalogue, kImportColumns, {}, Rows{{"Flat white", "Coffee", "5"}});
    const ImportPreviewView nothing = importPreviewOf(known, DuplicatePolicy::skip);
    EXPECT_FALSE(nothing.canRun);
    EXPECT_TRUE(importPreviewOf(known, DuplicatePolicy::update).canRun);
    // With no problem rows and no new category these lines are absent, not empty texts.
    EXPECT_EQ(nothing.moreProblems, std::nullopt);
    EXPECT_EQ(nothing.newCategories, std::nullopt);
}

}  // namespace
}  // namespace brelvo
