/*
 * Checks the PDF made from a form's filed records by reading it back with PDF tools, as text,
 * fonts, word positions and images. Most tests call the static renderer through render(), which
 * fixes the period, the time of generation, the zone and the font, so that the printed text can be
 * compared exactly. The last test takes the whole path instead: form and records are saved through
 * the form service, and buildPdf() gathers them and fetches their pictures from a bucket through a
 * counting relay.
 */
#include "artifacts.h"
#include "food_safety_device.h"
#include "http_relay.h"
#include "moto_bucket.h"
#include "pdf_tools.h"
#include "report_fixtures.h"

#include "core/clients/object_storage.h"
#include "core/storage/local_database.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/form_export_service.h"
#include "features/food_safety/services/form_service.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brelvo {
namespace records_pdf_test {

using test::at;
using test::field;
const QTimeZone& auckland = test::reportZone;
// Both ends are printed as days, giving "01/03/2025 to 31/03/2025" in the heading.
const ExportRange march{at(2025, 3, 1, 0), at(2025, 3, 31, 0)};

// Read from the Qt resources built into the program. If opening fails, the EXPECT marks the test
// as failed and it goes on with an empty font, as ASSERT can't be used in a function that returns
// a value.
QByteArray roboto()
{
    QFile font(QStringLiteral(":/fonts/Roboto-Regular.ttf"));
    EXPECT_TRUE(font.open(QIODevice::ReadOnly));
    return font.readAll();
}

// Encodes a plain coloured image in memory. The format is a Qt name such as "PNG" or "JPEG", and
// QBuffer writes straight into the byte array that is returned.
QByteArray picture(const char* format, QColor colour, QSize size = {60, 40})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Without a form the id "f_gone" stands in for it. The images are keyed by s3Key; a key missing
// from the map plays a picture that could not be fetched.
QByteArray render(const std::optional<FoodSafetyForm>& form, const QList<FormEntry>& entries,
                  const QHash<QString, QByteArray>& images = {})
{
    return FormExportService::renderPdf(form, form ? form->id : QStringLiteral("f_gone"), entries, march, images,
                                        at(2025, 4, 2, 10), auckland, roboto());
}

// pdftotext's lines with their runs of spaces made one.
QString plainText(const QByteArray& pdf)
{
    // Line breaks stay as they are, so a text expected below has to sit on one printed line.
    return test::pdfText(pdf).replace(QRegularExpression(QStringLiteral("[ ]+")), QStringLiteral(" "));
}

TEST(RecordsPdfTest, EachRecordPrintsItsDatesStatusFieldsAndAmendments)
{
    const FoodSafetyForm cooling = ExampleForms::cooling();
    FormEntry late = test::filedRecord("e1", cooling.id, at(2025, 3, 6, 10),
                                       {{"product_name", "Soup"},
                                        {"readings", QJsonArray{QJsonObject{{"time", "2025-03-05T08:00"}, {"temp", 62}},
                                                                QJsonObject{{"time", "2025-03-05T10:00"}, {"temp", 19.5}}}},
                                        {"notes", "Held ≤5°C — checked"}});
    // Recorded for the 5th but filed on the 6th: the heading takes the 5th as its date and adds
    // "filed late 06/03/2025 10:00".
    late.recordedFor = at(2025, 3, 5, 8);
    late.verifiedBy = QStringLiteral("Cleo");
    // The heading counts the failing statuses, so these three print as "Fail (3)".
    late.computedStatuses = {{"status_2h", ComputedStatusValue::fail}, {"status_6h", ComputedStatusValue::fail},
                             {"status_x", ComputedStatusValue::fail}};
    EntryAmendment amendment;
    amendment.at = at(2025, 3, 7, 9);
    amendment.byName = QStringLiteral("Ben");
    amendment.reason = QStringLiteral("Typo");
    // Keyed by the field's id, yet printed with its label, as "Product Name Sop -> Soup".
    amendment.changes = {{"product_name", AmendedValue{"Sop", "Soup"}}};
    late.amendments = {amendment};

    // Filed on a form that later lost two fields: the record still shows them, and a yes/no
    // answer that is no yes/no prints as it is.
    FoodSafetyForm before = cooling;
    before.sections[0].elements.append(field("probe", "Probe used"));
    before.sections[0].elements.append(field("covered", "Covered", FieldType::yesNo));
    FormEntry older = test::filedRecord("e2", cooling.id, at(2025, 3, 2, 9, 30),
                                        {{"product_name", "Stew"}, {"probe", "P2"}, {"covered", "maybe"}});
    // The snapshot holds the form as it was when filed. render() is given the form without "probe"
    // and "covered", so their labels can come from nowhere but here.
    older.formSnapshot = before.toJson();
    older.computedStatuses = {{"status_2h", ComputedStatusValue::pass}};
    FormEntry draft = test::filedRecord("d1", cooling.id, at(2025, 3, 3), {{"product_name", "Draft soup"}});
    // An unfinished record must stay out of the export; its product name is searched for below.
    draft.isComplete = false;

    // Handed over out of order on purpose, the 5th before the 2nd, so that the check for oldest
    // first proves the renderer sorts.
    const QByteArray pdf = render(cooling, {late, draft, older});
    EXPECT_TRUE(test::pdfInfo(pdf).contains(QStringLiteral("595.28 x 841.89 pts (A4)"))) << test::pdfInfo(pdf).toStdString();
    const QString text = plainText(pdf);
    for (const QString& expected : {
             QStringLiteral("Cooling Cooked Food"),
             QStringLiteral("Period: 01/03/2025 to 31/03/2025 | Generated: 02/04/2025"),
             QStringLiteral("Date: 05/03/2025 (filed late 06/03/2025 10:00) Verified by: Cleo Status: Fail (3)"),
             QStringLiteral("Date: 02/03/2025 (filed 02/03/2025 09:30) Verified by: Status: Pass"),
             QStringLiteral("Product Name: Soup"),
             QStringLiteral("Readings: 2025-03-05T08:00 / 62 | 2025-03-05T10:00 / 19.5"),
             QStringLiteral("Notes: Held ≤5°C — checked"),
             QStringLiteral("Amendments"),
             QStringLiteral("07/03/2025, Ben: Product Name Sop -> Soup. Reason: Typo"),
             QStringLiteral("Probe used: P2"),
             QStringLiteral("Covered: maybe (unexpected value)"),
         })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Draft soup")));
    // indexOf() gives -1 for a text that is missing, which would count as earlier; the loop above
    // has already checked that both headings are there.
    EXPECT_LT(text.indexOf(QStringLiteral("Date: 02/03/2025")), text.indexOf(QStringLiteral("Date: 05/03/2025")))
        << "oldest first";
    const QString fonts = test::pdfFonts(pdf);
    // The pattern is not anchored, so a subset prefix before "Roboto" and a suffix such as
    // "-Regular" both pass.
    EXPECT_TRUE(fonts.contains(QRegularExpression(QStringLiteral("Roboto\\S*\\s.*\\byes\\b")))) << fonts.toStdString();
}

TEST(RecordsPdfTest, PhotosSignaturesAndAttachmentsShowAsPicturesOrSayWhereTheyAre)
{
    FormElement signature = field("sig", "Signed off", FieldType::signature);
    const FoodSafetyForm form = test::formOf("f1", "Delivery", {field("photos", "Photos", FieldType::image), signature,
                                                                field("file", "Invoice", FieldType::attachment),
                                                                field("added", "Added later", FieldType::image)});
    // The thumbnail travels inside the record as a data URL, so this signature can be drawn
    // although its s3Key is null and there is nothing to fetch.
    const QString thumbnail = "data:image/png;base64," + picture("PNG", Qt::blue).toBase64();
    // Three states of a photo: stored with its bytes at hand, stored but without bytes, and not
    // uploaded, where the key is null and there is just a local path. They come out as a picture,
    // "[photo attached]" and "[photo pending upload]".
    const QJsonObject stored{{"kind", "image"}, {"s3Key", "e1/a.jpg"}};
    const QJsonObject notFetched{{"kind", "image"}, {"s3Key", "e1/gone.jpg"}};
    const QJsonObject pending{{"kind", "image"}, {"s3Key", QJsonValue()}, {"localPath", "/x/b.jpg"}};
    const QList<FormEntry> entries = {
        test::filedRecord("e1", "f1", at(2025, 3, 5),
                          {{"photos", QJsonArray{stored, notFetched, pending}},
                           {"sig", QJsonObject{{"kind", "signature"}, {"s3Key", QJsonValue()}, {"thumbnail", thumbnail}}},
                           {"file", QJsonObject{{"kind", "attachment"}, {"s3Key", "e1/inv.pdf"}, {"filename", "inv.pdf"}}}}),
        test::filedRecord("e2", "f1", at(2025, 3, 6),
                          {{"sig", QJsonObject{{"kind", "signature"}, {"s3Key", "e2/s.png"}}},
                           {"file", QJsonObject{{"kind", "attachment"}, {"s3Key", QJsonValue()}, {"filename", "note.txt"}}}}),
        test::filedRecord("e3", "f1", at(2025, 3, 7), {}),
    };
    // Lists what has to be fetched, in the order of the records. Photos and signatures with a key
    // are in it; a null key is skipped, and so is the attachment "e1/inv.pdf", which prints as a
    // file name instead of a picture.
    EXPECT_EQ(FormExportService::pictureKeys(form, entries), (QStringList{"e1/a.jpg", "e1/gone.jpg", "e2/s.png"}));

    const QByteArray pdf = render(form, entries, {{"e1/a.jpg", picture("JPEG", Qt::darkGreen)}});
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    // Kept for looking at; the checks below read the PDF itself.
    test::pdfPage(pdf).save(BRELVO_ARTIFACTS_DIR + "/records_pdf_media.png");
    const QString text = plainText(pdf);
    for (const QString& expected : {
             QStringLiteral("[photo attached] [photo pending upload]"),
             QStringLiteral("Invoice: [attachment: inv.pdf]"),
             QStringLiteral("Signed off: [signature attached]"),
             QStringLiteral("Invoice: [attachment: note.txt — pending upload]"),
             QStringLiteral("Signed off: [signature pending upload]"),
             QStringLiteral("Invoice: [no attachment]"),
         })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Added later"))) << "a photo field without photos prints nothing";
    const QStringList images = test::pdfTool("pdfimages", {"-list", "{pdf}"}, pdf).split('\n', Qt::SkipEmptyParts);
    // pdfimages starts its list with two header rows, so they come off the count: four lines mean
    // two images.
    EXPECT_EQ(images.size() - 2, 2) << "the photo and the signature's thumbnail";

    // Refused in turn: characters that are not base64, a type other than PNG, and a value that is
    // no string. Each gives no value instead of broken bytes.
    EXPECT_EQ(FormExportService::inlinePng(QStringLiteral("data:image/png;base64,@@@")), std::nullopt);
    EXPECT_EQ(FormExportService::inlinePng(QStringLiteral("data:image/jpeg;base64,AAAA")), std::nullopt);
    EXPECT_EQ(FormExportService::inlinePng(3), std::nullopt);
}

TEST(RecordsPdfTest, EmptyRangesGoneFormsAndLongRanges)
{
    const QByteArray empty = render(ExampleForms::cooling(), {});
    // An empty period still makes a document of one page, which carries the sentence checked next.
    EXPECT_TRUE(test::pdfInfo(empty).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    EXPECT_TRUE(plainText(empty).contains(QStringLiteral("No entries in this date range.")));

    // The form is gone and the record kept no snapshot: its id titles the document and the block
    // is its heading alone.
    const QString gone = plainText(render(std::nullopt, {test::filedRecord("e1", "f_gone", at(2025, 3, 5),
                                                                           {{"product_name", "Soup"}})}));
    EXPECT_TRUE(gone.startsWith(QStringLiteral("f_gone"))) << gone.toStdString();
    EXPECT_TRUE(gone.contains(QStringLiteral("Date: 05/03/2025")));
    // With neither form nor snapshot there is no label for an answer, so the value must not appear
    // either.
    EXPECT_FALSE(gone.contains(QStringLiteral("Soup")));

    // One record for each day, with a text long enough to wrap: "Batch 7 " has 8 characters and,
    // repeated 30 times, makes 240. This forces both line breaks within a record and page breaks
    // between records.
    QList<FormEntry> month;
    for (int day = 1; day <= 31; ++day)
        month.append(test::filedRecord(QString::number(day), "tpl_cooling_v1", at(2025, 3, day),
                                       {{"product_name", QStringLiteral("Batch %1 ").arg(day).repeated(30)}}));
    const QByteArray pdf = render(ExampleForms::cooling(), month);
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(test::pdfInfo(pdf));
    EXPECT_GT(pages.captured(1).toInt(), 3);
    // Each record prints "Date: " once in its heading, so the count equals the number of records,
    // wherever the pages break.
    EXPECT_EQ(plainText(pdf).count(QStringLiteral("Date: ")), 31) << "no record lost across the pages";
    // No word may reach past 563.78 points, which is the page's width less 32 with half a point of
    // slack for rounding.
    for (const test::PdfWord& word : test::pdfWords(pdf))
        ASSERT_LE(word.xMax, 595.28 - 32 + 0.5) << word.text.toStdString();
}

// The export reads through the form service and fetches pictures from a bucket of moto_server
// through a relay that counts the requests.
class RecordsPdfOnPeers : public testing::Test {
protected:
    // The override is static and would outlast this fixture, so the destructor takes it back. That
    // happens before the temporary folder is removed, as a destructor's body runs ahead of its
    // members' destruction.
    RecordsPdfOnPeers() { LocalDatabase::setDocumentsDirectoryOverride(documents.path()); }
    ~RecordsPdfOnPeers() override { LocalDatabase::setDocumentsDirectoryOverride(std::nullopt); }

    // Called while the device is being built. The lambdas ask for the address and the bucket's
    // name when they are run, and they hold this fixture's pointer, so the device must not outlive
    // it.
    std::vector<Override> bindings()
    {
        return {test::mediaStorageAt([this] { return s3.url(); }, [this] { return bucket.name(); })};
    }

    QTemporaryDir documents;
    // The order of these members matters: the device comes last because it is built on the table
    // and its bindings use the bucket and the relay.
    test::TestTable table;
    test::MotoBucket bucket;
    test::HttpRelay s3{test::motoEndpoint()};
    test::FoodSafetyDevice device{table, "s1", "u1", bindings()};
};

TEST_F(RecordsPdfOnPeers, TwoRecordsSharingAPhotoFetchItOnce)
{
    // Put there directly, so the export finds a picture that no upload from the device had to
    // bring.
    bucket.put("shared/p.jpg", picture("JPEG", Qt::red));
    FoodSafetyForm form = test::formOf("f1", "Walkthrough", {field("photos", "Photos", FieldType::image)});
    form.siteId = QStringLiteral("s1");
    FormService& forms = device.container->read(formServiceProvider);
    // Set to the 8th, after the day of the records, so that they don't lie in the future.
    device.clock.setNow(at(2025, 3, 8, 9));
    test::runTask(forms.saveForm(form));
    // Both records name the same key, so fetching per record would ask for the picture twice.
    const QJsonArray photo{QJsonObject{{"kind", "image"}, {"s3Key", "shared/p.jpg"}}};
    for (const char* id : {"e1", "e2"}) {
        FormEntry entry = test::filedRecord(id, "f1", at(2025, 3, 5), {{"photos", photo}});
        entry.recordedFor = entry.submittedAt;
        test::runTask(forms.saveEntry(entry, form));
    }

    const QByteArray pdf = test::runTask(device.container->read(formExportServiceProvider).buildPdf("s1", "f1", march));
    EXPECT_EQ(plainText(pdf).count(QStringLiteral("Date: 05/03/2025")), 2);
    // Only GET requests count, so other traffic with the storage doesn't disturb the number. The
    // end of the path is compared because the bucket's name may stand before the key.
    int fetches = 0;
    for (const test::RecordedRequest& request : s3.requests())
        if (request.method == QHttpServerRequest::Method::Get && request.path.endsWith(QStringLiteral("/shared/p.jpg")))
            ++fetches;
    EXPECT_EQ(fetches, 1);
    const QStringList images = test::pdfTool("pdfimages", {"-list", "{pdf}"}, pdf).split('\n', Qt::SkipEmptyParts);
    // One fetch but two images: the bytes are reused, and each record still draws its own picture.
    EXPECT_EQ(images.size() - 2, 2) << "the picture shows on both records";
}

}  // namespace records_pdf_test
}  // namespace brelvo
