/*
 * Checks the CSV export of filed form records, from the text of one cell up to a file built from
 * records held in the cloud and on the device. Most tests hand a form and records to renderCsv,
 * turn the text into bytes with csvBytes and read them back through Python's parser, so quoting is
 * judged by a reader other than the exporter. The last test goes through the form service instead,
 * which gathers the records for buildCsv.
 */
#include "food_safety_device.h"
#include "python_csv.h"
#include "report_fixtures.h"

#include "core/storage/local_database.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/form_export_service.h"
#include "features/food_safety/services/form_service.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brelvo {
namespace form_export_test {

const QTimeZone& auckland = test::reportZone;
using test::at;
using test::field;

// The id "f1" is the one record() files its entries under, so forms and records made by these two
// helpers belong together.
FoodSafetyForm form(QList<FormElement> elements)
{
    return test::formOf(QStringLiteral("f1"), QStringLiteral("Cooling"), elements);
}

FormEntry record(const QString& id, const QDateTime& when, const QJsonObject& values)
{
    FormEntry entry = test::filedRecord(id, QStringLiteral("f1"), when, values);
    entry.formName = QStringLiteral("Cooling");
    return entry;
}

TEST(FormExportTest, CellsAreGuardedAndQuoted)
{
    // A cell starting with =, @, a tab or a sign gets an apostrophe in front, so a spreadsheet
    // takes it as text. Real numbers are exempt, even with spaces or an exponent: "-5" stays while
    // "-abc" becomes "'-abc". The apostrophe goes in before the quoting, so "=a,b" ends up with it
    // inside the quotes. A lone carriage return also forces quotes.
    const QList<std::pair<QString, QString>> cases = {
        {"=1+1", "'=1+1"},         {"-5", "-5"},           {"+3.2e2", "+3.2e2"}, {" -7 ", " -7 "},
        {"@sum", "'@sum"},         {"-abc", "'-abc"},      {"\tx", "'\tx"},      {"plain", "plain"},
        {"", ""},                  {"a,b", "\"a,b\""},     {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""}, {"=a,b", "\"'=a,b\""}, {"one\rcell", "\"one\rcell\""},
    };
    for (const auto& [text, cell] : cases)
        EXPECT_EQ(FormExportService::csvCell(text), cell) << text.toStdString();
    EXPECT_EQ(FormExportService::csvRow({"a", "=b"}), QStringLiteral("a,'=b\n"));
    // As a spreadsheet's reader takes them: text, not formulas; the break kept in its cell.
    EXPECT_EQ(test::readCsvByPython(FormExportService::csvRow({"=1+1", "@SUM(A1)", "a\rb"}).toUtf8()),
              (QList<QStringList>{{"'=1+1", "'@SUM(A1)", "a\rb"}}));
    // The first three bytes, efbbbf, are the UTF-8 byte order mark; c3a9 is the letter itself.
    EXPECT_EQ(FormExportService::csvBytes("é").toHex(), QByteArray("efbbbfc3a9"));
}

TEST(FormExportTest, NumbersHeadingsAndValueKinds)
{
    // A temperature heading gets "(°C)" added unless the label already says so, as "Probe °C"
    // does, and a number heading gets its unit in brackets.
    FormElement temp = field("temp", "Core temperature", FieldType::temperature);
    FormElement labelled = field("probe", "Probe °C", FieldType::temperature);
    FormElement weight = field("kg", "Weight", FieldType::number);
    weight.unit = QStringLiteral("kg");
    const FoodSafetyForm f = form({temp, labelled, weight, field("staff", "Checked by", FieldType::staffRef),
                                   field("link", "Cause", FieldType::entryRef),
                                   field("ok", "Covered", FieldType::yesNo),
                                   field("photo", "Photo", FieldType::image),
                                   field("day", "Use by", FieldType::date),
                                   field("info", "Read me", FieldType::info)});
    struct Case {
        QJsonObject values;
        QStringList cells;   // temp, probe, kg, staff, link, ok, photo, day
    };
    const QJsonObject photo{{"kind", "image"}, {"s3Key", "a.jpg"}};
    // The first case holds answers that fit their fields, some as text with the unit in it:
    // "4.5°C" becomes 4.5 because the heading carries the unit. The second holds answers that do
    // not fit; "warm", "maybe" and "soon" come out as stored, and the staff id u2 stays an id
    // where u1 becomes a name.
    const QList<Case> cases = {
        {{{"temp", "4.5°C"}, {"probe", 4.5}, {"kg", "2.5 kg"}, {"staff", "u1"}, {"link", "r9"}, {"ok", true},
          {"photo", QJsonArray{photo}}, {"day", "2025-03-05"}},
         {"4.5", "4.5", "2.5", "Ana", "Linked record", "Yes", "1 photo", "2025-03-05"}},
        {{{"temp", 4}, {"probe", "warm"}, {"kg", 3}, {"staff", "u2"}, {"link", ""}, {"ok", "maybe"},
          {"photo", QJsonArray{photo, photo}}, {"day", "soon"}},
         {"4", "warm", "3", "u2", "", "maybe", "2 photos", "soon"}},
    };
    for (const Case& c : cases) {
        const QList<QStringList> rows = test::readCsvByPython(
            FormExportService::csvBytes(FormExportService::renderCsv(f, {record("e1", at(2025, 3, 5), c.values)}, auckland)));
        ASSERT_EQ(rows.size(), 2) << "photos are no table rows";
        // Five fixed columns, Date to Status, come before the form's fields, so mid(5, 8) picks
        // exactly the eight fields listed in cells.
        EXPECT_EQ(rows[0].mid(5, 8), (QStringList{"Core temperature (°C)", "Probe °C", "Weight (kg)", "Checked by",
                                                  "Cause", "Covered", "Photo", "Use by"}));
        EXPECT_EQ(rows[1].mid(5, 8), c.cells);
    }
}

TEST(FormExportTest, RecordsReadBackByAnIndependentParser)
{
    FormElement checks = field("checks", "Checks", FieldType::repeatableRow);
    checks.rowElements = QList<FormElement>{field("item", "Item"), field("t", "Temp", FieldType::temperature)};
    FormElement staff = field("staff", "Staff", FieldType::repeatableRow);
    staff.rowElements = QList<FormElement>{field("who", "Who")};
    FormElement count = field("count", "Count", FieldType::number);
    const FoodSafetyForm f = form({field("product", "Product"), checks, staff, count});

    // Each table row gets its own line, and the tables follow one another instead of sharing
    // lines: three rows of checks and two of staff make five lines for this one record.
    FormEntry tables = record("e2", at(2025, 3, 5, 10), {{"product", "=1+1"},
                                                         {"checks", QJsonArray{QJsonObject{{"item", "a"}, {"t", 3}},
                                                                               QJsonObject{{"item", "b"}, {"t", 4}},
                                                                               QJsonObject{{"item", "c"}, {"t", 5}}}},
                                                         {"staff", QJsonArray{QJsonObject{{"who", "Ana"}},
                                                                              QJsonObject{{"who", "Ben, Jr"}}}},
                                                         {"count", 3}});
    // Two failed statuses: the status column just says "Fail", while entryStatus, checked further
    // down, adds the count.
    tables.computedStatuses = {{"a", ComputedStatusValue::fail}, {"b", ComputedStatusValue::fail}};
    tables.notes = QStringLiteral("checked \"twice\"");
    EntryAmendment amendment;
    amendment.at = at(2025, 3, 6, 8);
    amendment.byName = QStringLiteral("Ben");
    amendment.reason = QStringLiteral("Forgot");
    // The change goes from null to 3, which the Amendments column words as "Count (blank) -> 3",
    // with the field's label and not its key.
    amendment.changes = {{"count", AmendedValue{QJsonValue(), 3}}};
    tables.amendments = {amendment};
    // The answer "extra" belongs to no field of the form. It is not dropped but gets a column of
    // its own, headed by its key, after the form's fields.
    FormEntry earlier = record("e1", at(2025, 3, 4, 23, 30), {{"product", "Soup"}, {"extra", "kept"}});
    earlier.verifiedBy = QStringLiteral("Cleo");
    FormEntry draft = record("d1", at(2025, 3, 5), {{"product", "draft"}});
    draft.isComplete = false;

    // The later record is passed first and the draft between the two, so the rows also show that
    // the export sorts by day and leaves drafts out.
    const QByteArray bytes =
        FormExportService::csvBytes(FormExportService::renderCsv(f, {tables, draft, earlier}, auckland));
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Lines end in a bare line feed; no carriage return is added.
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_TRUE(bytes.endsWith('\n'));
    const QList<QStringList> rows = test::readCsvByPython(bytes);
    ASSERT_EQ(rows.size(), 7) << "header, one line, five table lines";
    EXPECT_EQ(rows[0], (QStringList{"Date", "Filed", "Filed by", "Verified by", "Status", "Product", "Checks: Item",
                                    "Checks: Temp (°C)", "Staff: Who", "Count", "extra", "Notes", "Amendments"}));
    EXPECT_EQ(rows[1], (QStringList{"2025-03-04", "2025-03-04 23:30", "Ana", "Cleo", "Complete", "Soup", "", "", "", "",
                                    "kept", "", ""}));
    EXPECT_EQ(rows[2], (QStringList{"2025-03-05", "2025-03-05 10:00", "Ana", "", "Fail", "'=1+1", "a", "3", "", "3",
                                    "", "checked \"twice\"", "06/03/2025, Ben: Count (blank) -> 3. Reason: Forgot"}));
    // Rows 2 to 4 are the checks table, so column 7 of row 4 is the temperature of its third row.
    EXPECT_EQ(rows[4][7], QStringLiteral("5"));
    // From here on the staff table is written, so the two checks columns are empty.
    EXPECT_EQ(rows[5].mid(6, 3), (QStringList{"", "", "Ana"}));
    EXPECT_EQ(rows[6][8], QStringLiteral("Ben, Jr"));
    EXPECT_EQ(FormExportService::entryStatus(tables), QStringLiteral("Fail (2)"));
    // entryStatus does not tell a draft from a filed record; leaving drafts out is the work of
    // renderCsv.
    EXPECT_EQ(FormExportService::entryStatus(draft), QStringLiteral("Complete"));

    // Nothing filed: the header alone, still with the form's fields; a single table is not prefixed.
    const FoodSafetyForm oneTable = form({field("product", "Product"), checks});
    EXPECT_EQ(FormExportService::renderCsv(oneTable, {draft}, auckland),
              QStringLiteral("Date,Filed,Filed by,Verified by,Status,Product,Item,Temp (°C),Amendments\n"));
}

TEST(FormExportTest, ARecordFollowsItsSnapshot)
{
    // The field was removed from the form after filing; the record's snapshot still has it.
    const FoodSafetyForm before = form({field("product", "Product"), field("probe", "Probe used")});
    const FoodSafetyForm now = form({field("product", "Product")});
    FormEntry entry = record("e1", at(2025, 3, 5), {{"product", "Soup"}, {"probe", "P2"}});
    // The snapshot brings the removed field back with its label. Without it the answer would still
    // be exported, but under its bare key, as "extra" is in the test above.
    entry.formSnapshot = before.toJson();
    FormEntry unreadable = record("e2", at(2025, 3, 6), {{"product", "Stew"}});
    // A snapshot that does not read as a form must not stop the export; the record then follows
    // the form passed in.
    unreadable.formSnapshot = QJsonObject{{"not", "a form"}};
    const QList<QStringList> rows = test::readCsvByPython(
        FormExportService::csvBytes(FormExportService::renderCsv(now, {entry, unreadable}, auckland)));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].mid(5), (QStringList{"Product", "Probe used", "Amendments"}));
    EXPECT_EQ(rows[1].mid(5), (QStringList{"Soup", "P2", ""}));
    EXPECT_EQ(rows[2].mid(5), (QStringList{"Stew", "", ""}));
    // With neither a form nor records the fixed columns remain. Notes is missing here because that
    // column appears once a record has notes.
    EXPECT_EQ(FormExportService::renderCsv(std::nullopt, {}, auckland),
              QStringLiteral("Date,Filed,Filed by,Verified by,Status,Amendments\n"));
}

}  // namespace form_export_test
}  // namespace brelvo

namespace brelvo {
namespace form_export_test {

using namespace std::chrono_literals;

// The export reads the form and the records through the form service: the cloud copies on
// DynamoDB Local and those still waiting on the device.
class FormExportOnPeers : public testing::Test {
protected:
    FormExportOnPeers() { LocalDatabase::setDocumentsDirectoryOverride(documents.path()); }
    // The override is static and outlives the fixture, so it is taken back here; otherwise later
    // tests would go on using a directory that is about to be deleted.
    ~FormExportOnPeers() override { LocalDatabase::setDocumentsDirectoryOverride(std::nullopt); }

    // The order of these members matters: device is built from table, so table has to come first,
    // and members are destroyed in reverse, so device goes before the table and the directory.
    QTemporaryDir documents;
    test::TestTable table;
    test::FoodSafetyDevice device{table};
};

TEST_F(FormExportOnPeers, ExportsTheFiledRecordsOfTheRange)
{
    FormService& forms = device.container->read(formServiceProvider);
    device.clock.setNow(at(2025, 3, 4, 9));
    FoodSafetyForm cooling = ExampleForms::cooling();
    cooling.siteId = QStringLiteral("s1");
    test::runTask(forms.saveForm(cooling));
    test::runTask(forms.saveEntry(test::filedCoolingRecord("e1"), cooling));
    // Sending now, before the other two records are saved, splits the sources: e1 is in the cloud
    // and e2 and e3 wait on the device. The macro is needed because a fatal failure inside a
    // helper ends just that helper.
    ASSERT_NO_FATAL_FAILURE(device.sendAll());
    ASSERT_FALSE(device.local().getEntry("e1")) << "only the cloud copy is left";

    device.clock.setNow(at(2025, 3, 8, 9));
    FormEntry onDevice = test::filedCoolingRecord("e2");
    // The recorded times of e2 and e3 lie twenty minutes apart on either side of midnight, so they
    // test the end of the range to the day.
    onDevice.recordedFor = at(2025, 3, 5, 23, 50);
    onDevice.submittedAt = at(2025, 3, 8, 9);
    test::runTask(forms.saveEntry(onDevice, cooling));
    FormEntry after = test::filedCoolingRecord("e3");
    after.recordedFor = at(2025, 3, 6, 0, 10);
    test::runTask(forms.saveEntry(after, cooling));

    FormExportService& exports = device.container->read(formExportServiceProvider);
    // The range ends at 00:00 on the 5th, but its last day counts in full: e2 at 23:50 on the 5th
    // is in, e3 at 00:10 on the 6th is out. What counts is when a record was recorded for, as e2
    // was filed on the 8th.
    const QString text =
        test::runTask(exports.buildCsv("s1", cooling.id, ExportRange{at(2025, 3, 4, 0), at(2025, 3, 5, 0)}));
    const QList<QStringList> rows = test::readCsvByPython(FormExportService::csvBytes(text));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].contains(QStringLiteral("Cooling Method")));
    EXPECT_EQ(rows[1].mid(0, 3), (QStringList{"2025-03-04", "2025-03-04 08:05", "Ana"}));
    EXPECT_EQ(rows[2].mid(0, 2), (QStringList{"2025-03-05", "2025-03-08 09:00"})) << "filed late, still its day";
}

}  // namespace form_export_test
}  // namespace brelvo
