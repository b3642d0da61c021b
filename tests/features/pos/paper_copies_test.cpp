// A receipt and a docket full of what overruns paper, printed to a listener at both widths and
// read back from the bytes as the printer reads them: every line inside the paper, words whole
// unless longer than a line, amounts never split; the PDF copy reads line for line the same.

#include "artifacts.h"
#include "escpos_paper.h"
#include "pdf_tools.h"
#include "print_transcript.h"
#include "run_task.h"
#include "tcp_listener.h"

#include "features/pos/services/cart_printer_service/docket_layout.h"
#include "features/pos/services/cart_printer_service/receipt_layout.h"
#include "features/print/model/capture_printer.h"
#include "features/print/model/paper_fit.h"
#include "features/print/services/documents/capture_printer_pdf_renderer.h"
#include "features/print/services/printers/esc_pos_printer.h"
#include "features/print/services/email/receipt_html_renderer.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

const QTimeZone kPaperZone("Pacific/Auckland");

const QString kLongItem = QStringLiteral("Slow roasted free range pork belly with apple cider glaze and slaw");
const QString kDessert = QStringLiteral("Cre\u0300me bru\u0302le\u0301e \U0001F36E");   // typed decomposed, with an emoji
const QString kDozen = QStringLiteral("Baker\u2019s dozen \u2013 mixed");
const QString kTitle = QStringLiteral("The Harbourside Kitchen & Espresso Bar!!");
const QString kFooter = QStringLiteral("Thank you for visiting - see you again soon at the harbour!!");
const QString kNote =
    QStringLiteral("Allergy: no nuts anywhere near this order please, and the kids would like their food first");
const QString kCustomer = QStringLiteral("Wiremu and Aroha Te Rangi-Whakaari whanau");
const QString kTable = QStringLiteral("Courtyard by the big pohutukawa tree");
const QString kStaff = QStringLiteral("Mereana Tawhiri-Matenga");
const QString kItemNote = QStringLiteral("Crackling on the side, extra apple sauce for the table please");
const QString kHeader = QStringLiteral("12 Harbour Road, Wellington Waterfront\nPh 04 555 0199 \u2192 open 7 days");
const QString kTerminal = QStringLiteral("HARBOURSIDE KITCHEN TERMINAL 0042 VISA CONTACTLESS PURCHASE APPROVED AUTH 492817");

// The amounts the cart's receipt prints.
const QStringList kAmounts{"1234.50", "62.00", "$1358.50", "1358.50", "177.20"};

struct PaperCase {
    PrintPaper paper;
    const char* name;
    int dots;
    double points;
};
const PaperCase kPapers[] = {{PrintPaper::mm80, "80mm", 576, 226.8}, {PrintPaper::mm58, "58mm", 384, 164.43}};

Cart paperCart()
{
    Cart cart;
    cart.id = QStringLiteral("20261213200533#abCD1234");
    cart.timestamp = QStringLiteral("2026-12-14T09:05:33.000+13:00");
    cart.customer = kCustomer;
    cart.account = Customer{.id = "c1", .name = kCustomer};
    cart.table = RestaurantTable{.id = "t1", .name = kTable};
    cart.note = kNote;
    cart.items = {
        CartItem{.id = "1", .productId = "p1", .name = kLongItem, .note = kItemNote, .basePrice = 102.875,
                 .price = 1234.50, .quantity = 12},
        CartItem{.id = "2", .productId = "p2", .name = kDessert, .basePrice = 62, .price = 62, .quantity = 1},
        CartItem{.id = "3", .productId = "p3", .name = kDozen, .basePrice = 62, .price = 62, .quantity = 1,
                 .options = {CartItemOption{.name = "Takeaway"}}},
    };
    cart.payments = {CartPayment{.id = "pay1", .timestamp = "2026-12-14T09:10:00.000+13:00", .type = PaymentType::card,
                                 .amount = 1358.50, .apiData = QStringLiteral("{}")}};
    return cart;
}

PrintTemplate paperTemplate()
{
    return PrintTemplate{.title = kTitle,
                         .header = kHeader,
                         .footer = kFooter};
}

using Writer = std::function<void(PrintSurface&)>;

Writer receiptWriter()
{
    return [](PrintSurface& surface) {
        const Cart cart = paperCart();
        writeReceipt(surface, cart,
                     ReceiptPage{.items = cart.items,
                                 .printTemplate = paperTemplate(),
                                 .terminalReceipt = [](const QString&) { return kTerminal; },
                                 .zone = kPaperZone});
    };
}

Writer docketWriter()
{
    return [](PrintSurface& surface) {
        const Cart cart = paperCart();
        writeDocket(surface, cart,
                    DocketPage{.items = cart.items, .printTemplate = paperTemplate(), .printedBy = kStaff,
                               .zone = kPaperZone});
    };
}

// What a printer at the other end of the connection received.
QByteArray printedOverTcp(PrintPaper paper, const Writer& write)
{
    test::RecordingTcpListener listener;
    EscPosPrinter printer(paper);
    const PrintConnectResult connected = test::runTask(printer.connect(QStringLiteral("127.0.0.1"), listener.port()));
    EXPECT_TRUE(connected.success);
    write(printer);
    EXPECT_TRUE(test::runTask(printer.disconnect()));
    EXPECT_TRUE(test::waitUntil([&] { return listener.received().endsWith(QByteArray::fromHex("1d5600")); }));
    return listener.received();
}

// Each recorded text and column measured from its font and size: one line inside the paper or
// its column, so the copies made from the commands break their lines where the paper does.
void expectCommandsFit(const QList<PrintCommand>& commands, int paperDots)
{
    const auto dotsOf = [](const QString& text, const PrintStyles& styles) {
        return int(text.size()) * (styles.font == PrintFont::b ? 9 : 12) * styles.width;
    };
    for (const PrintCommand& command : commands) {
        if (const auto* text = std::get_if<TextCommand>(&command)) {
            EXPECT_FALSE(text->text.contains(QLatin1Char('\n'))) << text->text.toStdString();
            EXPECT_LE(dotsOf(text->text, text->styles), paperDots) << text->text.toStdString();
        } else if (const auto* row = std::get_if<RowCommand>(&command)) {
            int before = 0;
            for (const PrintColumn& column : row->columns) {
                const int columnDots = paperDots * (before + column.width) / 12 - paperDots * before / 12;
                before += column.width;
                EXPECT_FALSE(column.text.contains(QLatin1Char('\n'))) << column.text.toStdString();
                EXPECT_LE(dotsOf(column.text, column.styles), columnDots) << column.text.toStdString();
            }
        }
    }
}

// The document captured and printed over TCP, held to its golden file: the commands, then the
// lines as the printer read them.
test::EscPosPaper printedAgainstGolden(const PaperCase& paper, const Writer& write, const QString& document,
                                       CapturePrinter& capture)
{
    write(capture);
    expectCommandsFit(capture.commands(), paper.dots);
    const test::EscPosPaper printed = test::readEscPos(printedOverTcp(paper.paper, write), paper.dots);
    test::expectGolden(QStringLiteral("features/pos/golden/%1_paper_%2.txt").arg(document, paper.name),
                       test::printTranscript(capture.commands()) + QStringLiteral("== as printed ==\n")
                           + printed.texts().join('\n') + QLatin1Char('\n'));
    return printed;
}

// The words the texts are made of, as the paper shows them.
QStringList wordsOf(const QStringList& texts)
{
    QStringList words;
    for (const QString& text : texts)
        words += paperText(text).split(QRegularExpression(QStringLiteral("[ \n]")), Qt::SkipEmptyParts);
    return words;
}

void expectFitsThePaper(const test::EscPosPaper& printed, int paperDots, const QStringList& texts)
{
    EXPECT_GT(printed.positions, 0);
    EXPECT_EQ(printed.positionsWithoutUnit, 0) << "the motion unit is set before the first position";
    EXPECT_TRUE(printed.unknown.isEmpty()) << printed.unknown.join(' ').toStdString();
    QSet<QString> seen;
    for (const test::PaperLine& line : printed.lines) {
        EXPECT_LE(line.endDots(), paperDots) << line.text().toStdString();
        // Runs in the order placed never print over one another.
        QList<test::PaperRun> runs = line.runs;
        std::stable_sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
        for (qsizetype i = 1; i < runs.size(); ++i)
            EXPECT_GE(runs[i].x, runs[i - 1].endDots()) << line.text().toStdString();
        for (const QString& word : line.words())
            seen.insert(word);
    }
    // A word shorter than a line of double width is never broken.
    for (const QString& word : wordsOf(texts)) {
        if (word.size() <= paperDots / 24)
            EXPECT_TRUE(seen.contains(word)) << "broken or lost: " << word.toStdString();
    }
}

// Every word the PDF copy shows lies inside the page's margins.
void expectInsideThePage(const QByteArray& pdf, double pageWidth)
{
    const QList<test::PdfWord> words = test::pdfWords(pdf);
    EXPECT_FALSE(words.isEmpty());
    for (const test::PdfWord& word : words) {
        EXPECT_GE(word.xMin, CapturePrinterPdfRenderer::margin - 0.01) << word.text.toStdString();
        EXPECT_LE(word.xMax, pageWidth - CapturePrinterPdfRenderer::margin + 0.01) << word.text.toStdString();
    }
}

const test::PaperLine* lineWith(const test::EscPosPaper& printed, const QString& word)
{
    for (const test::PaperLine& line : printed.lines)
        if (line.words().contains(word))
            return &line;
    return nullptr;
}

// pdftotext's lines with text, each as its words.
QList<QStringList> wordsByLine(const QStringList& lines)
{
    QList<QStringList> out;
    for (const QString& line : lines) {
        const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (!words.isEmpty())
            out.append(words);
    }
    return out;
}

}  // namespace

TEST(PaperCopies, AReceiptFitsBothPapersWithWordsAndAmountsWhole)
{
    for (const PaperCase& paper : kPapers) {
        SCOPED_TRACE(paper.name);
        CapturePrinter capture(paper.paper);
        const test::EscPosPaper printed = printedAgainstGolden(paper, receiptWriter(), QStringLiteral("receipt"), capture);
        expectFitsThePaper(printed, paper.dots,
                           QStringList{kLongItem, kDessert, kDozen, kTitle, kHeader, kFooter, kCustomer, kTerminal}
                               + kAmounts);

        // The item's quantity and total beside its first line, each a word of its own.
        const test::PaperLine* item = lineWith(printed, QStringLiteral("1234.50"));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->words().contains(QStringLiteral("12")));
        EXPECT_EQ(item->words().first(), QStringLiteral("Slow"));
        // Composed and in the code page: the accented letters print as one, the emoji as "?".
        ASSERT_NE(lineWith(printed, QStringLiteral("Crème")), nullptr);
        EXPECT_TRUE(lineWith(printed, QStringLiteral("Crème"))->words().mid(0, 3)
                    == (QStringList{"Crème", "brûlée", "?"}));
        EXPECT_NE(lineWith(printed, QStringLiteral("Baker’s")), nullptr);
        EXPECT_NE(lineWith(printed, QStringLiteral("->")), nullptr);

        // The total due stays on one line at double width.
        const test::PaperLine* due = lineWith(printed, QStringLiteral("Due"));
        ASSERT_NE(due, nullptr);
        EXPECT_EQ(due->words(), (QStringList{"TOTAL", "Due", "$1358.50"}));
        for (const test::PaperRun& run : due->runs)
            EXPECT_EQ(run.width, 2) << run.text.toStdString();

        // The PDF copy: the paper's lines, word for word, in a page the paper's width.
        const QByteArray pdf = CapturePrinterPdfRenderer::renderNow(capture);
        EXPECT_NO_THROW(test::pdfTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("{pdf}")}, pdf));
        EXPECT_EQ(wordsByLine(test::pdfText(pdf).split('\n')), wordsByLine(printed.texts()));
        expectInsideThePage(pdf, paper.points);
        // The e-mail's text copy too.
        EXPECT_EQ(wordsByLine(ReceiptHtmlRenderer(capture).toLines()), wordsByLine(printed.texts()));
        if (QDir().mkpath(BRELVO_ARTIFACTS_DIR))
            test::pdfPage(pdf, 1, 200).save((BRELVO_ARTIFACTS_DIR + "/receipt_paper_%1.png").arg(paper.name));
    }
}

TEST(PaperCopies, ADocketFitsBothPapersWithNamesWrappedBesideTheirQuantity)
{
    for (const PaperCase& paper : kPapers) {
        SCOPED_TRACE(paper.name);
        CapturePrinter capture(paper.paper);
        const test::EscPosPaper printed = printedAgainstGolden(paper, docketWriter(), QStringLiteral("docket"), capture);
        expectFitsThePaper(printed, paper.dots,
                           {kLongItem, kItemNote, kDessert, kDozen, kTitle, kHeader, kFooter, kNote, kCustomer, kTable,
                            kStaff});

        // The long name goes on under itself, clear of the quantity, in the large font.
        int first = -1;
        for (qsizetype i = 0; i < printed.lines.size(); ++i)
            if (printed.lines[i].words().value(0) == QStringLiteral("12"))
                first = int(i);
        ASSERT_GE(first, 0);
        const test::PaperLine& top = printed.lines[first];
        ASSERT_GE(top.runs.size(), 2);
        const int nameAt = top.runs[1].x;
        EXPECT_GT(nameAt, top.runs[0].endDots());
        QStringList name = top.runs[1].text.split(' ', Qt::SkipEmptyParts);
        for (qsizetype i = first + 1; i < printed.lines.size() && name.join(' ') != kLongItem; ++i) {
            const test::PaperLine& next = printed.lines[i];
            ASSERT_FALSE(next.runs.isEmpty());
            EXPECT_EQ(next.runs[0].x, nameAt) << next.text().toStdString();
            EXPECT_EQ(next.runs[0].width, 2);
            name += next.runs[0].text.split(' ', Qt::SkipEmptyParts);
        }
        EXPECT_EQ(name.join(' '), kLongItem);
    }
}
