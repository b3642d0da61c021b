/*
 * Checks how shelf tickets leave the program, from the pixels of a painted label to the bytes a
 * printer receives and the pages of a PDF. Printer cases run the real senders against a local
 * recording listener and judge what arrived: ZPL is parsed back and compared with the painter's
 * raster, receipt output by counting its commands. Sending is a coroutine, so runTask() drives it
 * to its end, while a stalled printer is played on a fake clock that the test moves by hand. PDF
 * cases check the layout in millimetres or build the document and then measure, search or scan it.
 */
#include "barcode_reader.h"
#include "fake_clock.h"
#include "pdf_tools.h"
#include "run_task.h"
#include "tcp_listener.h"

#include "exceptions/app_exception.h"
#include "features/labels/services/label_outputs.h"
#include "features/labels/services/label_pdfs.h"
#include "features/print/services/printers/esc_pos_printer.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Differs from kBeans in having a variant and a barcode, so a list of both covers the optional
// fields filled and empty.
const ShelfTicket kOat{QStringLiteral("oat"), QStringLiteral("Oat milk"), QStringLiteral("1 L"), 4.2,
                       QStringLiteral("2000000000008")};
const ShelfTicket kBeans{QStringLiteral("beans"), QStringLiteral("Espresso beans"), std::nullopt, 18, std::nullopt};

// A missing price gives a null string rather than "$0.00"; 4.2 becomes "$4.20".
QString dollars(std::optional<double> price)
{
    return price ? QStringLiteral("$%1").arg(*price, 0, 'f', 2) : QString();
}

// The label size is optional because receipt printers carry none and some cases need it missing.
// The port is the listener's, so the sender connects to the test itself.
PrinterDevice printerAt(quint16 port, std::optional<double> width, std::optional<double> height, int paper = 80)
{
    PrinterDevice printer =
        PrinterDevice::create(QStringLiteral("Back bench"), QStringLiteral("127.0.0.1:%1").arg(port));
    printer.labelWidthMm = width;
    printer.labelHeightMm = height;
    printer.paperWidth = paper;
    return printer;
}

struct ZplGraphic {
    int width;
    int height;
    int copies;
    QByteArray bits;
};

// The labels of a ZPL stream, each graphic's bits unpacked from its hexadecimal digits.
QList<ZplGraphic> zplLabels(const QByteArray& received)
{
    // The commands must follow each other exactly in this order. A label written otherwise is not
    // matched and is missing from the list, so callers have to check the number of labels before
    // they index it.
    static const QRegularExpression label(QStringLiteral(
        R"(\^XA\^PW(\d+)\^LL(\d+)\^LH0,0\^FO0,0\^GFA,(\d+),(\d+),(\d+),([0-9A-F]*)\^FS\^PQ(\d+)\^XZ\n)"));
    QList<ZplGraphic> labels;
    auto matches = label.globalMatch(QString::fromLatin1(received));
    while (matches.hasNext()) {
        const auto m = matches.next();
        labels.append({m.captured(1).toInt(), m.captured(2).toInt(), m.captured(7).toInt(),
                       QByteArray::fromHex(m.captured(6).toLatin1())});
        // The two byte counts must agree with each other, with the decoded data, and with bytes
        // per row times height: 70 x 200 = 14000 for a 560 by 200 graphic. These are EXPECTs
        // because gtest's ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(m.captured(3), m.captured(4));
        EXPECT_EQ(m.captured(3).toInt(), labels.back().bits.size());
        EXPECT_EQ(m.captured(5).toInt() * labels.back().height, labels.back().bits.size());
    }
    return labels;
}

// Decides black or white from the weighted brightness of the colour, below 128 being dark. Pure
// red comes to about 76 and counts as dark, pure green to about 150 and does not. The print test
// holds the sent bits to this same threshold.
bool dark(const QImage& picture, int x, int y)
{
    const QColor c = picture.pixelColor(x, y);
    return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue() < 128;
}

TEST(ZplLabels, ASeventyByTwentyFiveLabelIsOneGraphicOfFourteenThousandBytes)
{
    QImage white(560, 200, QImage::Format_RGBA8888);
    white.fill(Qt::white);
    // The leftmost pixel is the highest bit of a byte. Pixel 0 gives 80 in the first byte and
    // pixel 9, the second bit of the next byte, gives 40, hence the 8040 expected after the
    // header.
    white.setPixelColor(0, 0, Qt::black);
    white.setPixelColor(9, 0, Qt::black);
    const QString zpl = ZplLabelPrinter::format(white, 2);
    EXPECT_TRUE(zpl.startsWith(QStringLiteral("^XA^PW560^LL200^LH0,0^FO0,0^GFA,14000,14000,70,8040")));
    EXPECT_TRUE(zpl.endsWith(QStringLiteral("^FS^PQ2^XZ\n")));
    // Two hexadecimal digits for each of the 14000 bytes make 28000 characters; a line break or a
    // shortened run of zeros in the data would change the length.
    EXPECT_EQ(zpl.size(), QStringLiteral("^XA^PW560^LL200^LH0,0^FO0,0^GFA,14000,14000,70,").size() + 28000
                              + QStringLiteral("^FS^PQ2^XZ\n").size());
}

TEST(ZplLabels, ALabelWidthThatIsNoMultipleOfEightIsPaddedWithWhite)
{
    // 50.5 mm at 8 dots per mm is 404 dots, which is 50 and a half bytes. The raster grows to 408,
    // the next multiple of eight, because a ZPL row is made of whole bytes.
    const ShelfTicketPainter narrow(kOat, LabelLayout::sticker, QString(), TicketSize{50.5, 25}, 8, 3);
    const QImage picture = labelOutput::raster(narrow);
    EXPECT_EQ(picture.size(), QSize(408, 200));
    // The four added columns must stay white, or the label would print a dark line down its right
    // edge.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 404; x < 408; ++x)
            ASSERT_FALSE(dark(picture, x, y));
    // 53 mm gives 424 dots, exactly 53 bytes, so nothing is added.
    EXPECT_EQ(labelOutput::raster(ShelfTicketPainter(kOat, LabelLayout::sticker, QString(), {53, 25}, 8, 3)).width(),
              424);
}

TEST(LabelPrinterOutput, ARepeatedTicketPrintsOnceWithItsCopiesAndTheGraphicIsThePaintersRaster)
{
    test::RecordingTcpListener listener;
    const PrinterDevice printer = printerAt(listener.port(), 70, 25);
    test::runTask(LabelPrinterOutput::print(&dollars, printer, {kOat, kOat, kBeans}, LabelLayout::shelfTicket, 3));
    // The send can finish before the listener has read its bytes, so the test waits for the end
    // mark of both labels before it parses them.
    ASSERT_TRUE(test::waitUntil([&] { return listener.received().count("^XZ\n") == 2; }));

    const QList<ZplGraphic> labels = zplLabels(listener.received());
    // Has to stop the test on failure, since the loop below indexes both labels.
    ASSERT_EQ(labels.size(), 2);
    const QList<ShelfTicket> printed{kOat, kBeans};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(labels[i].copies, 3);
        // Paints the ticket again with the size, price text and scale the printer is expected to
        // use, so a difference in any of them shows up as mismatched pixels.
        const QImage painted = labelOutput::raster(
            ShelfTicketPainter(printed[i], LabelLayout::shelfTicket, dollars(printed[i].price), {70, 25}, 8, 3));
        ASSERT_EQ(QSize(labels[i].width, labels[i].height), painted.size());
        // Mismatches are counted and checked once, so a wrong graphic gives one failure with a
        // number instead of one for each pixel.
        int mismatched = 0;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x) {
                // Finds the pixel's byte in its row and then its bit from the left: x = 9 is byte
                // 1, mask 0x40. Dividing the width by eight loses nothing, as 70 mm gives 560
                // dots.
                const bool bit = uchar(labels[i].bits[y * (painted.width() / 8) + x / 8]) & (0x80 >> (x % 8));
                mismatched += bit != dark(painted, x, y);
            }
        EXPECT_EQ(mismatched, 0) << printed[i].id.toStdString();
    }
    EXPECT_EQ(listener.connectionCount(), 1);
}

// A missing width and a height of zero both count as no size. The listener is there to prove that
// the size is checked before any connection is opened.
TEST(LabelPrinterOutput, APrinterWithoutALabelSizeFailsBeforeConnecting)
{
    test::RecordingTcpListener listener;
    for (const auto& [width, height] :
         {std::pair<std::optional<double>, std::optional<double>>{std::nullopt, 25}, {70, 0}}) {
        const PrinterDevice printer = printerAt(listener.port(), width, height);
        EXPECT_FALSE(LabelPrinterOutput::sizeOf(printer));
        try {
            test::runTask(LabelPrinterOutput::print(&dollars, printer, {kOat}));
            ADD_FAILURE() << "printed without a label size";
        } catch (const AppException& e) {
            EXPECT_EQ(e.userMessage(), "Set the label size for Back bench first.");
        }
    }
    EXPECT_EQ(listener.connectionCount(), 0);
}

// Whole millimetres are written without decimals, and a missing side becomes a question mark
// instead of failing, unlike print().
TEST(LabelPrinterOutput, TheTestLabelNamesThePrinterAndItsSize)
{
    EXPECT_EQ(LabelPrinterOutput::testTicket(printerAt(9100, 62, 29)).variant, "62 x 29 mm");
    EXPECT_EQ(LabelPrinterOutput::testTicket(printerAt(9100, 62.5, 29)).variant, "62.5 x 29 mm");
    const ShelfTicket test = LabelPrinterOutput::testTicket(printerAt(9100, std::nullopt, 29));
    EXPECT_EQ(test.name, "Test label: Back bench");
    EXPECT_EQ(test.variant, "? x 29 mm");
    EXPECT_EQ(test.barcode, "2000000000008");
}

// Repeats are kept here, unlike on a label printer: three listed tickets times three copies make
// nine rasters and nine cuts. The size comes from the argument, as the printer itself has no label
// size.
TEST(ShelfTicketReceiptPrinter, PrintsEveryListedTicketItsCopiesInARowEachFollowedByACut)
{
    test::RecordingTcpListener listener;
    const PrinterDevice printer = printerAt(listener.port(), std::nullopt, std::nullopt);
    test::runTask(ShelfTicketReceiptPrinter::print(3, LabelLayout::shelfTicket, &dollars, printer, {70, 25},
                                                   {kOat, kOat, kBeans}));
    // The start of the ESC/POS commands for cutting the paper and for printing a raster image.
    const QByteArray cut = QByteArray::fromHex("1d5600");
    const QByteArray raster = QByteArray::fromHex("1d7630");
    ASSERT_TRUE(test::waitUntil([&] { return listener.received().count(cut) == 9; }));
    EXPECT_EQ(listener.received().count(raster), 9);
}

// The clock and the listener are declared before the task, so if an ASSERT returns early the task
// is destroyed before the things it uses.
TEST(ShelfTicketReceiptPrinter, ARunThePrinterStopsTakingFailsAsNotSentWhole)
{
    test::FakeClock clock;
    test::RecordingTcpListener stuck(
        test::SlowReading{.bytesPerTick = 16384, .tick = std::chrono::milliseconds(10), .stopAfter = 20000});
    // A QCoro task starts running when it is called, so the run is already under way while the
    // test moves the clock. Twenty copies give the listener more than the 20000 bytes after which
    // it stops reading.
    QCoro::Task<void> printing =
        ShelfTicketReceiptPrinter::print(20, LabelLayout::shelfTicket, &dollars,
                                         printerAt(stuck.port(), std::nullopt, std::nullopt), {70, 25}, {kOat}, clock);
    ASSERT_TRUE(stuck.waitForBytes(20000));
    // Moved only after the listener has stopped reading; earlier, the stall would not yet have
    // begun.
    clock.advance(EscPosPrinter::stallLimit);
    // Then the pause a ticket run keeps after closing.
    ASSERT_TRUE(test::waitUntil([&] { return clock.nextDueIn().has_value(); }));
    // The check above has made sure that a timer is pending, so there is a value to read here.
    clock.advance(*clock.nextDueIn());
    try {
        test::runTask(std::move(printing), std::chrono::seconds(5));
        ADD_FAILURE() << "a run the printer stopped taking reported success";
    } catch (const AppException& e) {
        EXPECT_EQ(e.userMessage(), EscPosPrinter::notSentWhole());
    }
}

TEST(ShelfTicketReceiptPrinter, AFailedConnectionFailsWithItsMessage)
{
    quint16 port = 0;
    {
        // The listener lives only in this block. Once it is destroyed nothing listens on its port,
        // and a connection to it fails.
        test::RecordingTcpListener gone;
        port = gone.port();
    }
    try {
        test::runTask(ShelfTicketReceiptPrinter::print(1, LabelLayout::shelfTicket, &dollars,
                                                       printerAt(port, std::nullopt, std::nullopt), {70, 25}, {kOat}));
        ADD_FAILURE() << "printed on a closed port";
    } catch (const AppException& e) {
        // Receipt printing words a closed port this way, while a label printer's failure reaches
        // the screen as "Connection refused".
        EXPECT_EQ(e.userMessage(), "Error. Printer connection timeout");
    }
}

TEST(ZplLabels, ALargeJobLeavesAsSlowlyAsThePrinterTakesItAndOneThePrinterStopsTakingFails)
{
    QImage picture(800, 1000, QImage::Format_RGBA8888);   // 100 000 bytes of graphic, twice that in ZPL
    picture.fill(Qt::black);
    const QList<ZplLabel> job{{1, picture}};
    const QByteArray bytes = ZplLabelPrinter::encode(job);
    ASSERT_GT(bytes.size(), 200000);
    {
        // 16 KiB a second: about twelve seconds for the whole job.
        test::RecordingTcpListener slow(test::SlowReading{.bytesPerTick = 4096, .tick = std::chrono::milliseconds(250)});
        EXPECT_NO_THROW(test::runTask(ZplLabelPrinter::send(printerAt(slow.port(), 100, 125), job),
                                      std::chrono::seconds(40)));
        // The last bytes may still be on their way when send() returns, so the listener gets time
        // to read them before the comparison.
        EXPECT_TRUE(slow.waitForBytes(bytes.size(), std::chrono::seconds(5)));
        EXPECT_EQ(slow.received(), bytes);
    }
    {
        test::FakeClock clock;
        test::RecordingTcpListener stuck(
            test::SlowReading{.bytesPerTick = 16384, .tick = std::chrono::milliseconds(10), .stopAfter = 50000});
        // Kept as a running task and not awaited, because the test must move the clock while the
        // send is waiting.
        QCoro::Task<void> sending = ZplLabelPrinter::send(printerAt(stuck.port(), 100, 125), job, clock);
        // The drain is waiting once the printer has bytes: it starts as soon as they are written.
        ASSERT_TRUE(stuck.waitForBytes(50000));
        clock.advance(EscPosPrinter::stallLimit);
        EXPECT_THROW(test::runTask(std::move(sending), std::chrono::seconds(5)), AppException);
    }
}

// Two distinct tickets times two copies make 4, and three listed ones make 6. copiesOf() keeps the
// copies of a ticket next to each other.
TEST(LabelCounts, ALabelPrinterSendsEachDistinctTicketAReceiptPrinterEveryListedOne)
{
    const QList<ShelfTicket> tickets{kOat, kOat, kBeans};
    EXPECT_EQ(labelOutput::labelsSent(tickets, 2, true), 4);
    EXPECT_EQ(labelOutput::labelsSent(tickets, 2, false), 6);
    EXPECT_EQ(labelOutput::copiesOf({kOat, kBeans}, 2), (QList<ShelfTicket>{kOat, kOat, kBeans, kBeans}));
}

TEST(PdfLayouts, AnA4PageHoldsTwentyTwoSeventyByTwentyFiveTicketsWithoutGaps)
{
    // With a 10 mm margin, 190 by 277 mm remain: two columns of 70 and eleven rows of 25. Box 21
    // is thus in the second column of the eleventh row, at 10 + 70 and 10 + 10 x 25.
    EXPECT_EQ(ShelfTicketPdf::perPage({70, 25}), 22);
    const QList<PdfTicketBox> boxes = ShelfTicketPdf::layOut({70, 25}, labelOutput::copiesOf({kOat}, 23));
    ASSERT_EQ(boxes.size(), 23);
    EXPECT_EQ(boxes[0].boxMm, QRectF(10, 10, 70, 25));
    EXPECT_EQ(boxes[1].boxMm, QRectF(80, 10, 70, 25));
    EXPECT_EQ(boxes[21].boxMm, QRectF(80, 260, 70, 25));
    EXPECT_EQ(boxes[21].page, 0);
    EXPECT_EQ(boxes[22].page, 1);
    EXPECT_EQ(boxes[22].boxMm, QRectF(10, 10, 70, 25));
}

TEST(PdfLayouts, ALabelSheetStartsAtTheGivenSlotAndGoesOnToANewSheet)
{
    const LabelSheet& sheet = LabelSheet::of(LabelSheet::Kind::l7651);
    // The start slot counts from 1 and position() from 0, so 60 means position 59. Six tickets
    // fill positions 59 to 64 and the seventh opens the next sheet at position 0. The nudge moves
    // the boxes on both sheets.
    const QList<PdfTicketBox> boxes =
        LabelSheetPdf::layOut(sheet, LabelNudge{1, -0.5}, 60, labelOutput::copiesOf({kOat}, 10));
    ASSERT_EQ(boxes.size(), 10);
    EXPECT_EQ(boxes[0].page, 0);
    EXPECT_EQ(boxes[0].boxMm.topLeft(), sheet.position(59) + QPointF(1, -0.5));
    EXPECT_EQ(boxes[5].page, 0);
    EXPECT_EQ(boxes[6].page, 1);
    EXPECT_EQ(boxes[6].boxMm.topLeft(), sheet.position(0) + QPointF(1, -0.5));
    EXPECT_EQ(boxes[9].boxMm.topLeft(), sheet.position(3) + QPointF(1, -0.5));
    // A start outside the sheet is brought to the nearest slot: 0 to the first, 100 to the last of
    // 65.
    EXPECT_EQ(LabelSheetPdf::layOut(sheet, {}, 0, {kOat})[0].boxMm.topLeft(), sheet.position(0));
    EXPECT_EQ(LabelSheetPdf::layOut(sheet, {}, 100, {kOat})[0].boxMm.topLeft(), sheet.position(64));
}

TEST(ShelfTicketPdf, TwentyThreeTicketsGiveTwoA4PagesAndTheTicketsScan)
{
    const QByteArray pdf =
        test::runTask(ShelfTicketPdf::build(23, LabelLayout::shelfTicket, &dollars, {70, 25}, {kOat}));
    const QString info = test::pdfInfo(pdf);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b")))) << info.toStdString();
    // A4 in points: 210 mm / 25.4 x 72 = 595.28, and 297 mm gives 841.89.
    EXPECT_EQ(test::pdfPageSize(pdf, 1), "595.28 x 841.89");
    EXPECT_EQ(test::pdfPageSize(pdf, 2), "595.28 x 841.89");
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Labels"))));
    // The one ticket of the second page, top left, read back as a reader draws it.
    const QImage second = test::pdfPage(pdf, 2, 300);
    // The page is drawn at 300 dots per inch, about 11.8 per mm, so the ticket is cut out from
    // about dot 118, some 827 wide and 295 tall.
    const double dotsPerMm = 300 / 25.4;
    const QImage ticket = second.copy(QRectF(10 * dotsPerMm, 10 * dotsPerMm, 70 * dotsPerMm, 25 * dotsPerMm).toRect());
    EXPECT_EQ(test::readBarcode(ticket), "2000000000008");
}

TEST(LabelSheetPdf, ALabelSheetAndItsTestSheetAreA4PagesWithoutMargins)
{
    const LabelSheet& sheet = LabelSheet::of(LabelSheet::Kind::l7160);
    // Starting at 21, the last slot of this sheet, the first ticket fills the sheet and the second
    // needs another page.
    const QByteArray labels =
        test::runTask(LabelSheetPdf::build(1, LabelLayout::sticker, {}, &dollars, sheet, 21, {kOat, kBeans}));
    EXPECT_TRUE(test::pdfInfo(labels).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))));
    const QByteArray trial = test::runTask(LabelSheetPdf::testSheet({}, sheet));
    const QString info = test::pdfInfo(trial);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Avery L7160 test sheet"))));
    EXPECT_EQ(test::pdfPageSize(trial), "595.28 x 841.89");
    const QString text = test::pdfText(trial);
    EXPECT_TRUE(text.contains(QStringLiteral("21"))) << text.toStdString();
}

}  // namespace
