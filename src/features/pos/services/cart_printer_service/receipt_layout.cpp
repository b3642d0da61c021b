/*
 * Lays out one sale from top to bottom on a print surface: logo and heading, lines, totals,
 * payments, vouchers, layby, footer, references and QR code, ending in a cut. writeReceipt drives
 * the small writers, which keep no state between calls, so the order of its calls is the order on
 * paper. Rows divide the paper into twelfths, and the widths of a row's columns add up to 12. The
 * lines printed come from the page, while the money totals come from the cart. A voucher expiry or
 * terminal text that fails is caught where it is read and costs just that part.
 */
#include "features/pos/services/cart_printer_service/receipt_layout.h"

#include "core/order_qr_links.h"
#include "exceptions/format_exception.h"
#include "features/pos/services/cart_printer_service/print_looks.h"
#include "features/print/model/paper_fit.h"
#include "features/print/services/documents/receipt_logo.h"
#include "utils/date_extensions.h"
#include "utils/double_extensions.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QRegularExpression>

#include <cmath>

namespace brelvo {

namespace {

const QString kDollar = QStringLiteral("$");

// Text made of blanks counts as absent, so a template title of spaces gives way to the site name
// and a blank GST number prints no tax invoice heading.
bool hasText(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

QString money(double value)
{
    return twoDecimalText(value);
}

// A missing amount prints as 0.00, so the cell is not left blank; writeItems measures the column
// with this same text.
QString moneyOrZero(const std::optional<double>& value)
{
    return value ? twoDecimalText(*value) : QStringLiteral("0.00");
}

// The template's own tax line, as sites were seeded with it; a GST number prints its own.
bool isSeededGstLine(const QString& line)
{
    // Compiled on the first call and reused for later lines. The pattern is tied to the start of
    // the line, after optional blanks, so the same words further along do not make a line count as
    // seeded.
    static const QRegularExpression seeded(QStringLiteral("^\\s*Tax Invoice, GST# "));
    return seeded.match(line).hasMatch();
}

// Line breaks in the text are kept, empty lines included. A missing text still splits into one
// empty piece, so writeText is called once even then.
void writeLines(PrintSurface& surface, const std::optional<QString>& text, const std::optional<QString>& gstNumber)
{
    for (const QString& piece : text.value_or(QString()).split(QLatin1Char('\n'))) {
        // The header passes the GST number and loses its seeded line; the footer passes none, so
        // its lines are all written.
        if (gstNumber && isSeededGstLine(piece))
            continue;
        writeText(surface, piece, looks::centred);
    }
}

// Joins the name, a blank and the option names: "Latte" with "Soy" and "Large" reads "Latte Soy,
// Large". An item without options keeps the blank after its name.
QString receiptItemText(const CartItem& item)
{
    QStringList options;
    for (const CartItemOption& option : item.options)
        options.append(option.name.value_or(QString()));
    return item.name.value_or(QString()) + QLatin1Char(' ') + options.join(QStringLiteral(", "));
}

// The quantity and total columns hold the longest of their kind whole, headings included,
// with a blank before; the item text takes the rest and wraps at words.
void writeItems(PrintSurface& surface, const QList<CartItem>& items)
{
    const PrintPaper paper = surface.paper();
    // Starting from the headings' own lengths keeps the columns wide enough for "Qty" and "Total"
    // when the values below them are shorter or there are no items.
    qsizetype quantityChars = QStringLiteral("Qty").size();
    qsizetype totalChars = QStringLiteral("Total").size();
    for (const CartItem& item : items) {
        quantityChars = std::max(quantityChars, paperText(item.quantityAsString()).size());
        totalChars = std::max(totalChars, paperText(moneyOrZero(item.price)).size());
    }
    // The added character is the blank before the text. The caps protect the item column: if
    // quantity takes its limit of 5, the total may take at most 11 - 5 = 6, and the item text
    // still has 12 - 5 - 6 = 1. With widths of 2 and 3 it gets 7.
    const int quantityWidth = std::min(twelfthsToHold(paper, int(quantityChars) + 1, looks::plain), 5);
    const int totalWidth = std::min(twelfthsToHold(paper, int(totalChars) + 1, looks::plain), 11 - quantityWidth);
    const int itemWidth = 12 - quantityWidth - totalWidth;
    writeRow(surface, {PrintColumn(itemWidth, QStringLiteral("Item")),
                       PrintColumn(quantityWidth, QStringLiteral("Qty"), looks::right),
                       PrintColumn(totalWidth, QStringLiteral("Total"), looks::right)});
    for (const CartItem& item : items)
        writeRow(surface, {PrintColumn(itemWidth, receiptItemText(item)),
                           PrintColumn(quantityWidth, item.quantityAsString(), looks::right),
                           PrintColumn(totalWidth, moneyOrZero(item.price), looks::right)});
}

// Splits the row 8 to 4 with the amount at the right edge. The bold flag covers both cells, which
// keeps a label and its amount in the same weight.
void writeAmountRow(PrintSurface& surface, const QString& label, const QString& amount, bool bold = false)
{
    const PrintStyles styles = bold ? looks::bold() : looks::plain;
    writeRow(surface, {PrintColumn(8, label, styles), PrintColumn(4, amount, bold ? looks::bold(looks::right) : looks::right)},
             {.flex = 0});
}

// Gives both cells half the paper and leaves their styles to the caller, because the totals mix
// bold, wide and large values. The TOTAL Due row is the one that asks for oneLine.
void writeHalfRow(PrintSurface& surface, const QString& label, const QString& value, PrintStyles labelStyle,
                  PrintStyles valueStyle, bool oneLine = false)
{
    writeRow(surface, {PrintColumn(6, label, labelStyle), PrintColumn(6, value, valueStyle)},
             {.flex = 0, .oneLine = oneLine});
}

void writeVoucherSale(PrintSurface& surface, const Voucher& voucher, const QTimeZone& zone)
{
    surface.hr(QStringLiteral("-"), 0, 1);
    writeText(surface, QStringLiteral("GIFT VOUCHER ISSUED"), looks::bold(looks::large(looks::centred)), 1);
    writeText(surface, voucher.code, looks::bold(looks::huge(looks::centred)), 1);
    writeHalfRow(surface, QStringLiteral("VOUCHER VALUE:"), kDollar + money(voucher.originalValue), looks::bold(),
                 looks::bold(looks::right));
    if (voucher.expiresAt) {
        // The date is parsed before its row is written, so a failure leaves no half row behind. An
        // exception of another type still leaves this function.
        try {
            const QDateTime expires = DateTimeTz::parseToLocal(*voucher.expiresAt, zone);
            writeHalfRow(surface, QStringLiteral("EXPIRES:"), formatDate(expires, QStringLiteral("dd MMM yyyy")),
                         looks::plain, looks::right);
        } catch (const FormatException&) {
            // An expiry that does not read only loses its row.
        }
    }
    if (voucher.customerName && !voucher.customerName->isEmpty())
        writeHalfRow(surface, QStringLiteral("ISSUED TO:"), *voucher.customerName, looks::plain, looks::right);
    surface.hr(QStringLiteral("-"), 0, 1);
}

// The transaction picks the heading and the amounts. Without one, or with a type other than
// payment, deposit or complete, the block reads as a layby order and shows the layby's own
// remaining amount.
void writeLayby(PrintSurface& surface, const Layby& layby, const std::optional<LaybyTransaction>& transaction)
{
    constexpr int kListedLaybyItems = 5;
    surface.hr(QStringLiteral("-"), 0, 1);
    // An empty type equals none of the event types, so without a transaction both flags are false.
    // The later reads through the transaction pointer rely on that: they happen only when one of
    // the flags is true.
    const std::optional<LaybyEventType> type = transaction ? std::optional(transaction->type) : std::nullopt;
    const bool complete = type == LaybyEventType::complete;
    const bool payment = type == LaybyEventType::payment || type == LaybyEventType::deposit;
    writeText(surface,
              complete  ? QStringLiteral("LAYBY COMPLETE")
              : payment ? QStringLiteral("LAYBY PAYMENT")
                        : QStringLiteral("LAYBY ORDER"),
              looks::bold(looks::large(looks::centred)), 1);
    writeRow(surface, {PrintColumn(4, QStringLiteral("REF:"), looks::bold()),
                       PrintColumn(8, Layby::referenceFor(layby.id), looks::right)},
             {.flex = 0});
    writeRow(surface, {PrintColumn(5, QStringLiteral("CUSTOMER:"), looks::bold()),
                       PrintColumn(7, layby.customerName, looks::right)},
             {.flex = 0});
    if (!layby.items.isEmpty()) {
        surface.feed(1);
        surface.text(QStringLiteral("ITEMS:"), looks::bold());
        // Lists the first five items at most; a layby of eight prints five rows and then "... and
        // 3 more items".
        for (qsizetype i = 0; i < std::min<qsizetype>(layby.items.size(), kListedLaybyItems); ++i) {
            const LaybyItem& item = layby.items[i];
            // The quantity is padded to three characters and followed by a blank so the names line
            // up, and a name is cut after 18 characters. A longer quantity is not cut; it pushes
            // its name to the right.
            writeRow(surface,
                     {PrintColumn(9, QString::number(item.qty).leftJustified(3) + QLatin1Char(' ') + item.name.left(18)),
                      PrintColumn(3, kDollar + money(item.price * item.qty), looks::right)},
                     {.flex = 0});
        }
        if (layby.items.size() > kListedLaybyItems)
            writeText(surface, QStringLiteral("... and %1 more items").arg(layby.items.size() - kListedLaybyItems),
                      looks::centred);
    }
    surface.feed(1);
    writeHalfRow(surface, QStringLiteral("TOTAL:"), kDollar + money(layby.totalAmount), looks::bold(),
                 looks::bold(looks::right));
    // The payment that completes a layby is a payment too: its receipt shows what it paid.
    const std::optional<double> paidNow = payment || complete ? transaction->amount : std::nullopt;
    if (paidNow)
        writeHalfRow(surface, QStringLiteral("THIS PAYMENT:"), kDollar + money(*paidNow), looks::bold(),
                     looks::bold(looks::large(looks::right)));
    // Adds this payment to amountPaid, so the layby handed in has to be the record from before the
    // payment: 50.00 paid earlier and 20.00 now print as 70.00.
    const double paidToDate = layby.amountPaid + paidNow.value_or(0);
    if (paidToDate > 0)
        writeHalfRow(surface, QStringLiteral("PAID TO DATE:"), kDollar + money(paidToDate), looks::bold(), looks::right);
    // A completed layby whose transaction has no amount gets no balance row. When an amount was
    // paid, the balance is the one the transaction recorded, not one worked out from the layby.
    if (!complete || paidNow) {
        const double balance = paidNow ? transaction->balanceAfter : layby.amountRemaining();
        writeHalfRow(surface, QStringLiteral("BALANCE DUE:"), kDollar + money(balance), looks::bold(),
                     looks::bold(looks::right));
    }
    if (complete)
        writeText(surface, QStringLiteral("LAYBY FULLY PAID - THANK YOU!"), looks::bold(looks::centred), 1);
    surface.hr(QStringLiteral("-"), 0, 1);
}

// What the customer handed over and got back, when they handed over more than the payment: the
// change is what the till said to give, the rounding to ten cents and any cash-out included.
void writeCashHandedOver(PrintSurface& surface, const CartPayment& payment)
{
    const double amount = payment.amount.value_or(0);
    // Less than half a cent over the payment counts as the exact sum, so floating-point remainders
    // do not print a change row.
    if (!payment.received || *payment.received - amount < 0.005)
        return;
    // With 20.00 received for 17.42 and a rounding of -0.02, the change is 20.00 - 17.42 + 0.02 =
    // 2.60; a cash-out of 10.00 makes it 12.60.
    const double change =
        toTwoDecimals(*payment.received - amount - payment.rounding.value_or(0) + payment.cashout.value_or(0));
    writeAmountRow(surface, QStringLiteral("Cash tendered"), money(*payment.received));
    writeAmountRow(surface, QStringLiteral("Change"), money(change));
}

// The payment whose time stamp sorts last; of equal ones the later in the list.
const CartPayment* latestPayment(const QList<CartPayment>& payments)
{
    // Stays null for an empty list. Otherwise it points into the caller's list, so the result
    // holds only while that list lives unchanged.
    const CartPayment* latest = nullptr;
    for (const CartPayment& payment : payments) {
        if (!latest || payment.timestamp >= latest->timestamp)
            latest = &payment;
    }
    return latest;
}

// Asks for the terminal text of the latest payment alone, whatever its type. An empty result means
// there were no payments, the page brought no reader, the reader had nothing to say or it threw.
QString terminalText(const Cart& cart, const ReceiptPage& page)
{
    const CartPayment* latest = latestPayment(cart.payments);
    if (!latest || !page.terminalReceipt)
        return {};
    try {
        return page.terminalReceipt(latest->apiData.value_or(QStringLiteral("{}")));
    } catch (...) {
        // The rest of the receipt still prints. The terminal data itself stays out of the log:
        // it carries card details.
        qCWarning(lcPos).noquote() << QStringLiteral("Receipt of %1 printed without its terminal text: %2")
                                          .arg(cart.id, ErrorLogger::errorText(std::current_exception()));
        return {};
    }
}

}  // namespace

void writeReceipt(PrintSurface& surface, const Cart& cart, const ReceiptPage& page)
{
    // Stays ahead of the first write although the date is printed near the end: parsed down there,
    // a bad time stamp would leave half a receipt on the paper.
    const QDateTime sold = DateTimeTz::parseToLocal(cart.timestamp, page.zone);
    const PrintTemplate printTemplate = page.printTemplate.value_or(PrintTemplate{});
    // This one value steers the header and the heading: when set, the seeded tax line is dropped
    // and the TAX INVOICE and GST No. lines are printed in its place.
    const std::optional<QString> gstNumber =
        hasText(printTemplate.gstNumber) ? std::optional(printTemplate.gstNumber->trimmed()) : std::nullopt;

    // A logo that does not decode is passed over together with its blank line, and the receipt
    // starts at the title.
    if (const std::optional<QImage> logo = ReceiptLogo::decode(printTemplate.logo)) {
        surface.imageRaster(*logo, PrintAlign::center);
        surface.feed(1);
    }
    writeText(surface, hasText(printTemplate.title) ? *printTemplate.title : page.siteName,
              looks::large(looks::centred), 1);
    writeLines(surface, printTemplate.header, gstNumber);
    if (gstNumber) {
        writeText(surface, QStringLiteral("TAX INVOICE"), looks::bold(looks::centred));
        writeText(surface, QStringLiteral("GST No. ") + *gstNumber, looks::centred);
    }
    // When the page carries a part of the cart's lines, the totals further down still cover the
    // whole cart.
    writeItems(surface, page.items);
    surface.hr();

    // The label shows the discount as it was entered and the amount column what it comes to on
    // this cart. A type other than percent, a missing one included, is labelled as dollars off.
    if (cart.discount) {
        const QString label = cart.discountType == DiscountType::percent
                                  ? QStringLiteral("Discount (") + plainDecimal(*cart.discount) + QStringLiteral("%)")
                                  : QStringLiteral("Discount ($") + plainDecimal(*cart.discount) + QStringLiteral(" off)");
        // The minus is put in front of a positive discount only; a zero or negative one prints
        // without an added sign.
        writeAmountRow(surface, label,
                       (*cart.discount > 0 ? QStringLiteral("-") : QString()) + plainDecimal(cart.totalDiscount()));
    }
    for (const CartLoyaltyReward& reward : cart.loyaltyRewards)
        writeAmountRow(surface, reward.label.value_or(QStringLiteral("Loyalty reward")),
                       QStringLiteral("-") + money(reward.amount));
    // These amounts are marked as included and shown for information: nothing here adds them to
    // the total.
    if (cart.hasAdjustments()) {
        for (const auto& [name, amount] : cart.adjustmentTotals())
            writeAmountRow(surface, name + QStringLiteral(" (incl)"), money(amount));
    }
    writeHalfRow(surface, QStringLiteral("TOTAL Sale"), kDollar + money(cart.totalSale()), looks::bold(),
                 looks::bold(looks::right));
    writeAmountRow(surface, QStringLiteral("(tax included)"), money(cart.totalTax()));
    surface.hr(QStringLiteral("="), 0, 1);
    if (cart.cashout && *cart.cashout != 0) {
        writeAmountRow(surface, QStringLiteral("Add Cashout"), money(*cart.cashout));
        surface.feed(1);
    }
    writeHalfRow(surface, QStringLiteral("TOTAL Due"), kDollar + money(cart.totalDue()), looks::wide(),
                 looks::wide(looks::right), true);
    surface.feed(1);

    // Collected while the payments print, for the single fee row after the account line. Fees on
    // payments that are not online are left out of it.
    double cardFee = 0;
    for (const CartPayment& payment : cart.payments) {
        if (payment.type == PaymentType::online)
            cardFee += payment.cardFee.value_or(0);
        // A voucher payment with a description prints a bold row and the description indented
        // below it. One without a description falls through to the general row.
        if (payment.type == PaymentType::giftVoucher && payment.desc && !payment.desc->isEmpty()) {
            writeAmountRow(surface, QStringLiteral("Voucher Payment"), moneyOrZero(payment.amount), true);
            writeText(surface, QStringLiteral("  ") + *payment.desc);
            continue;
        }
        const QString kind = payment.type ? dbName(*payment.type) : QStringLiteral("Payment");
        // The sign of the amount alone chooses the word: -5.00 is a Refund, while zero or a
        // missing amount reads as a Payment.
        const bool refund = payment.amount.value_or(0) < 0;
        writeAmountRow(surface, kind + (refund ? QStringLiteral(" Refund") : QStringLiteral(" Payment")),
                       moneyOrZero(payment.amount));
        if (payment.type == PaymentType::cash)
            writeCashHandedOver(surface, payment);
    }
    // A settled or overpaid cart has no balance above zero and prints no row here.
    if (cart.totalBalance() > 0)
        writeAmountRow(surface, QStringLiteral("Balance remaining"), money(cart.totalBalance()), true);
    for (const Voucher& voucher : page.issuedVouchers)
        writeVoucherSale(surface, voucher, page.zone);
    // The transaction matters only beside a layby; on its own it prints nothing.
    if (page.layby)
        writeLayby(surface, *page.layby, page.laybyTransaction);
    if (cart.account && !cart.account->name.isEmpty()) {
        const QString& name = cart.account->name;
        // The reference is added when it says more than the account name: account "Harbour Club"
        // with customer "Table 4" shows both, while an equal or empty customer shows the name
        // once.
        const QString shown = cart.customer.value_or(QString());
        writeText(surface,
                  QStringLiteral(" - ") + name + QLatin1Char(' ')
                      + (!shown.isEmpty() && shown != name ? QStringLiteral(" (ref: ") + shown + QLatin1Char(')')
                                                           : QString()),
                  looks::centred);
    }
    if (cardFee > 0)
        writeAmountRow(surface, QStringLiteral("Card payment fee"), kDollar + money(cardFee));
    writeAmountRow(surface, QStringLiteral("Total payments"), kDollar + money(cart.totalPaid()), true);
    const QString terminal = terminalText(cart, page);
    if (!cart.payments.isEmpty() && !terminal.isEmpty()) {
        surface.feed(1);
        writeText(surface, terminal);
    }

    surface.feed(1);
    writeLines(surface, printTemplate.footer, std::nullopt);
    surface.feed(1);
    writeRow(surface, {PrintColumn(5, QStringLiteral("Invoice no."), looks::bold()),
                       PrintColumn(7, cart.invoiceReference(), looks::bold(looks::right))},
             {.flex = 0});
    writeRow(surface, {PrintColumn(5, QStringLiteral("Date")),
                       PrintColumn(7, formatDate(sold, QStringLiteral("dd-MMM-yyyy HH:mm")), looks::right)},
             {.flex = 0});
    writeText(surface, cart.id, looks::centred);
    // A template's own QR text replaces the order's payload on each receipt that uses the
    // template; a blank or missing text brings the order's payload back.
    const QString qrText = printTemplate.qrCode.value_or(QString()).trimmed();
    surface.qrcode(qrText.isEmpty() ? orderQrPayload(cart.id) : qrText, PrintAlign::center);
    surface.cut();
}

}  // namespace brelvo
