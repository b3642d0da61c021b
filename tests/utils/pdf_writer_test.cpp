/*
 * Checks PdfWriter by reading its output back with separate tools. Text, fonts and page sizes are
 * compared as extracted text, while shapes and pictures are judged by sampling pixels of a
 * rendered page. Positions are given in points from the top-left corner. Drawing needs a page
 * begun first, and the document is produced by toPdf at the end.
 */
#include "utils/pdf_writer.h"

#include "barcode_reader.h"
#include "exceptions/app_exception.h"
#include "pdf_tools.h"
#include "utils/qr_code.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using test::pdfFonts;
using test::pdfInfo;
using test::pdfPage;
using test::pdfText;

// The colour of the page picture at a point given in PDF points from the top-left corner.
QColor pdfColourAt(const QImage& page, double dpi, QPointF point)
{
    // A point is 1/72 inch, so at 144 dpi the point (20, 20) is pixel (40, 40).
    return page.pixelColor(int(point.x() * dpi / 72.0), int(point.y() * dpi / 72.0));
}

bool isDark(const QColor& colour)
{
    // Lightness runs from 0 to 255; the margin below 64 allows for smoothing at edges while still
    // ruling out white and the plain red.
    return colour.lightness() < 64;
}

TEST(PdfWriterTest, WritesPagesOfAnySizeWithTheStandardCourierFontsNotEmbedded)
{
    PdfWriter writer;
    writer.setTitle(QStringLiteral("Labels"));
    writer.beginPage(QSizeF(226.8, 300));
    // Parentheses and the backslash have special meaning inside PDF strings and must be escaped to
    // come back unchanged.
    writer.drawText(QPointF(8, 20), QStringLiteral("Plain (a) \\ b"), PdfFont::courier, 10);
    writer.drawText(QPointF(8, 40), QStringLiteral("Café €5"), PdfFont::courierBold, 16);
    writer.beginPage(PdfWriter::a4);
    writer.drawText(QPointF(50, 50), QStringLiteral("Second page"), PdfFont::courier, 12);
    writer.beginPage(QSizeF(164.43, 100));
    const QByteArray pdf = writer.toPdf();

    const QString fonts = pdfFonts(pdf);
    // The space required after "Courier" keeps the Courier-Bold line from satisfying this pattern.
    EXPECT_TRUE(fonts.contains(QRegularExpression(QStringLiteral("\nCourier +Type 1 +WinAnsi +no +no"))))
        << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QRegularExpression(QStringLiteral("\nCourier-Bold +Type 1 +WinAnsi +no +no"))))
        << fonts.toStdString();

    const QString info = pdfInfo(pdf);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title: +Labels\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("\nPages: +3\n")))) << info.toStdString();
    EXPECT_EQ(test::pdfPageSize(pdf, 1), QStringLiteral("226.8 x 300"));
    EXPECT_EQ(test::pdfPageSize(pdf, 2), QStringLiteral("595.28 x 841.89"));
    EXPECT_EQ(test::pdfPageSize(pdf, 3), QStringLiteral("164.43 x 100"));

    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Plain (a) \\ b"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Café €5"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Second page"))) << text.toStdString();
}

TEST(PdfWriterTest, DrawsShapesPicturesAndQrCodesWhereTheyArePlacedFromTheTop)
{
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(QColor(220, 0, 0));
    QImage halfClear(40, 20, QImage::Format_ARGB32);
    halfClear.fill(Qt::transparent);
    // The painter is a temporary that ends with this statement, so the picture is no longer being
    // painted on when the writer takes it. Only the left half becomes opaque.
    QPainter(&halfClear).fillRect(0, 0, 20, 20, QColor(0, 0, 220));

    PdfWriter writer;
    writer.beginPage(QSizeF(200, 100));
    writer.fillRect(QRectF(10, 10, 20, 20), Qt::black);
    // The picture is stored once under this id; each drawImage with the id refers back to it.
    const PdfWriter::ImageId red = writer.addImage(picture);
    writer.drawImage(red, QRectF(40, 10, 40, 20));
    writer.drawImage(red, QRectF(40, 40, 40, 20));  // the same picture placed twice
    writer.fillRect(QRectF(90, 10, 40, 20), Qt::black);
    writer.drawImage(halfClear, QRectF(90, 10, 40, 20));
    writer.strokeRect(QRectF(10, 70, 30, 20), 2, Qt::black);
    writer.drawLine(QPointF(50, 80), QPointF(90, 80), 2, Qt::black);
    // Lies below and to the right of the 200 by 100 page, and comes into view only when the page
    // grows. PDF measures from the bottom, so a change of height must not shift what was already
    // drawn.
    writer.drawQrCode(QrCode::encode("https://brelvo.example/orders/42"), QRectF(140, 250, 100, 100));
    // Grown after drawing: everything keeps its place from the top.
    writer.setPageSize(QSizeF(260, 400));
    const QByteArray pdf = writer.toPdf();
    EXPECT_EQ(pdf.count("/Subtype /Image"), 3) << "the red picture once, the other with its soft mask";

    const double dpi = 144;
    const QImage page = pdfPage(pdf, 1, int(dpi));
    EXPECT_EQ(page.width(), int(std::lround(260 * dpi / 72)));
    EXPECT_TRUE(isDark(pdfColourAt(page, dpi, {20, 20})));
    // Just below the black square, which ends at 30. A square measured from the wrong edge would
    // not pass both this check and the one before.
    EXPECT_FALSE(isDark(pdfColourAt(page, dpi, {20, 35})));
    const QColor picked = pdfColourAt(page, dpi, {60, 20});
    EXPECT_GT(picked.red(), 180);
    EXPECT_LT(picked.green(), 60);
    EXPECT_GT(pdfColourAt(page, dpi, {60, 50}).red(), 180);
    EXPECT_GT(pdfColourAt(page, dpi, {100, 20}).blue(), 180);
    EXPECT_TRUE(isDark(pdfColourAt(page, dpi, {120, 20}))) << "the clear half shows what lies under it";
    // The outline is centred on the edge at x = 10, so a width of 2 covers 9 to 11; the middle of
    // the rectangle stays empty.
    EXPECT_TRUE(isDark(pdfColourAt(page, dpi, {10, 80})));
    EXPECT_FALSE(isDark(pdfColourAt(page, dpi, {25, 80})));
    EXPECT_TRUE(isDark(pdfColourAt(page, dpi, {70, 80})));
    EXPECT_EQ(test::readBarcode(page, test::Symbology::qrCode), QStringLiteral("https://brelvo.example/orders/42"));
}

TEST(PdfWriterTest, MeasuresCourierAndRefusesDrawingWithoutAPage)
{
    // Courier glyphs are 0.6 of the font size wide: 5 × 0.6 × 10 = 30. In "Café" the é counts as
    // one character although it takes two bytes in UTF-8: 4 × 0.6 × 20 = 48.
    EXPECT_DOUBLE_EQ(PdfWriter::textWidth(QStringLiteral("TOTAL"), 10), 30);
    EXPECT_DOUBLE_EQ(PdfWriter::textWidth(QStringLiteral("Café"), 20), 48);

    PdfWriter writer;
    EXPECT_THROW(writer.drawText(QPointF(0, 10), QStringLiteral("x"), PdfFont::courier, 10), AppException);
    EXPECT_THROW(writer.toPdf(), AppException);
    writer.beginPage(QSizeF(100, 100));
    // A page is open by now, so the exception comes from the picture id, which this writer never
    // gave out.
    EXPECT_THROW(writer.drawImage(3, QRectF(0, 0, 1, 1)), AppException);
}

}  // namespace
}  // namespace brelvo
