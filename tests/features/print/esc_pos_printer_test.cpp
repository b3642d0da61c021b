/*
 * Checks the printing path at three depths: how text is fitted to the paper, which ESC/POS bytes
 * the encoder makes of it, and whether those bytes reach a socket. wrapWords and writeRow do the
 * fitting, with CapturePrinter keeping the resulting commands as values so that a layout can be
 * compared without bytes. EscPosEncoder turns text, rows, codes and pictures into bytes for one
 * paper width, and EscPosPrinter carries bytes over TCP between connect and disconnect. Expected
 * widths follow from 32 characters a line on the narrow paper and 48 on the wide one. The tests
 * share no state.
 */
#include "fake_clock.h"
#include "run_task.h"
#include "tcp_listener.h"

#include "features/print/model/capture_printer.h"
#include "features/print/model/paper_fit.h"
#include "features/print/services/printers/esc_pos_printer.h"

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// fromHex skips characters that are not hex digits instead of failing, so a typo here silently
// gives a shorter expectation.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

}  // namespace

TEST(EscPosPrinter, APrintReachesTheListenerInitialisedCutAndWithTheDrawerPulse)
{
    test::RecordingTcpListener listener;
    EscPosPrinter printer(PrintPaper::mm80);
    // The connection has to be up before the first write, because a printer that is not connected
    // drops what it is given.
    const PrintConnectResult result = test::runTask(printer.connect(QStringLiteral("127.0.0.1"), listener.port()));
    ASSERT_TRUE(result.success);
    EXPECT_EQ(result.message(), QStringLiteral("Success"));
    printer.text(QStringLiteral("Flat white"), PrintStyles{.bold = true});
    printer.cut();
    printer.drawer();
    test::runTask(printer.disconnect(0));

    const QByteArray expectedTail = QByteArray(5, '\n') + hex("1d5600") + hex("1b70303330");
    // The tail is 5 feeds, 3 cut bytes and 5 drawer bytes, 13 in all, so this waits for 16. TCP
    // may deliver the job in pieces and the count can be reached early, hence the second wait for
    // the tail itself.
    ASSERT_TRUE(listener.waitForBytes(3 + expectedTail.size()));
    ASSERT_TRUE(test::waitUntil([&] { return listener.received().endsWith(expectedTail); }));
    const QByteArray bytes = listener.received();
    EXPECT_TRUE(bytes.startsWith(hex("1b40"))) << bytes.toHex().toStdString();
    EXPECT_TRUE(bytes.contains(EscPosEncoder::styles({.bold = true}) + "Flat white\n"));
    // The text, the cut and the drawer pulse travel over one connection, not one each.
    EXPECT_EQ(listener.connectionCount(), 1);
}

TEST(EscPosPrinter, AClosedPortIsAConnectionTimeoutAtOnce)
{
    EscPosPrinter printer(PrintPaper::mm80);
    const auto started = std::chrono::steady_clock::now();
    const PrintConnectResult result =
        test::runTask(printer.connect(QStringLiteral("127.0.0.1"), test::closedLoopbackPort()));
    // A refused port gives the same message as a timeout, so the elapsed time is what shows that
    // the refusal was not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, EscPosPrinter::connectTimeout);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message(), QStringLiteral("Error. Printer connection timeout"));
    EXPECT_FALSE(printer.isConnected());
    printer.text(QStringLiteral("nowhere"));  // unconnected writes are dropped, not thrown
}

TEST(EscPosPrinter, APrinterThatNeverAnswersGivesUpAfterFiveSecondsOnTheClock)
{
    test::FakeClock clock;
    EscPosPrinter printer(PrintPaper::mm58, clock);
    // A documentation address: no host answers, and a machine without a route refuses at once.
    QCoro::Task<PrintConnectResult> connecting = printer.connect(QStringLiteral("192.0.2.1"), 9100);
    // The order matters: a QCoro task runs eagerly up to its first suspension, so the attempt is
    // under way before the time moves on. An immediate refusal gives the same message, so the test
    // holds with or without a route.
    clock.advance(EscPosPrinter::connectTimeout);
    const PrintConnectResult result = test::runTask(std::move(connecting), 2s);
    EXPECT_EQ(result.message(), QStringLiteral("Error. Printer connection timeout"));
}

TEST(EscPosEncoder, TextKeepsLineFeedsAndDropsEveryOtherControlCharacter)
{
    // C0 but LF, DEL and C1: an ESC or GS inside a name would otherwise be a printer command.
    const QString typed = QStringLiteral("Fl\x1b"
                                         "at\x1d"
                                         " wh\x7fite\r\t")
                          + QChar(0x85) + QChar(0x9B) + QStringLiteral("\nTable 5");
    // Removed characters leave no blank behind, so the pieces join up as "Flat white". The
    // literals are cut after an escape because a hex escape takes in any hex digits that follow
    // it, as the "a" of "at" would be.
    EXPECT_EQ(paperText(typed), QStringLiteral("Flat white\nTable 5"));

    const EscPosEncoder encoder(PrintPaper::mm80);
    // A docket header of two lines prints on two lines; the ESC in the name prints nothing.
    EXPECT_EQ(encoder.text(QStringLiteral("Table 5\nJo\x1b"
                                          "hn"),
                           {}, 0),
              EscPosEncoder::styles({}) + "Table 5\nJohn\n" + EscPosEncoder::styles({}));
}

TEST(EscPosEncoder, TextIsComposedThenPrintedInTheCodePageOrItsClosestPlainForm)
{
    // The expected bytes are those of Windows-1252, where the euro is 80 and é is e9. A letter
    // outside it falls back to its base letter, as Ō does to O, and what has no plain form becomes
    // one question mark. Strings such as "\x80" "5" are split so that the 5 is not read as part of
    // the escape.
    const struct {
        QString typed;
        QByteArray printed;
    } cases[] = {
        {QStringLiteral("Caf\u00e9 \u20ac5"), "Caf\xe9 \x80" "5"},
        {QStringLiteral("Cre\u0300me"), "Cr\xe8me"},                    // a base and a combining grave
        {QStringLiteral("\u014ctaki \u0141\u00f3d\u017a"), "Otaki L\xf3" "dz"},
        {QStringLiteral("a \u2192 b"), "a -> b"},
        {QStringLiteral("Baker\u2019s \u2013 \u201cbest\u201d"), "Baker\x92s \x96 \x93" "best\x94"},
        {QStringLiteral("Pie \U0001F967 \U0001F44D\U0001F3FD\u200D"), "Pie ? ?"},   // one mark a character, joiners none
        {QStringLiteral("\u4e2d\u0301"), "?"},
    };
    // Both sides are compared as hex so that a failure shows the differing bytes rather than
    // unprintable characters.
    for (const auto& c : cases)
        EXPECT_EQ(EscPosEncoder::encode(c.typed).toHex().toStdString(), c.printed.toHex().toStdString())
            << c.typed.toStdString();
}

TEST(PaperFit, WordsWrapAtBlanksAndOnlyAWordLongerThanTheLineIsSplit)
{
    // Three ten-letter words and two blanks make exactly 32, so a full line is still one line. An
    // empty text gives one empty line, not none. In the "Soup" case the 25 letters start a new
    // line, split at 21, and the 4 left over share their line with " of the day", 15 characters in
    // all.
    const struct {
        QString text;
        int chars;
        QStringList lines;
    } cases[] = {
        {"abcdefghij abcdefghij abcdefghij abcdefghij", 32, {"abcdefghij abcdefghij abcdefghij", "abcdefghij"}},
        {"Pie ", 21, {"Pie "}},
        {"", 21, {""}},
        {QString(21, 'x') + " ", 21, {QString(21, 'x')}},   // a blank never starts a line
        {QString(40, 'x'), 21, {QString(21, 'x'), QString(19, 'x')}},
        {"Soup " + QString(25, 'y') + " of the day", 21, {"Soup", QString(21, 'y'), "yyyy of the day"}},
        {"Table 5\nno onion please", 8, {"Table 5", "no onion", "please"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wrapWords(c.text, c.chars), c.lines) << c.text.toStdString();
}

TEST(PaperFit, ColumnsHoldTheirTextWholeOrStandOnLinesOfTheirOwn)
{
    const PrintStyles right{.align = PrintAlign::right};
    const PrintStyles wide{.width = 2};
    // On 384 dots a twelfth is 32 dots. The 11-character amount needs 132 dots, more than the 128
    // of 4 twelfths, so it takes 5 and leaves the label 7, or 18 characters. The double-width
    // total needs 216 dots for its label against 192 in its half, which is why that row changes
    // font.
    CapturePrinter narrow(PrintPaper::mm58);
    // The amount takes the twelfths it needs; the label wraps at words in the rest.
    writeRow(narrow, {{8, "Sunday surcharge on every line"}, {4, "-9999999.99", right}}, {.flex = 0});
    // A word its column cannot hold but a line can: each column on lines of its own.
    writeRow(narrow, {{8, "Printed again by"}, {4, "Tawhiri-Matenga", right}});
    // A row that must stay whole takes font B when font A cannot hold it.
    writeRow(narrow, {{6, "TOTAL Due", wide}, {6, "$1358.50", PrintStyles{.align = PrintAlign::right, .width = 2}}},
             {.flex = 0, .oneLine = true});
    QStringList rows;
    // std::get throws on any other kind of command, so this also requires writeRow to have
    // recorded nothing but rows.
    for (const PrintCommand& command : narrow.commands()) {
        QStringList columns;
        for (const PrintColumn& column : std::get<RowCommand>(command).columns)
            columns.append(QStringLiteral("%1:%2%3").arg(column.width).arg(column.text,
                                                                          column.styles.font == PrintFont::b ? "/B" : ""));
        rows.append(columns.join(" | "));
    }
    EXPECT_EQ(rows, (QStringList{"7:Sunday surcharge | 5:-9999999.99", "7:on every line | 5:", "12:Printed again by",
                                 "12:Tawhiri-Matenga", "6:TOTAL Due/B | 6:$1358.50/B"}));
}

TEST(EscPosEncoder, TheTextPathWrapsAtWordsToTheLineInItsSize)
{
    const EscPosEncoder encoder(PrintPaper::mm58);
    // Double width halves the 32 characters to 16. "The Harbourside" is 15, and "Kitchen &
    // Espresso" would be 18, so the break falls after the ampersand.
    const QByteArray bytes =
        encoder.text(QStringLiteral("The Harbourside Kitchen & Espresso Bar!!"), PrintStyles{.height = 2, .width = 2}, 0);
    EXPECT_TRUE(bytes.contains("The Harbourside\nKitchen &\nEspresso Bar!!\n")) << bytes.toStdString();
}

TEST(EscPosEncoder, ARowPlacesColumnsByDotsAndContinuesOverlongAndMultiLineTextInItsColumn)
{
    const EscPosEncoder encoder(PrintPaper::mm58);  // 384 dots, 32 characters
    const QByteArray row = encoder.row(
        {{6, QStringLiteral("Soup\nno onion")}, {6, QStringLiteral("12.50"), PrintStyles{.align = PrintAlign::right}}});
    // The split gives one more piece than there are feeds, so three pieces mean two printed lines.
    const QList<QByteArray> lines = row.split('\n');
    ASSERT_EQ(lines.size(), 3);  // two printed lines and what follows the last feed
    // The right column ends at the line's end: 384 - 5 * 12 = 324 dots.
    EXPECT_TRUE(lines[0].contains(hex("1b240000") + EscPosEncoder::styles({}) + "Soup"));
    // The position is sent low byte first: 324 is 0x0144, hence 44 01.
    EXPECT_TRUE(lines[0].contains(hex("1b244401")));
    EXPECT_TRUE(lines[0].endsWith("12.50"));
    EXPECT_TRUE(lines[1].endsWith("no onion"));
    // Only the column with text left continues; the amount is not printed again on the second
    // line.
    EXPECT_FALSE(lines[1].contains("12.50"));

    // 16 characters fit a half line: the rest goes on below, in the same column.
    const QByteArray wrapped = encoder.row({{6, QString(20, QLatin1Char('x'))}, {6, QStringLiteral("y")}});
    const QList<QByteArray> wrappedLines = wrapped.split('\n');
    ASSERT_EQ(wrappedLines.size(), 3);
    EXPECT_TRUE(wrappedLines[0].contains(QByteArray(16, 'x')));
    EXPECT_TRUE(wrappedLines[1].endsWith(hex("1b240000") + EscPosEncoder::styles({}) + "xxxx"));

    // A character wider than its column still prints, one to a line.
    const QByteArray wide = encoder.row({{1, QStringLiteral("ab"), PrintStyles{.width = 8}}, {11, QString()}});
    // At width 8 a character takes 96 dots and the column has 32, so neither letter fits. Each
    // still gets a line, which guards against a loop that never advances.
    EXPECT_EQ(wide.count('\n'), 2);
}

TEST(EscPosEncoder, ARowWhoseWidthsDoNotMakeTwelveIsRefused)
{
    const EscPosEncoder encoder(PrintPaper::mm80);
    // The sum alone does not decide: 13 and -1, or 12 and 0, add up to twelve and are refused as
    // well.
    for (const QList<PrintColumn>& columns :
         QList<QList<PrintColumn>>{{{6, "a"}, {5, "b"}}, {{13, "a"}, {-1, "b"}}, {{12, "a"}, {0, "b"}}}) {
        // ADD_FAILURE does not end the test, so the remaining rows are still tried after one is
        // wrongly accepted.
        try {
            encoder.row(columns);
            ADD_FAILURE() << "a row of " << columns.size() << " columns was printed";
        } catch (const PrintRowException& refused) {
            EXPECT_EQ(refused.userMessage(), QStringLiteral("Total columns width must be equal to 12"));
        }
    }
}

TEST(EscPosEncoder, CommandsOfTheSurface)
{
    const EscPosEncoder encoder(PrintPaper::mm80);
    EXPECT_EQ(encoder.feed(3), hex("1b6403"));
    // The feed count is a single byte in the command, so a value outside 0 to 255 gives no bytes
    // rather than a wrapped count.
    EXPECT_TRUE(encoder.feed(300).isEmpty());
    EXPECT_TRUE(encoder.feed(-1).isEmpty());
    EXPECT_EQ(encoder.emptyLines(2), QByteArray("\n\n"));
    EXPECT_TRUE(encoder.hr(QStringLiteral("="), 1).contains(QByteArray(48, '=') + "\n"));
    EXPECT_TRUE(EscPosEncoder(PrintPaper::mm58).hr(QStringLiteral("-"), 0).contains(QByteArray(32, '-') + "\n"));
    // The comparison is exact, so it fixes the order of the six commands as well as their values.
    // The size byte holds width less one in its high half and height less one in its low half: 3
    // wide and 2 high give 21.
    EXPECT_TRUE(
        EscPosEncoder::styles(
            {.bold = true, .reverse = true, .underline = true, .align = PrintAlign::center, .height = 2, .width = 3})
        == hex("1b4501") + hex("1b2d01") + hex("1d4201") + hex("1b6101") + hex("1d2121") + hex("1b4d00"));
    EXPECT_TRUE(EscPosEncoder::styles({.font = PrintFont::b}).endsWith(hex("1b4d01")));

    const QByteArray qr = encoder.qrcode(QStringLiteral("https://shop/orders/o1"));
    EXPECT_TRUE(qr.startsWith(hex("1b6101")));
    EXPECT_TRUE(qr.contains(hex("1d286b0300314304")));
    EXPECT_TRUE(qr.contains(hex("1d286b0300314530")));
    // The length counts three parameter bytes as well as the data: 3 + 22 = 25, which is 19 in
    // hex, low byte first.
    EXPECT_TRUE(qr.contains(hex("1d286b1900315030") + "https://shop/orders/o1"));

    QImage picture(10, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    picture.setPixel(9, 1, qRgb(0, 0, 0));
    const QByteArray raster = encoder.imageRaster(picture, PrintAlign::center);
    // Ten pixels need two bytes a row, so the header says 2 bytes by 2 rows. The leftmost pixel is
    // the highest bit: pixel 0 gives 80 00, and pixel 9, the second bit of the second byte, gives
    // 00 40.
    EXPECT_TRUE(raster.contains(hex("1d76300002000200") + hex("8000") + hex("0040")));
}

TEST(EscPosEncoder, PaperFollowsThePrintersWidth)
{
    EXPECT_EQ(paperForWidth(80), PrintPaper::mm80);
    // A width between the two papers takes the narrower one, so lines are laid out for 32
    // characters and not 48.
    EXPECT_EQ(paperForWidth(72), PrintPaper::mm58);
    EXPECT_EQ(maxCharsPerLine(paperForWidth(72)), 32);
    EXPECT_EQ(maxCharsPerLine(paperForWidth(80)), 48);
}

TEST(CapturePrinter, RecordsEachOperationInCallOrder)
{
    CapturePrinter capture(PrintPaper::mm80);
    capture.text(QStringLiteral("Total"), PrintStyles{.bold = true}, 1);
    capture.feed(1);
    capture.cut();
    capture.hr();
    capture.qrcode(QStringLiteral("link"), PrintAlign::left);
    // An assertion and not an expectation, since the lines below index into the list.
    ASSERT_EQ(capture.commands().size(), 5);
    EXPECT_EQ(capture.commands()[0], PrintCommand(TextCommand{QStringLiteral("Total"), PrintStyles{.bold = true}, 1}));
    EXPECT_EQ(capture.commands()[1], PrintCommand(FeedCommand{1}));
    EXPECT_EQ(capture.commands()[2], PrintCommand(CutCommand{CutMode::full}));
    EXPECT_EQ(capture.commands()[3], PrintCommand(HrCommand{QStringLiteral("-"), 0}));
    // The code is recorded as centred although left was passed, in line with the encoder, whose QR
    // bytes open with the centre command.
    EXPECT_EQ(capture.commands()[4], PrintCommand(QRCodeCommand{QStringLiteral("link"), PrintAlign::center}));
    EXPECT_EQ(capture.maxCharsPerLine(), 48);
}
