/*
 * Checks the two ways a captured receipt leaves the till without a printer: as plain text inside
 * an HTML e-mail and as a PDF. Commands are recorded on a CapturePrinter, rendered, and compared
 * with sizes worked out from the paper. The PDF tests read the finished bytes back through helper
 * tools for fonts, words, page size and pixels, so they judge the document itself and not the
 * renderer's inner steps.
 */
#include "features/print/services/documents/capture_printer_pdf_renderer.h"
#include "features/print/services/email/receipt_html_renderer.h"

#include "artifacts.h"
#include "barcode_reader.h"
#include "pdf_tools.h"
#include "run_task.h"

#include "exceptions/app_exception.h"
#include "features/pos/services/cart_printer_service/receipt_layout.h"
#include "features/print/services/documents/receipt_logo.h"
#include "utils/image_helpers.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

PrintStyles aligned(PrintAlign align)
{
    PrintStyles styles;
    styles.align = align;
    return styles;
}

// Narrow paper holds 32 characters a line and wide paper 48. The text version keeps those columns,
// so the receipt lines up in a monospaced font.
TEST(ReceiptPlainText, LinesFollowTheCommandsAtThePapersWidth)
{
    CapturePrinter narrow(PrintPaper::mm58);
    narrow.text(QStringLiteral("TOTAL"), aligned(PrintAlign::center));
    narrow.text(QStringLiteral("right"), aligned(PrintAlign::right), 1);
    narrow.text(QString(40, QLatin1Char('x')));  // neither cut nor wrapped
    narrow.text(QString(40, QLatin1Char('c')), aligned(PrintAlign::center));
    narrow.row({PrintColumn(8, QStringLiteral("Flat white")),
                PrintColumn(4, QStringLiteral("5.50"), aligned(PrintAlign::right))});
    narrow.row({PrintColumn(8, QStringLiteral("A name longer than its column is")),
                PrintColumn(4, QStringLiteral("mid"), aligned(PrintAlign::center))});
    narrow.hr(QStringLiteral("="), 0, 1);
    narrow.feed(2);
    narrow.emptyLines(1);
    narrow.cut();
    narrow.qrcode(QStringLiteral("https://example.test/r"));
    narrow.imageRaster(QImage(8, 8, QImage::Format_RGB32));

    // TOTAL is centred with (32 - 5) / 2 = 13 spaces, rounded down, and "right" is pushed over by
    // 32 - 5 = 27. A column of 8 out of 12 gets 21 characters and the other the remaining 11, so
    // the long name is cut at 21. The four empty lines at the end are one after the rule, two fed
    // and one from emptyLines; the cut, the QR code and the picture add none.
    const QStringList expected{
        QString(13, QLatin1Char(' ')) + QStringLiteral("TOTAL"),
        QString(27, QLatin1Char(' ')) + QStringLiteral("right"),
        QString(),
        QString(40, QLatin1Char('x')),
        QString(40, QLatin1Char('c')),
        QStringLiteral("Flat white").leftJustified(21) + QStringLiteral("5.50").rightJustified(11),
        QStringLiteral("A name longer than its column is").left(21) + QStringLiteral("    mid    "),
        QString(32, QLatin1Char('=')),
        QString(),
        QString(),
        QString(),
        QString(),
    };
    EXPECT_EQ(ReceiptHtmlRenderer(narrow).toLines(), expected);
    EXPECT_EQ(ReceiptHtmlRenderer(narrow).toPlainText(), expected.join(QLatin1Char('\n')));

    CapturePrinter wide(PrintPaper::mm80);
    wide.row({PrintColumn(8, QStringLiteral("a")), PrintColumn(4, QStringLiteral("b"), aligned(PrintAlign::right))});
    // The same 8 to 4 split on 48 characters gives 32 and 16.
    EXPECT_EQ(ReceiptHtmlRenderer(wide).toLines(),
              QStringList{QStringLiteral("a").leftJustified(32) + QStringLiteral("b").rightJustified(16)});

    CapturePrinter pictures(PrintPaper::mm80);
    pictures.qrcode(QStringLiteral("x"));
    pictures.cut();
    // Commands without text give no lines at all, not even an empty one.
    EXPECT_TRUE(ReceiptHtmlRenderer(pictures).toLines().isEmpty());
}

// Compares the whole page, so any change to the markup or the inline styles has to be repeated
// here.
TEST(ReceiptHtml, ThePageHoldsTheEscapedTextAndTheSiteNameEscapedInTitleAndFooter)
{
    CapturePrinter printer(PrintPaper::mm58);
    printer.text(QStringLiteral("Fish & \"chips\" <2>"));
    const QString page = ReceiptHtmlRenderer(printer).toHtml(QStringLiteral("Cafe"));
    const QString expected =
        "<!DOCTYPE html>\n"
        "<html lang=\"en\">\n"
        "<head>\n"
        "  <meta charset=\"UTF-8\">\n"
        "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
        "  <title>Receipt from Cafe</title>\n"
        "</head>\n"
        "<body style=\"margin: 0; padding: 20px; background-color: #f2f2f2; font-family: Arial, sans-serif;\">\n"
        "  <div style=\"max-width: 460px; margin: 0 auto; background: #ffffff; padding: 24px; border-radius: 4px; "
        "box-shadow: 0 1px 4px rgba(0,0,0,0.15);\">\n"
        "    <pre style=\"font-family: 'Courier New', Courier, monospace; font-size: 13px; line-height: 1.45; "
        "white-space: pre-wrap; word-break: break-word; margin: 0; color: #111111;\">Fish &amp; &quot;chips&quot; "
        "&lt;2&gt;</pre>\n"
        "  </div>\n"
        "  <p style=\"text-align: center; font-size: 11px; color: #999; margin-top: 12px;\">Sent by Cafe</p>\n"
        "</body>\n"
        "</html>";
    EXPECT_EQ(page, expected);

    // The site name is put into the page in two places, and each must escape it by itself. The
    // last check makes sure that the raw tag is nowhere else in the page either.
    const QString named = ReceiptHtmlRenderer(printer).toHtml(QStringLiteral("Bob & <Co>"));
    EXPECT_TRUE(named.contains(QStringLiteral("<title>Receipt from Bob &amp; &lt;Co&gt;</title>")));
    EXPECT_TRUE(named.contains(QStringLiteral(">Sent by Bob &amp; &lt;Co&gt;</p>")));
    EXPECT_FALSE(named.contains(QStringLiteral("<Co>")));
}

// A receipt as the till lays it out: logo, bold totals, the template's QR code.
CapturePrinter tillReceipt(PrintPaper paper)
{
    Cart cart;
    cart.id = QStringLiteral("20261213200533#abCD1234");
    cart.timestamp = QStringLiteral("2026-12-14T09:05:33.000+13:00");
    CartItem line{.id = "1", .productId = "p-1", .name = "Flat white", .basePrice = 5.5, .quantity = 2};
    line.price = line.totalPrice();
    cart.items = {line};
    cart.payments = {
        CartPayment{.id = "p", .timestamp = "2026-12-14T09:10:00.000+13:00", .type = PaymentType::cash, .amount = 11}};
    QImage logo(40, 16, QImage::Format_RGB32);
    logo.fill(Qt::black);
    // The zone is set here because writeReceipt is called directly. The QR text comes from the
    // template, and the PDF test reads this very link back from the drawn page.
    ReceiptPage page{.items = cart.items,
                     .printTemplate = PrintTemplate{.title = QStringLiteral("Harbour Cafe"),
                                                    .qrCode = QStringLiteral("https://example.test/r/42"),
                                                    .logo = ReceiptLogo::fromPicked(encodePng(logo)).value()},
                     .siteName = QStringLiteral("Harbour Cafe"),
                     .zone = QTimeZone("Pacific/Auckland")};
    CapturePrinter printer(paper);
    writeReceipt(printer, cart, page);
    return printer;
}

// Runs a full till receipt through the renderer for both papers. The expected width is kept as
// text, since it is compared with the start of the page size and also names the case in a failure.
TEST(ReceiptPdf, AReceiptIsOnePageOfPaperWidthInStandardCourierWithAScannableQrCode)
{
    for (const auto& [paper, width] : {std::pair{PrintPaper::mm80, "226.8"}, std::pair{PrintPaper::mm58, "164.43"}}) {
        SCOPED_TRACE(width);
        const CapturePrinter printer = tillReceipt(paper);
        const QByteArray pdf = test::runTask(CapturePrinterPdfRenderer().render(printer));

        const QString fonts = test::pdfFonts(pdf);
        // The pattern asks for a Type 1 font that is neither embedded nor subset, as a PDF may do
        // with the standard Courier faces. The bold face is needed for the receipt's bold text,
        // which makes two fonts.
        EXPECT_TRUE(fonts.contains(QRegularExpression(QStringLiteral("\nCourier +Type 1 +WinAnsi +no +no"))))
            << fonts.toStdString();
        EXPECT_TRUE(fonts.contains(QRegularExpression(QStringLiteral("\nCourier-Bold +Type 1 +WinAnsi +no +no"))))
            << fonts.toStdString();
        EXPECT_EQ(fonts.count(QStringLiteral("Type 1")), 2) << "no other font";

        const QString size = test::pdfPageSize(pdf);
        // Only the width is fixed by the paper; the height grows with the content and is checked
        // in the next test.
        EXPECT_TRUE(size.startsWith(QLatin1String(width) + QStringLiteral(" x "))) << size.toStdString();
        EXPECT_TRUE(test::pdfInfo(pdf).contains(QRegularExpression(QStringLiteral("\nPages: +1\n"))));
        EXPECT_TRUE(test::pdfText(pdf).contains(QStringLiteral("Flat white")));

        // 144 dots an inch is two pixels for each point, which gives the barcode reader enough
        // pixels for each module of the code.
        const QImage page = test::pdfPage(pdf, 1, 144);
        EXPECT_EQ(test::readBarcode(page, test::Symbology::qrCode), QStringLiteral("https://example.test/r/42"));
        // Keeps a picture of the wide receipt for people to look at. If the folder cannot be made
        // or the picture not saved, the test still goes on.
        if (paper == PrintPaper::mm80 && QDir().mkpath(BRELVO_ARTIFACTS_DIR))
            page.save(BRELVO_ARTIFACTS_DIR + "/receipt_80mm.png");
    }
}

// Uses renderNow, which returns the bytes directly, and works out by hand where each element must
// lie. The page has a margin of 8 points on every side, so 226.8 points of paper leave 210.8 to
// print on.
TEST(ReceiptPdf, TextSizesAlignmentAndTheFlowFollowThePapersMeasures)
{
    CapturePrinter printer(PrintPaper::mm80);
    PrintStyles tall = aligned(PrintAlign::center);
    tall.height = 2;
    printer.text(QStringLiteral("TOTAL"), tall, 1);  // twice as tall, centred
    printer.text(QStringLiteral("right"), aligned(PrintAlign::right));
    printer.row({PrintColumn(6, QStringLiteral("left")), PrintColumn(6, QStringLiteral("half"))});
    printer.hr();
    printer.cut();
    QImage picture(288, 40, QImage::Format_RGB32);  // half the paper's dots
    picture.fill(Qt::black);
    printer.imageRaster(picture);
    const QByteArray pdf = CapturePrinterPdfRenderer::renderNow(printer);

    // A character is as wide as on the paper: 576 dots across 210.8 points, 12 dots each.
    const double dot = 210.8 / 576;
    // Courier's characters are 0.6 of the font size wide. Twelve dots are about 4.39 points, so
    // the size comes to about 7.32.
    const double size = 12 * dot / 0.6;
    const QList<test::PdfWord> words = test::pdfWords(pdf);
    // Must stop the test, since the words are read by index below. They come in printing order:
    // TOTAL, right, left, half and the rule.
    ASSERT_GE(words.size(), 5);
    EXPECT_EQ(words[0].text, QStringLiteral("TOTAL"));
    EXPECT_NEAR(words[0].xMax - words[0].xMin, 5 * 12 * dot, 0.01) << "twice as tall, as wide as on paper";
    // The tolerance is wide because the height of a word's box depends on the font's measures. It
    // still tells double height, about 14.6 points, from single height at 7.3.
    EXPECT_NEAR(words[0].yMax - words[0].yMin, 2 * size, 0.5 * size);
    // The word takes 60 of the 576 dots, which leaves 258 on its left, or about 94.4 points after
    // the margin.
    EXPECT_NEAR(words[0].xMin, 8 + (576 - 5 * 12) / 2 * dot, 0.01);
    EXPECT_EQ(words[1].text, QStringLiteral("right"));
    EXPECT_NEAR(words[1].xMax, 8 + 210.8, 0.01);
    EXPECT_NEAR(words[1].xMax - words[1].xMin, 5 * 12 * dot, 0.01) << "unstretched after the tall line";
    EXPECT_EQ(words[3].text, QStringLiteral("half"));
    // Half of the 12 column units puts the second column at the middle of the printable width, 8 +
    // 105.4 = 113.4.
    EXPECT_NEAR(words[3].xMin, 8 + 210.8 / 2, 0.01);
    EXPECT_EQ(words[4].text, QString(48, QLatin1Char('-'))) << "the rule across the whole line";

    // 8, the tall line and 3 after it, three lines (right, row, rule), 13 (cut), the picture, 8.
    const double line = size * 1.2;
    // The picture has half the dots and so is 105.4 points wide and, in proportion, about 14.64
    // high. With lines of about 8.78 points the sum is 90.5556, the six digits that the size is
    // compared with.
    const double height = 8 + 2 * line + 3 + 3 * line + 13 + 105.4 * 40 / 288 + 8;
    EXPECT_EQ(test::pdfPageSize(pdf), QStringLiteral("226.8 x %1").arg(height, 0, 'g', 6));
    const QImage page = test::pdfPage(pdf, 1, 72);
    // At 72 dots an inch a pixel is a point, so positions in points serve as pixel positions. The
    // middle of the picture lies at about 75.
    const int pictureMiddle = int(height - 8 - 105.4 * 40 / 288 / 2);
    // Centred, the picture reaches from about 60.7 to 166.1. Column 113 is inside it, while 50 and
    // 176 lie just outside and must stay light.
    EXPECT_LT(page.pixelColor(113, pictureMiddle).lightness(), 64) << "the picture, centred at half the width";
    EXPECT_GT(page.pixelColor(50, pictureMiddle).lightness(), 192);
    EXPECT_GT(page.pixelColor(176, pictureMiddle).lightness(), 192);
}

TEST(ReceiptPdf, SaveToFileWritesOrReplacesTheGivenPath)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("receipt.pdf"));
    {
        // The inner block closes the file before the renderer writes to the same path; until then
        // the old bytes could still sit in the buffer.
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
    }
    CapturePrinter printer(PrintPaper::mm58);
    printer.text(QStringLiteral("Thank you"));
    const QFileInfo saved = test::runTask(CapturePrinterPdfRenderer().saveToFile(printer, path));
    EXPECT_EQ(saved.absoluteFilePath(), QFileInfo(path).absoluteFilePath());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The PDF signature at the very start shows that the old content was replaced and not added
    // to.
    EXPECT_TRUE(bytes.startsWith("%PDF-1.4"));
    EXPECT_TRUE(test::pdfText(bytes).contains(QStringLiteral("Thank you")));

    // The folder "none" does not exist and is not created for the caller; the failure comes out of
    // the task as an AppException.
    EXPECT_THROW(test::runTask(CapturePrinterPdfRenderer().saveToFile(printer, directory.filePath("none/receipt.pdf"))),
                 AppException);
}

}  // namespace
