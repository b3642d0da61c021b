/*
 * Builds carts, runs them through writeReceipt and checks the print commands that come out. A
 * CapturePrinter records the commands, and the helpers either pick them apart by kind or hand them
 * to a golden transcript. Most tests go through receiptCommands, which lays the receipt out a
 * second time on an unconnected network printer, so page callbacks run twice per call. The fixed
 * zone and timestamps keep the output the same on every machine.
 */
#include "features/pos/services/cart_printer_service/receipt_layout.h"

#include "core/order_qr_links.h"
#include "exceptions/format_exception.h"
#include "features/print/model/capture_printer.h"
#include "features/print/model/paper_fit.h"
#include "features/print/services/printers/esc_pos_printer.h"
#include "features/print/services/documents/receipt_logo.h"
#include "print_transcript.h"
#include "utils/image_helpers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// The +13:00 offset of the timestamps below is this zone's daylight time in December, so a cart
// stamped 09:05:33 keeps that wall time when converted.
const QTimeZone kReceiptZone("Pacific/Auckland");

// Builds a cart line whose product id is the line id with "p-" in front, so "1" gives "p-1".
CartItem receiptLine(const QString& id, const QString& name, double quantity, double unitPrice,
                     QList<CartItemOption> options = {}, QList<CartItemAdjustment> adjustments = {})
{
    CartItem line{.id = id, .productId = QStringLiteral("p-") + id, .name = name, .basePrice = unitPrice,
                  .quantity = quantity, .options = options, .adjustments = adjustments};
    // totalPrice() works from the line's other fields, so the price can only be filled in after
    // they are set.
    line.price = line.totalPrice();
    return line;
}

// The timestamp also serves as the id, so payments made with different times get different ids.
// Without apiData the payment carries no terminal data at all, which is not the same as an empty
// JSON object.
CartPayment receiptPayment(PaymentType type, double amount, const QString& timestamp,
                           std::optional<QString> apiData = std::nullopt)
{
    CartPayment payment{.id = timestamp, .timestamp = timestamp, .type = type, .amount = amount};
    payment.apiData = apiData;
    return payment;
}

// The digits of the id are the timestamp in UTC: 09:05:33 at +13:00 on the 14th is 20:05:33 on the
// 13th. The '#' matters to the QR code test, which expects it percent-encoded.
Cart receiptCart()
{
    Cart cart;
    cart.id = QStringLiteral("20261213200533#abCD1234");
    cart.timestamp = QStringLiteral("2026-12-14T09:05:33.000+13:00");
    return cart;
}

// What the terminals give: the "receipt" of the JSON; text that is no JSON fails.
QString jsonTerminalReceipt(const QString& apiData)
{
    // Only text that fails to parse throws. Valid JSON without a "receipt" string, such as "{}",
    // gives an empty string.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(apiData.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatException(QStringLiteral("Terminal data is no JSON: ") + error.errorString());
    return document.object().value("receipt").toString();
}

// Takes the page by value, because it fills in fields that the caller's own page must not see
// changed. The returned commands are those of the capturing printer; the second pass only has to
// finish without throwing.
QList<PrintCommand> receiptCommands(const Cart& cart, ReceiptPage page, PrintPaper paper = PrintPaper::mm80)
{
    // The zone is replaced whatever the caller set, whereas a terminalReceipt given by the caller
    // is kept.
    page.zone = kReceiptZone;
    if (!page.terminalReceipt)
        page.terminalReceipt = &jsonTerminalReceipt;
    CapturePrinter printer(paper);
    writeReceipt(printer, cart, page);
    // Unconnected, the network printer still encodes every row and refuses widths it cannot print.
    EscPosPrinter network(paper);
    EXPECT_NO_THROW(writeReceipt(network, cart, page));
    return printer.commands();
}

// Picks the commands of one kind out of the variant list and keeps their order, so index 0 is the
// first of that kind on the paper.
template <typename Command>
QList<Command> commandsOf(const QList<PrintCommand>& commands)
{
    QList<Command> found;
    for (const PrintCommand& command : commands) {
        if (const auto* one = std::get_if<Command>(&command))
            found.append(*one);
    }
    return found;
}

// Drops the styles and sees only text commands. Words printed in a row's columns are not in this
// list; look for them with commandsOf<RowCommand>.
QStringList receiptTexts(const QList<PrintCommand>& commands)
{
    QStringList texts;
    for (const TextCommand& text : commandsOf<TextCommand>(commands))
        texts.append(text.text);
    return texts;
}

// Sends a picture through the same PNG encoding and ReceiptLogo step as a picked file, so the
// template holds a logo in its stored form.
QString blackPictureLogo()
{
    QImage picture(40, 16, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled, and a golden transcript needs the same
    // picture on every run.
    picture.fill(Qt::black);
    return ReceiptLogo::fromPicked(encodePng(picture)).value();
}

}  // namespace

// Puts many features on one receipt: an option, a name too long for one row, a surcharge, a
// fractional quantity, a percent discount, cash out and refunds of both kinds. A wanted change of
// layout has to be made in the golden file as well.
TEST(ReceiptLayout, GoldenTaxInvoiceWithDiscountAndRefunds)
{
    Cart cart = receiptCart();
    cart.items = {
        receiptLine("1", "Flat white", 2, 5.5, {CartItemOption{.name = "Oat milk", .price = 0.8}}),
        receiptLine("2", "Big breakfast with everything on it and extra toast", 1, 24),
        receiptLine("3", "Corkage", 1, 5, {}, {CartItemAdjustment{.name = "Sunday surcharge", .percent = 15}}),
        receiptLine("4", "Muffin", 1.5, 4),
    };
    cart.discount = 10;
    cart.discountType = DiscountType::percent;
    cart.account = Customer{.id = "c1", .name = "Hemi Walker"};
    cart.customer = QStringLiteral("Table 4");
    cart.cashout = 20;
    // The payments are deliberately out of time order. The newest is the card refund of 09:20,
    // third in the list, while the last entry is a cash refund of 09:15 with no terminal data.
    // Picking by position instead of time would therefore lose the text "REFUND 0043".
    cart.payments = {
        receiptPayment(PaymentType::cash, 50, "2026-12-14T09:10:00.000+13:00"),
        receiptPayment(PaymentType::card, 40, "2026-12-14T09:12:00.000+13:00",
                       R"({"src":"windcave","receipt":"APPROVED 0042"})"),
        receiptPayment(PaymentType::card, -5, "2026-12-14T09:20:00.000+13:00",
                       R"({"src":"windcave","receipt":"REFUND 0043"})"),
        receiptPayment(PaymentType::cash, -2.5, "2026-12-14T09:15:00.000+13:00"),
    };
    ReceiptPage page;
    page.items = cart.items;
    // The GST number has spaces around it, and the header's first line is the seeded tax invoice
    // line that another test expects unchanged when no number is set.
    page.printTemplate = PrintTemplate{.header = QStringLiteral("Tax Invoice, GST# 000\n1 Queen St, Auckland"),
                                       .footer = QStringLiteral("Thank you\nSee you soon"),
                                       .gstNumber = QStringLiteral(" 123-456-789 "), .logo = blackPictureLogo()};
    page.siteName = QStringLiteral("Brelvo Cafe");
    test::expectGolden("features/pos/golden/receipt_tax_invoice.txt", test::printTranscript(receiptCommands(cart, page)));
}

// Covers the parts that the tax invoice leaves out: a payment by voucher, vouchers issued by the
// sale, and a layby with more items than a usual receipt.
TEST(ReceiptLayout, GoldenVoucherAndLongLayby)
{
    Cart cart = receiptCart();
    cart.items = {receiptLine("1", "Gift voucher", 1, 50), receiptLine("2", "Bike", 1, 300)};
    cart.payments = {
        CartPayment{.id = "v", .timestamp = "2026-12-14T09:06:00.000+13:00", .type = PaymentType::giftVoucher,
                    .desc = QStringLiteral("Voucher ABCD-123"), .amount = 30},
        receiptPayment(PaymentType::laybyPayment, 20, "2026-12-14T09:07:00.000+13:00"),
    };
    ReceiptPage page;
    page.items = cart.items;
    // The title and the QR text come from the template here, so neither fallback applies. The
    // spaces around the link show how it is trimmed for the code.
    page.printTemplate = PrintTemplate{.title = QStringLiteral("Brelvo Bikes"), .qrCode = QStringLiteral(" https://example.test/r ")};
    // 11:00 UTC on 13 December is midnight on the 14th in Auckland, so the expiry day depends on
    // the page's zone being used. The second voucher's expiry is no date at all and must not stop
    // the receipt.
    page.issuedVouchers = {
        Voucher{.code = "WXYZ-789", .originalValue = 50, .expiresAt = QStringLiteral("2027-12-13T11:00:00.000Z"),
                .customerName = QStringLiteral("Ana")},
        Voucher{.code = "QRST-456", .originalValue = 25, .expiresAt = QStringLiteral("some day")},
    };
    Layby layby{.id = "20261201000000#LbY12345", .customerName = "Ana Smith", .totalAmount = 350, .amountPaid = 30};
    for (int i = 1; i <= 7; ++i)
        layby.items.append(LaybyItem{.name = QStringLiteral("Part number %1 with a long name").arg(i), .qty = i, .price = 10});
    page.layby = layby;
    // The amounts agree with the layby above: 350 in total, less 30 paid, less this payment of 20,
    // leaves 300.
    page.laybyTransaction = LaybyTransaction{.type = LaybyEventType::payment, .amount = 20, .balanceAfter = 300};
    test::expectGolden("features/pos/golden/receipt_voucher_layby.txt", test::printTranscript(receiptCommands(cart, page)));
}

// Wrapping must neither overflow the name column nor lose text, so the test measures each piece
// and then joins the pieces again.
TEST(ReceiptLayout, LongNameOnNarrowPaperKeepsEveryRowInsideItsColumn)
{
    Cart cart = receiptCart();
    cart.items = {receiptLine("1", "Triple chocolate fudge cake with cream!!", 1, 9,
                              {CartItemOption{.name = "Extra cream"}, CartItemOption{.name = "Warm"}})};
    // Guards the test's own data: the name has to stay long enough to need several rows on narrow
    // paper.
    ASSERT_EQ(cart.items[0].name->size(), 40);
    const QList<RowCommand> rows = commandsOf<RowCommand>(receiptCommands(cart, {.items = cart.items}, PrintPaper::mm58));
    QString joined;
    int itemRows = 0;
    for (const RowCommand& row : rows) {
        // Item rows are known by their three columns; the heading row has three as well and is
        // skipped by its text.
        if (row.columns.size() != 3 || row.columns[0].text == "Item")
            continue;
        ++itemRows;
        // The limit is worked out from the column's own width on this paper, so it still holds if
        // the layout shares out the columns differently.
        EXPECT_LE(row.columns[0].text.size(), charsIn(columnDots(PrintPaper::mm58, 0, row.columns[0].width), {}))
            << row.columns[0].text.toStdString();
        // The quantity stands only on the first row of the item. Repeated on the wrapped rows, it
        // would read as further items.
        EXPECT_EQ(row.columns[1].text, itemRows == 1 ? "1" : "");
        joined += row.columns[0].text + ' ';
    }
    EXPECT_GE(itemRows, 3);
    // simplified() collapses the joining spaces, so the comparison shows that no word was cut or
    // dropped and that the options follow the name, parted by commas.
    EXPECT_EQ(joined.simplified(), "Triple chocolate fudge cake with cream!! Extra cream, Warm");
}

TEST(ReceiptLayout, TerminalTextComesFromTheLatestPaymentAndBadDataOnlyLeavesItOut)
{
    Cart cart = receiptCart();
    cart.items = {receiptLine("1", "Pie", 1, 6)};
    // The newer payment comes first in the list, so only a choice by time finds "LATEST".
    cart.payments = {
        receiptPayment(PaymentType::card, 3, "2026-12-14T09:10:00.000+13:00", R"({"receipt":"LATEST"})"),
        receiptPayment(PaymentType::card, 3, "2026-12-14T09:09:00.000+13:00", R"({"receipt":"EARLIER"})"),
    };
    EXPECT_TRUE(receiptTexts(receiptCommands(cart, {.items = cart.items})).contains("LATEST"));

    // With equal times the position decides, and the second entry wins.
    cart.payments[1].timestamp = cart.payments[0].timestamp;
    EXPECT_TRUE(receiptTexts(receiptCommands(cart, {.items = cart.items})).contains("EARLIER"))
        << "of equal times the later in the list";

    // A lone brace makes jsonTerminalReceipt throw. The failure must stay inside writeReceipt: the
    // invoice row, the QR code and the final cut are still expected.
    cart.payments = {receiptPayment(PaymentType::card, 6, "2026-12-14T09:10:00.000+13:00", QStringLiteral("{"))};
    const QList<PrintCommand> commands = receiptCommands(cart, {.items = cart.items});
    ASSERT_FALSE(commands.isEmpty());
    EXPECT_TRUE(std::holds_alternative<CutCommand>(commands.last())) << "the rest of the receipt still prints";
    EXPECT_EQ(commandsOf<QRCodeCommand>(commands).size(), 1);
    const QList<RowCommand> rows = commandsOf<RowCommand>(commands);
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const RowCommand& r) { return r.columns[0].text == "Invoice no."; }));

    cart.payments = {receiptPayment(PaymentType::cash, 6, "2026-12-14T09:10:00.000+13:00")};
    int asked = 0;
    // A payment without apiData is passed to the callback as "{}". The empty answer must leave out
    // both the terminal text and the feed that goes before it.
    ReceiptPage page{.items = cart.items, .terminalReceipt = [&](const QString& apiData) {
                         ++asked;
                         EXPECT_EQ(apiData, "{}");
                         return QString();
                     }};
    const int feedsWithout = int(commandsOf<FeedCommand>(receiptCommands(cart, page)).size());
    EXPECT_EQ(asked, 2) << "once for each of the two printers receiptCommands writes on";
    EXPECT_EQ(feedsWithout, 3) << "no terminal text, no feed before it";
}

TEST(ReceiptLayout, TitleFallsBackToTheSiteAndTheQrCodeToTheOrderPage)
{
    Cart cart = receiptCart();
    // A title of spaces counts as no title, so the site name takes its place.
    const QList<PrintCommand> commands =
        receiptCommands(cart, {.printTemplate = PrintTemplate{.title = QStringLiteral("  ")}, .siteName = "Brelvo Cafe"});
    const QList<TextCommand> texts = commandsOf<TextCommand>(commands);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts[0], (TextCommand{"Brelvo Cafe", {.align = PrintAlign::center, .height = 2, .width = 2}, 1}));
    EXPECT_EQ(texts[1].text, "") << "an empty header still gives one line";
    EXPECT_EQ(commandsOf<QRCodeCommand>(commands)[0].data, orderQrPayload(cart.id));
    // The '#' of the cart id must become %23; left as it is, a browser would treat the rest of the
    // id as a fragment and not send it.
    EXPECT_EQ(orderQrPayload(cart.id), "https://" + orderHost() + "/orders/20261213200533%23abCD1234");
    EXPECT_TRUE(commandsOf<ImageCommand>(commands).isEmpty());
}

// The header is split at its line break into separate text commands, which is why each line can be
// looked up by itself.
TEST(ReceiptLayout, WithoutGstNumberTheSeededLinePrintsUnchanged)
{
    const QStringList texts = receiptTexts(receiptCommands(
        receiptCart(), {.printTemplate = PrintTemplate{.header = QStringLiteral("Tax Invoice, GST# 000\nHigh St")}}));
    EXPECT_TRUE(texts.contains("Tax Invoice, GST# 000"));
    EXPECT_TRUE(texts.contains("High St"));
    EXPECT_FALSE(texts.contains("TAX INVOICE"));
}

TEST(ReceiptLayout, DiscountAmountPrintsInPlainForm)
{
    Cart cart = receiptCart();
    cart.items = {receiptLine("1", "Cake", 5, 5)};
    struct Case {
        double discount;
        DiscountType type;
        QString label;
        QString amount;
    };
    // The cake comes to 5 x 5 = 25, so 10 percent is 2.5, printed "-2.5" without padding to cents.
    // A zero discount still gets its row, and its amount has no minus sign.
    for (const Case& c : {Case{10, DiscountType::percent, "Discount (10.0%)", "-2.5"},
                          Case{2.25, DiscountType::amount, "Discount ($2.25 off)", "-2.25"},
                          Case{0, DiscountType::percent, "Discount (0.0%)", "0.0"}}) {
        cart.discount = c.discount;
        cart.discountType = c.type;
        const QList<RowCommand> rows = commandsOf<RowCommand>(receiptCommands(cart, {.items = cart.items}));
        const auto row = std::find_if(rows.begin(), rows.end(), [](const RowCommand& r) {
            return r.columns[0].text.startsWith("Discount");
        });
        // Must stop the test here, since the next lines dereference the iterator.
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->columns[0].text, c.label);
        EXPECT_EQ(row->columns[1].text, c.amount);
    }
}

TEST(ReceiptLayout, ATimeStampThatIsNoDateFailsBeforeAnythingIsWritten)
{
    Cart cart = receiptCart();
    cart.timestamp = QStringLiteral("14/12/2026");
    CapturePrinter printer(PrintPaper::mm80);
    // Calls writeReceipt directly, because the printer has to be at hand after the throw to show
    // that it received nothing. The date is thus read before the first command, and a failure
    // leaves no half-printed receipt.
    EXPECT_THROW(writeReceipt(printer, cart, ReceiptPage{}), FormatException);
    EXPECT_TRUE(printer.commands().isEmpty());
}
