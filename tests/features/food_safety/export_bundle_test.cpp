/*
 * Checks how food safety records become a bundle: they are picked by period, turned into one CSV
 * per form, and zipped. The first test pins the names built by csvFileName and zipFileName, the
 * second follows files from bundleFiles into zipBundle, and the third hands zipBundle files made
 * by hand. CSV and archive bytes are read back through Python helpers, so they must make sense to
 * a reader other than the exporter itself.
 */
#include "python_csv.h"
#include "python_zip.h"
#include "report_fixtures.h"

#include "features/food_safety/services/form_export_service.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace brelvo {
namespace export_bundle_test {

using test::at;
using test::field;
const QTimeZone& auckland = test::reportZone;

// The end is given as midnight on the 31st but means that whole day: a record at 23:59 on the 31st
// counts, and one at 00:00 on 1 April does not.
const ExportRange march{at(2025, 3, 1, 0), at(2025, 3, 31, 0)};

FormEntry filed(const QString& id, const QString& formId, const QDateTime& covered, const QJsonObject& values = {})
{
    FormEntry entry = test::filedRecord(id, formId, covered, values);
    entry.recordedFor = covered;
    return entry;
}

TEST(ExportBundleTest, FileNamesLoseWhatFileSystemsRefuse)
{
    // Each refused character becomes one dash, so the nine in a row give nine dashes, while runs
    // of whitespace shrink to one space and the ends are trimmed. A name with nothing left falls
    // back to Form.
    const QList<std::pair<QString, QString>> csvNames = {
        {"Fridge temps", "Fridge temps 2025-03-01 to 2025-03-31.csv"},
        {"Cooling: hot/cold", "Cooling- hot-cold 2025-03-01 to 2025-03-31.csv"},
        {"Two  spaces\there", "Two spaces here 2025-03-01 to 2025-03-31.csv"},
        {" \\/:*?\"<>| ", "--------- 2025-03-01 to 2025-03-31.csv"},
        {" \t ", "Form 2025-03-01 to 2025-03-31.csv"},
        {"", "Form 2025-03-01 to 2025-03-31.csv"},
    };
    for (const auto& [form, name] : csvNames)
        EXPECT_EQ(FormExportService::csvFileName(form, march), name) << form.toStdString();
    // Unlike in the CSV names, inner runs of spaces stay as they are. A blank site name gets no
    // substitute word and leaves no leading space.
    const QList<std::pair<QString, QString>> zipNames = {
        {"Café: Main", "Café- Main food safety records 2025-03-01 to 2025-03-31.zip"},
        {"Two  spaces", "Two  spaces food safety records 2025-03-01 to 2025-03-31.zip"},
        {"", "food safety records 2025-03-01 to 2025-03-31.zip"},
        {" | ", "- food safety records 2025-03-01 to 2025-03-31.zip"},
        {"  ", "food safety records 2025-03-01 to 2025-03-31.zip"},
    };
    for (const auto& [site, name] : zipNames)
        EXPECT_EQ(FormExportService::zipFileName(site, march), name) << site.toStdString();
}

TEST(ExportBundleTest, OneFilePerFormWithRecordsInThePeriodAndNoNameLost)
{
    // A/B and A:B both clean to A-B. As zipBundle keeps one entry per name, one form's records
    // would be lost without the (2) suffix.
    const FoodSafetyForm slash = test::formOf("f1", "A/B", {field("link", "Cause", FieldType::entryRef)});
    const FoodSafetyForm colon = test::formOf("f2", "A:B", {field("note", "Note")});
    const FoodSafetyForm draftsOnly = test::formOf("f3", "Drafts");
    const FoodSafetyForm empty = test::formOf("f4", "Nothing");
    FormEntry draft = filed("d1", "f3", at(2025, 3, 10));
    draft.isComplete = false;
    const FormEntry cause = filed("c1", "f9", at(2025, 2, 20));   // outside the period, still linked
    // e1 is listed before the earlier e4, so the rows come out as expected only if they are sorted
    // by date.
    const QList<FormEntry> entries = {
        filed("e1", "f1", at(2025, 3, 31, 23, 59), {{"link", "c1"}}),
        filed("e2", "f1", at(2025, 4, 1, 0, 0)),   // the next day
        filed("e3", "f2", at(2025, 3, 1, 0, 0), {{"note", "=cmd"}}),
        filed("e4", "f1", at(2025, 3, 2)),
        filed("e5", "f2", at(2025, 2, 28, 23, 59)),
        draft,
        cause,
    };

    EXPECT_EQ(FormExportService::countsByForm(entries, march, auckland), (QHash<QString, int>{{"f1", 2}, {"f2", 1}}));
    EXPECT_TRUE(FormExportService::countsByForm({draft}, march, auckland).isEmpty());

    const QList<BundleFile> files =
        FormExportService::bundleFiles(entries, {empty, slash, draftsOnly, colon}, march, auckland);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].name, QStringLiteral("A-B 2025-03-01 to 2025-03-31.csv"));
    EXPECT_EQ(files[1].name, QStringLiteral("A-B 2025-03-01 to 2025-03-31 (2).csv"));
    // Row 0 is the header, which makes three rows for two records; the form's single field is at
    // column 5.
    const QList<QStringList> first = test::readCsvByPython(files[0].bytes);
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[1].mid(0, 1), QStringList{"2025-03-02"});
    EXPECT_EQ(first[2].mid(0, 1), QStringList{"2025-03-31"});
    EXPECT_EQ(first[2][5], QStringLiteral("Stored f9, 2025-02-20")) << "described from every record given";
    const QList<QStringList> second = test::readCsvByPython(files[1].bytes);
    ASSERT_EQ(second.size(), 2);
    // The leading apostrophe makes spreadsheets take the answer as text instead of running it as a
    // formula.
    EXPECT_EQ(second[1][5], QStringLiteral("'=cmd"));

    // Both reach the archive.
    QStringList names;
    for (const test::ZipRead& member : test::readZipByPython(FormExportService::zipBundle(files, at(2025, 4, 2, 10))))
        names.append(member.name);
    EXPECT_EQ(names, (QStringList{files[0].name, files[1].name}));
}

TEST(ExportBundleTest, TheArchiveIsDeflatedWithUtf8NamesReadableByOthers)
{
    const QByteArray csv = FormExportService::csvBytes(QString("Température\n").repeated(200));
    // The repeated name sits on both sides of another file, which shows that the replacement keeps
    // the first one's place in the archive.
    const QList<BundleFile> files = {
        {csv, QStringLiteral("Température ≤5°C 2025-03-01 to 2025-03-31.csv")},
        {"first", QStringLiteral("Fridge alerts.csv")},
        {"readme", QStringLiteral("About these readings.txt")},
        {"second", QStringLiteral("Fridge alerts.csv")},
    };
    // ZIP's basic time field counts in steps of two seconds, so the even 8 seconds come back
    // unchanged.
    const QByteArray zip = FormExportService::zipBundle(files, QDateTime(QDate(2025, 4, 2), QTime(10, 30, 8), auckland));
    const QList<test::ZipRead> members = test::readZipByPython(zip);
    ASSERT_EQ(members.size(), 3) << "the later file of a name replaces the earlier one's content";
    EXPECT_EQ(members[0].name, files[0].name);
    EXPECT_TRUE(members[0].utf8Flag);
    EXPECT_EQ(members[0].bytes, csv);
    EXPECT_EQ(members[1].name, QStringLiteral("Fridge alerts.csv"));
    EXPECT_EQ(members[1].bytes, QByteArray("second"));
    EXPECT_EQ(members[2].bytes, QByteArray("readme"));
    for (const test::ZipRead& member : members) {
        EXPECT_TRUE(member.deflated) << member.name.toStdString();
        EXPECT_EQ(member.permissions, 0644) << member.name.toStdString();
        EXPECT_EQ(member.modified, QStringLiteral("2025-04-02 10:30:08"));
    }
    const QString listing = test::zipInfo(zip);
    EXPECT_EQ(listing.count(QStringLiteral("-rw-r--r--")), 3) << listing.toStdString();
    // The letter after def is the deflate level that zipinfo reports; the pattern accepts any of
    // the four.
    EXPECT_EQ(listing.count(QRegularExpression(QStringLiteral(" def[NXFS] "))), 3) << listing.toStdString();
    EXPECT_TRUE(listing.contains(files[0].name)) << listing.toStdString();
}

}  // namespace export_bundle_test
}  // namespace brelvo
