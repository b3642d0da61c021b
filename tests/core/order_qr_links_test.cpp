/*
 * Follows a table's order link from its text to a scannable QR code, as a PNG, as a shared file
 * and as a widget. The images are read back with a barcode reader, so the tests check what a
 * scanner would get and not how the code was drawn. Saving goes through a share sheet that records
 * what it is handed or fails on demand.
 */
#include "barcode_reader.h"
#include "common_widgets/qr_on_white.h"
#include "core/order_qr_links.h"
#include "run_task.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

TEST(OrderLinks, TableUrlJoinsTheIdsUnchanged)
{
    EXPECT_EQ(tableOrderUrl("Ab12Cd34Ef56Gh", "T0x9"), "https://" + orderHost() + "/?site=Ab12Cd34Ef56Gh&t=T0x9");
}

struct FileNameCase {
    const char* name;
    const char* safe;
};
class FileSafe : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(FileSafe, KeepsLettersDigitsSpacesAmpersandsAndDashes)
{
    EXPECT_EQ(fileSafe(QString::fromUtf8(GetParam().name)), QString::fromUtf8(GetParam().safe));
}

// Other characters are dropped, not replaced: the tab in "Up\tstairs" vanishes and gives
// "Upstairs". Runs of spaces left behind shrink to one and the ends are trimmed. A name of symbols
// alone comes out empty, so callers can't count on getting any text.
INSTANTIATE_TEST_SUITE_P(Names, FileSafe, ::testing::Values(
    FileNameCase{"Patio / Window!", "Patio Window"}, FileNameCase{"  Bar & Grill -  Up\tstairs ", "Bar & Grill - Upstairs"},
    FileNameCase{"Café #1", "Caf 1"}, FileNameCase{"!?/*", ""}, FileNameCase{"..\\..\\etc", "etc"}));

QImage decodedPng(const QByteArray& png)
{
    // Data that doesn't decode leaves the image null, and the caller's size check then fails.
    QImage image;
    image.loadFromData(png, "PNG");
    return image;
}

TEST(QrPng, ScansBackToItsLinkWithAWhiteQuietZone)
{
    const QString link = tableOrderUrl("Ab12Cd34Ef56Gh", "T0x9");
    const QImage image = decodedPng(qrPng(link));
    ASSERT_EQ(image.size(), QSize(1200, 1200));
    EXPECT_EQ(test::readBarcode(image, test::Symbology::qrCode), link);
    const QRgb white = qRgb(255, 255, 255);
    // Rows and columns 99 and 1100 are the innermost lines of the 100-pixel margin, sampled every
    // 7 pixels. The code itself fills 100 to 1099.
    for (int i = 0; i < 1200; i += 7) {
        for (const QPoint p : {QPoint(i, 99), QPoint(99, i), QPoint(i, 1100), QPoint(1100, i)})
            ASSERT_EQ(image.pixel(p), white) << p.x() << "," << p.y();
    }
    EXPECT_EQ(image.pixel(100, 100), qRgb(0, 0, 0));   // the finder pattern's corner
}

class RecordingShareSheet : public ShareSheet {
public:
    QCoro::Task<void> shareFile(QByteArray bytes, QString fileName, QString mimeType, QString text) override
    {
        // Thrown inside a coroutine, so the error reaches the caller when the task is awaited, not
        // at the call.
        if (failure)
            throw std::runtime_error(failure);
        shared = {bytes, fileName, mimeType, text};
        co_return;
    }
    struct Shared {
        QByteArray bytes;
        QString fileName, mimeType, text;
    };
    // Stays empty until a share succeeds, which tells "never called" or "failed" from a share with
    // empty contents.
    std::optional<Shared> shared;
    const char* failure = nullptr;
};

TEST(SaveQrPng, HandsOnePngWithTheLinkToTheShareSheet)
{
    RecordingShareSheet sheet;
    QStringList messages;
    const QString link = tableOrderUrl("site1", "table7");
    test::runTask(saveQrPng(link, "qr-" + fileSafe("Table 7 / Patio") + ".png", sheet,
                            [&](const QString& m, bool failed) { messages << m + (failed ? " (failed)" : ""); }));
    // Must stop the test here, because the lines below dereference the optional.
    ASSERT_TRUE(sheet.shared);
    EXPECT_EQ(sheet.shared->fileName, "qr-Table 7 Patio.png");
    EXPECT_EQ(sheet.shared->mimeType, "image/png");
    EXPECT_EQ(sheet.shared->text, link);
    EXPECT_EQ(test::readBarcode(decodedPng(sheet.shared->bytes), test::Symbology::qrCode), link);
    EXPECT_EQ(messages, QStringList{"Saved qr-Table 7 Patio.png"});
}

TEST(SaveQrPng, AFailureBecomesAMessageNotAnError)
{
    RecordingShareSheet sheet;
    sheet.failure = "no place to save";
    QStringList messages;
    // The error is turned into one message that carries its text, with the failed flag set.
    EXPECT_NO_THROW(test::runTask(saveQrPng("https://x", "qr-x.png", sheet, [&](const QString& m, bool failed) {
        messages << m + (failed ? " (failed)" : "");
    })));
    EXPECT_EQ(messages, QStringList{"Could not save the QR code: no place to save (failed)"});
}

TEST(QrOnWhite, ShowsAScannableCodeInsideAWhiteMargin)
{
    const QString link = tableOrderUrl("site1", "table7");
    QrOnWhite card(link, 220);
    // 220 for the code plus a margin of 8 on each side makes 236.
    ASSERT_EQ(card.size(), QSize(236, 236));
    const QImage shot = card.grab().toImage();
    EXPECT_EQ(test::readBarcode(shot, test::Symbology::qrCode), link);
    // Row 7 is the last row of the top margin, checked across the full width.
    for (int i = 0; i < 236; ++i)
        ASSERT_EQ(shot.pixel(i, 7), qRgb(255, 255, 255));
}

}  // namespace
