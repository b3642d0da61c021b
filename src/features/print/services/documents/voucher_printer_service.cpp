/*
 * Draws gift voucher slips through a single layout, drawSlip, used for the captured slip and for
 * the register's printers alike. A batch is a loop over printVoucher, so each voucher looks up the
 * site and the printers afresh and is finished on all of them before the next begins. Failures
 * travel as exceptions; the batch turns them into a sentence for staff, reports it and then stops.
 */
#include "features/print/services/documents/voucher_printer_service.h"

#include "base/clock_provider.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_site.h"
#include "exceptions/app_exception.h"
#include "features/print/services/documents/register_receipt_printing.h"
#include "utils/log_categories.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace brelvo {

namespace {

// Slips write "$" and two decimals, whatever the screens' money format.
QString slipDollars(double amount)
{
    return QStringLiteral("$") + QString::number(amount, 'f', 2);
}

PrintStyles slipStyle(bool bold, PrintAlign align = PrintAlign::center, int size = 1)
{
    return PrintStyles{.bold = bold, .align = align, .height = size, .width = size};
}

void slipRow(PrintSurface& target, const QString& label, const QString& value, bool bold)
{
    target.row({PrintColumn(6, label, slipStyle(bold, PrintAlign::left)), PrintColumn(6, value, slipStyle(bold, PrintAlign::right))});
}

// Gives none both for a missing date and for one that does not parse, so callers leave the row out
// in either case. The day is that of the clock's zone, which can differ from the one in the stored
// text.
std::optional<QString> slipDay(const std::optional<QString>& stored, const Clock& clock)
{
    if (!stored)
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(*stored, Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    return QLocale::c().toString(at.toTimeZone(clock.timeZone()), QStringLiteral("dd MMM yyyy"));
}

}  // namespace

// Fills each line greedily. With a width of 10, "thanks for all" first joins "thanks" and "for" (6
// + 1 + 3 = 10, which still fits), then starts a new line for "all". Line breaks in the note count
// as blanks and are not kept.
QStringList VoucherPrinterService::wrapNote(const QString& note, int width)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList lines;
    QString line;
    for (const QString& word : note.split(blanks, Qt::SkipEmptyParts)) {
        if (line.isEmpty())
            line = word;
        else if (line.size() + 1 + word.size() <= width)
            line += QLatin1Char(' ') + word;
        else {
            lines.append(line);
            line = word;
        }
    }
    // The last line is still open when the words run out. This also means a blank note yields one
    // empty line, which drawSlip avoids by testing the trimmed note first.
    lines.append(line);
    return lines;
}

QString VoucherPrinterService::siteName() const
{
    const std::optional<Site>* site = m_container.read(currentSiteProvider).latestValue();
    // A null pointer means nothing has loaded yet, an empty optional that no site is chosen;
    // neither has a name to print.
    if (!site || !*site)
        throw AppException(QStringLiteral("No site selected"));
    return (*site)->name;
}

void VoucherPrinterService::drawSlip(PrintSurface& target, const QString& name, const Voucher& voucher) const
{
    target.text(name.toUpper(), slipStyle(true), 1);
    target.text(QStringLiteral("GIFT VOUCHER"), slipStyle(true, PrintAlign::center, 2), 1);
    target.hr(QStringLiteral("-"), 0, 1);
    target.text(voucher.code, slipStyle(true, PrintAlign::center, 3), 1);
    // Holds the same code as the text above it, so scanning and typing give the same voucher.
    target.qrcode(voucher.code, PrintAlign::center);
    target.feed(1);
    target.hr(QStringLiteral("-"), 0, 1);
    if (voucher.note && !voucher.note->trimmed().isEmpty()) {
        const QStringList lines = wrapNote(*voucher.note);
        for (qsizetype i = 0; i < lines.size(); ++i)
            target.text(lines[i], slipStyle(true), i + 1 == lines.size() ? 1 : 0);
    }
    slipRow(target, QStringLiteral("VALUE:"), slipDollars(voucher.originalValue), true);
    // Printed just for a partly used voucher: 50 issued with 20 left adds "$20.00", an untouched
    // one has no such row. It does not go through slipRow, which gives label and value the same
    // weight, while here the label alone is bold.
    if (voucher.currentValue < voucher.originalValue)
        target.row({PrintColumn(6, QStringLiteral("REMAINING:"), slipStyle(true, PrintAlign::left)),
                    PrintColumn(6, slipDollars(voucher.currentValue), slipStyle(false, PrintAlign::right))});
    if (const std::optional<QString> expires = slipDay(voucher.expiresAt, m_clock))
        slipRow(target, QStringLiteral("EXPIRES:"), *expires, false);
    if (voucher.customerName && !voucher.customerName->isEmpty())
        slipRow(target, QStringLiteral("ISSUED TO:"), *voucher.customerName, false);
    if (const std::optional<QString> issued = slipDay(voucher.issuedAt, m_clock))
        slipRow(target, QStringLiteral("ISSUED:"), *issued, false);
    target.hr(QStringLiteral("-"), 0, 1);
    target.text(QStringLiteral("Present this voucher to redeem in-store"), slipStyle(false), 1);
    target.text(QStringLiteral("or scan the QR code above"), slipStyle(false), 2);
    target.text(QStringLiteral("Thank you for your business"), slipStyle(false), 1);
    target.cut();
}

std::shared_ptr<CapturePrinter> VoucherPrinterService::generateVoucherReceipt(const Voucher& voucher) const
{
    auto slip = std::make_shared<CapturePrinter>(PrintPaper::mm80);
    drawSlip(*slip, siteName(), voucher);
    return slip;
}

QCoro::Task<void> VoucherPrinterService::printVoucher(Voucher voucher)
{
    // Name and printers are settled before the first connection, so the slips of one voucher carry
    // the same site name on each printer even if the site changes meanwhile.
    const QString name = siteName();
    const QList<PrinterDevice> printers = registerReceiptPrinters(m_container);
    if (printers.isEmpty())
        throw AppException(QStringLiteral("No receipt printers configured"));
    // The lambda refers to name and voucher in this coroutine's frame, which stays alive until the
    // await ends; voucher is a by-value parameter for that reason.
    co_await printOnEachPrinter(
        m_container, printers, [&](PrintSurface& printer) { drawSlip(printer, name, voucher); }, kSettleMs);
}

QCoro::Task<void> VoucherPrinterService::printMultipleVouchers(QList<Voucher> vouchers, Progress onProgress)
{
    for (qsizetype i = 0; i < vouchers.size(); ++i) {
        // Stays empty when printVoucher returns normally, and that is how success is told from
        // failure below.
        QString failure;
        try {
            co_await printVoucher(vouchers[i]);
        } catch (...) {
            failure = staffSentence(std::current_exception(), QStringLiteral("Printing failed."), lcPrint());
        }
        if (failure.isEmpty()) {
            if (onProgress)
                onProgress(int(i), true, std::nullopt);
            continue;
        }
        // Progress is reported before the throw, so the caller learns which position failed as
        // well as getting the exception. With a failure at the second of three vouchers it hears
        // of positions 0 and 1, and not of 2.
        if (onProgress)
            onProgress(int(i), false, failure);
        throw AppException(QStringLiteral("Failed to print voucher ") + vouchers[i].code + QStringLiteral(": ") + failure);
    }
}

const Provider<VoucherPrinterService> voucherPrinterServiceProvider{[](Ref& ref) {
    return std::make_unique<VoucherPrinterService>(ref.container(), ref.read(clockProvider));
}};

}  // namespace brelvo
